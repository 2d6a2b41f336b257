#include "platform/MessageBox.h"

#include "platform/Ansi.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QThread>
#include <QtGlobal>

#include <cassert>
#include <deque>
#include <optional>

namespace platform {

namespace {

struct BoxState {
    std::string defaultCaption;
    QPointer<QWidget> owner;
    bool recording = false;
    MessageBox::Answer defaultAnswer = MessageBox::Answer::Ok;
    std::deque<MessageBox::Answer> queued;
    std::vector<MessageBox::Shown> shown;
};

BoxState& State()
{
    static BoxState state;
    return state;
}

QMessageBox::StandardButtons ButtonsFor(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Buttons::Ok:
        return QMessageBox::Ok;
    case MessageBox::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageBox::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageBox::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageBox::Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    assert(false && "unknown button set");
    return QMessageBox::Ok;
}

// The first button is the default one, as people expect Enter to confirm.
QMessageBox::StandardButton DefaultButtonFor(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Buttons::Ok:
    case MessageBox::Buttons::OkCancel:
        return QMessageBox::Ok;
    case MessageBox::Buttons::YesNo:
    case MessageBox::Buttons::YesNoCancel:
        return QMessageBox::Yes;
    case MessageBox::Buttons::RetryCancel:
        return QMessageBox::Retry;
    }
    assert(false && "unknown button set");
    return QMessageBox::Ok;
}

// What closing the box without choosing means.
MessageBox::Answer DismissalFor(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Buttons::Ok:
        return MessageBox::Answer::Ok;
    case MessageBox::Buttons::YesNo:
        return MessageBox::Answer::No;
    case MessageBox::Buttons::OkCancel:
    case MessageBox::Buttons::YesNoCancel:
    case MessageBox::Buttons::RetryCancel:
        return MessageBox::Answer::Cancel;
    }
    assert(false && "unknown button set");
    return MessageBox::Answer::Cancel;
}

QMessageBox::Icon IconFor(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::None:
        return QMessageBox::NoIcon;
    case MessageBox::Icon::Information:
        return QMessageBox::Information;
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Critical:
        return QMessageBox::Critical;
    case MessageBox::Icon::Question:
        return QMessageBox::Question;
    }
    assert(false && "unknown icon");
    return QMessageBox::NoIcon;
}

std::optional<MessageBox::Answer> AnswerFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageBox::Answer::Ok;
    case QMessageBox::Cancel:
        return MessageBox::Answer::Cancel;
    case QMessageBox::Yes:
        return MessageBox::Answer::Yes;
    case QMessageBox::No:
        return MessageBox::Answer::No;
    case QMessageBox::Retry:
        return MessageBox::Answer::Retry;
    default:
        return std::nullopt;
    }
}

MessageBox::Answer Display(
    const QString& text, const QString& caption, MessageBox::Buttons buttons, MessageBox::Icon icon)
{
    QMessageBox box(IconFor(icon), caption, text, ButtonsFor(buttons));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    // Our texts are never markup; a stray '<' must not turn them into rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(DefaultButtonFor(buttons));
    if (QWidget* owner = State().owner; owner && owner->isVisible()) {
        // Shown first so it has its final size, then set over the middle of the owner.
        box.winId();
        if (box.windowHandle() && owner->windowHandle())
            box.windowHandle()->setTransientParent(owner->windowHandle());
        box.show();
        QRect frame = box.frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        box.move(frame.topLeft());
    }
    box.exec();
    auto answer = AnswerFor(box.standardButton(box.clickedButton()));
    return answer.value_or(DismissalFor(buttons));
}

} // namespace

MessageBox::Answer MessageBox::Show(
    std::string_view text, std::string_view caption, Buttons buttons, Icon icon)
{
    BoxState& state = State();
    std::string shownCaption(caption.empty() ? std::string_view(state.defaultCaption) : caption);
    if (caption.empty() && state.owner && !state.owner->windowTitle().isEmpty())
        shownCaption = ToAnsi(state.owner->windowTitle());
    if (state.recording || !state.queued.empty()) {
        Answer answer = state.defaultAnswer;
        if (!state.queued.empty()) {
            answer = state.queued.front();
            state.queued.pop_front();
        }
        state.shown.push_back(Shown { std::string(text), shownCaption, buttons, icon });
        return answer;
    }
    // Without a widget application there is nothing to show the box on; the text still goes
    // to the log so it is not lost.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s: %s", qUtf8Printable(FromAnsi(shownCaption)), qUtf8Printable(FromAnsi(text)));
        return DismissalFor(buttons);
    }
    assert(QThread::currentThread() == QCoreApplication::instance()->thread());
    return Display(FromAnsi(text), FromAnsi(shownCaption), buttons, icon);
}

void MessageBox::SetDefaultCaption(std::string_view caption)
{
    State().defaultCaption = std::string(caption);
}

std::string MessageBox::DefaultCaption()
{
    return State().defaultCaption;
}

void MessageBox::SetOwnerWindow(QWidget* window)
{
    State().owner = window;
}

QWidget* MessageBox::OwnerWindow()
{
    return State().owner;
}

void MessageBox::SetNextAnswer(Answer answer)
{
    State().queued.push_back(answer);
}

void MessageBox::InstallRecorder(Answer defaultAnswer)
{
    State().recording = true;
    State().defaultAnswer = defaultAnswer;
}

void MessageBox::RemoveRecorder()
{
    State().recording = false;
    State().queued.clear();
}

const std::vector<MessageBox::Shown>& MessageBox::ShownBoxes()
{
    return State().shown;
}

void MessageBox::ClearShown()
{
    State().shown.clear();
}

} // namespace platform
