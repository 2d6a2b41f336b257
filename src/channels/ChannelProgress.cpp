/*
 * Keeps a channel's progress dialog up for as long as the object lives: the constructor opens it
 * and disables the owner's window, and the destructor hides it and gives the window back.
 */
#include "channels/ChannelProgress.h"

#include "progress/DialogStaticDisplayer.h"

#include <QApplication>
#include <QWidget>

namespace channels {

namespace {

constexpr int kStatusTemplate = 2011;
constexpr int kStatusText = 2012;
constexpr int kStatusIcon = 2013;
constexpr int kIconSendFirst = 2017;
constexpr int kIconSendLast = 2018;

} // namespace

ChannelProgress::ChannelProgress(QWidget* owner, const std::string& status)
    : m_top(owner ? owner->window() : QApplication::activeWindow())
    , m_dialog(kStatusTemplate, m_top)
{
    m_dialog.SetCancelFlag(&m_cancelled);
    // The work goes on without its dialog; only the progress is not shown.
    if (!m_dialog.CreateDialog())
        qWarning("The progress dialog's template %d is missing.", kStatusTemplate);
    // A window that was already disabled is forgotten here, so that the destructor does not enable
    // what other code had disabled.
    if (m_top && m_top->isEnabled())
        m_top->setEnabled(false);
    else
        m_top = nullptr;
    DialogStaticDisplayer* line = m_dialog.CreateStatusDisplayer(kStatusText);
    line->SetClearFirst(true);
    SetStatus(status);
    m_dialog.StartAnimation(kStatusIcon, kIconSendFirst, kIconSendLast);
}

ChannelProgress::~ChannelProgress()
{
    m_dialog.hide();
    // Also null when the window was destroyed meanwhile, since QPointer clears itself.
    if (!m_top)
        return;
    m_top->setEnabled(true);
    m_top->activateWindow();
    m_top->update();
}

void ChannelProgress::SetStatus(const std::string& status)
{
    if (DialogStaticDisplayer* line = m_dialog.StatusDisplayer())
        line->WriteString(status, false);
}

} // namespace channels
