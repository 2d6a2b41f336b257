#include "app/WizardSessionWindow.h"

#include "app/RegWind.h"
#include "desktop/BringToFront.h"
#include "progress/DialogStaticDisplayer.h"
#include "progress/StatusDialog.h"
#include "progress/TextDisplayer.h"
#include "session/InternetSession.h"
#include "session/ModemSession.h"

#include <QApplication>

// The session has its own constants for these two commands; if either side changes alone, the
// build stops here.
static_assert(ModemSession::kCmdNext == RegWind::kCmdNext
    && ModemSession::kCmdPrevious == RegWind::kCmdPrevious);

namespace {

class StatusDialogProgress : public SessionProgress {
public:
    StatusDialogProgress(int templateId, QWidget* parent, bool* cancelFlag)
        : m_dialog(templateId, parent)
    {
        m_dialog.SetCancelFlag(cancelFlag);
        // The session goes on without its dialog; only the progress is not shown.
        if (!m_dialog.CreateDialog())
            qWarning("The progress dialog's template %d is missing.", templateId);
    }

    Displayer* CreateStatusDisplayer(int controlId) override
    {
        return m_dialog.CreateStatusDisplayer(controlId);
    }
    void SetIcon(int controlId, int iconId) override { m_dialog.SetIcon(controlId, iconId); }
    void StartAnimation(int controlId, int firstIcon, int lastIcon) override
    {
        m_dialog.StartAnimation(controlId, firstIcon, lastIcon);
    }
    void StopAnimation(int iconId) override { m_dialog.StopAnimation(iconId); }
    void Animate() override { m_dialog.Animate(); }
    void Hide() override { m_dialog.hide(); }
    void AnnounceFailure() override { m_dialog.AnnounceFailure(); }
    std::optional<std::int64_t> CancelTime() const override { return m_dialog.CancelTime(); }

private:
    // Held by value, so releasing the object that OpenProgress returned also destroys the dialog.
    StatusDialog m_dialog;
};

} // namespace

WizardSessionWindow::WizardSessionWindow(RegWind& window)
    : m_window(window)
{
}

std::unique_ptr<SessionProgress> WizardSessionWindow::OpenProgress(int templateId, bool* cancelFlag)
{
    return std::make_unique<StatusDialogProgress>(templateId, &m_window, cancelFlag);
}

void WizardSessionWindow::SetBusy(bool busy)
{
    m_window.setEnabled(!busy);
    if (!busy) {
        platform::BringToFront(m_window);
    }
}

Displayer* WizardSessionWindow::LogDisplayer()
{
    return m_window.TraceDisplayer();
}

void WizardSessionWindow::Beep()
{
    QApplication::beep();
}

void WizardSessionWindow::SetPageValue(const FieldTag& tag, const PimString& value, int mode)
{
    m_window.SetServerValue(tag, value, mode);
}

void WizardSessionWindow::ShowChild(const FieldTag& tag, bool show)
{
    m_window.ShowChild(tag, show);
}

int WizardSessionWindow::BroadcastEvent(int code, std::intptr_t param)
{
    return m_window.BroadcastEvent(code, param);
}

bool WizardSessionWindow::CanRunScript() const
{
    return m_window.Interpreter() != nullptr;
}

void WizardSessionWindow::RunScriptText(std::string_view text)
{
    m_window.RunScriptText(text);
}

int WizardSessionWindow::CurrentPageIndex() const
{
    return m_window.CurrentPageIndex();
}

void WizardSessionWindow::SetServerMovedPage(bool moved)
{
    m_window.SetServerMovedPage(moved);
}

bool RegWind::RunModemSession(FieldList& fields)
{
    WizardSessionWindow window(*this);
    ModemSession session(window, fields);
    session.SetProductPacket(m_registration.ProductPacket());
    session.SetExchangeDone(m_exchangeDone);
    const bool sent = session.Run();
    m_useX25 = session.UseX25();
    m_exchangeDone = session.ExchangeDone();
    return sent;
}

bool RegWind::RunInternetSession(FieldList& fields)
{
    WizardSessionWindow window(*this);
    InternetSession session(window, fields);
    session.SetProductPacket(m_registration.ProductPacket());
    session.SetExchangeDone(m_exchangeDone);
    const bool sent = session.Run();
    m_exchangeDone = session.ExchangeDone();
    return sent;
}
