/*
 * Shows text in a label of a dialog, looking the label up by its id on each call instead of
 * keeping a pointer to it. An observer shared by all instances receives each output as well.
 */
#include "progress/DialogStaticDisplayer.h"

#include "platform/Ansi.h"
#include "progress/DialogControl.h"

#include <QLabel>
#include <QWidget>

#include <string_view>
#include <utility>

namespace {

std::function<void(std::string_view)>& OutputObserver()
{
    static std::function<void(std::string_view)> observer;
    return observer;
}

} // namespace

void DialogStaticDisplayer::SetOutputObserver(std::function<void(std::string_view)> observer)
{
    OutputObserver() = std::move(observer);
}

DialogStaticDisplayer::DialogStaticDisplayer(QWidget* dialog, int controlId)
    : m_dialog(dialog)
    , m_controlId(controlId)
{
}

DialogStaticDisplayer::~DialogStaticDisplayer() = default;

QWidget* DialogStaticDisplayer::Dialog() const
{
    return m_dialog.data();
}

QLabel* DialogStaticDisplayer::Control() const
{
    // An id of 0 stands for no control, so output then reaches only the observer.
    if (m_controlId == 0)
        return nullptr;
    // A control that is not a label gives null too, and the callers then skip the display.
    return qobject_cast<QLabel*>(FindDialogControl(m_dialog.data(), m_controlId));
}

void DialogStaticDisplayer::Clear()
{
    if (QLabel* label = Control())
        label->clear();
}

void DialogStaticDisplayer::Output(const char* text, std::size_t length)
{
    // Comes before the label lookup, so the observer is told even when there is nothing to show
    // the text in.
    if (OutputObserver())
        OutputObserver()(std::string_view(text, length));
    if (QLabel* label = Control()) {
        label->setProperty(kAlertProperty, false);
        label->setText(platform::FromAnsi(std::string_view(text, length)));
        // The session's waits handle no events; the text must be on screen before they start.
        label->repaint();
    }
}
