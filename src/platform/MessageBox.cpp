/*
 * Answers requests for a message box from one state shared by the whole process. A recorder or a
 * queued answer comes first, then the log when no box can be shown, and otherwise the installed
 * presenter. The caption is settled before that choice, so recorded and logged boxes carry it too.
 * The state has no lock, and the presenter has to be called on the application's thread.
 */
#include "platform/MessageBox.h"

#include "platform/Ansi.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <QtGlobal>

#include <cassert>
#include <deque>
#include <utility>

namespace platform {

namespace {

struct BoxState {
    std::string defaultCaption;
    // Becomes null by itself when the window is destroyed; later boxes then use the given or
    // default caption.
    QPointer<QObject> owner;
    bool recording = false;
    MessageBox::Answer defaultAnswer = MessageBox::Answer::Ok;
    std::deque<MessageBox::Answer> queued;
    std::vector<MessageBox::Shown> shown;
    MessageBox::Presenter presenter;
};

BoxState& State()
{
    static BoxState state;
    return state;
}

} // namespace

MessageBox::Answer MessageBox::Show(
    std::string_view text, std::string_view caption, Buttons buttons, Icon icon)
{
    BoxState& state = State();
    // Every box of the wizard carries its window's title, so the person sees whose it is.
    std::string shownCaption(caption.empty() ? std::string_view(state.defaultCaption) : caption);
    // The title passes through the code page like any other caption, so a character without a byte
    // there shows as '?' on screen too.
    if (const QString title = OwnerTitle(); !title.isEmpty())
        shownCaption = ToAnsi(title);
    // A queued answer diverts a box even without the recorder. With Yes queued and a recorder
    // whose default is Ok, the first box gets Yes and the second Ok.
    if (state.recording || !state.queued.empty()) {
        Answer answer = state.defaultAnswer;
        if (!state.queued.empty()) {
            answer = state.queued.front();
            state.queued.pop_front();
        }
        state.shown.push_back(Shown { std::string(text), shownCaption, buttons, icon });
        return answer;
    }
    // Without a desktop there is nothing to show the box on, and once the program was asked
    // to end no box may hold it up; the text still goes to the log so it is not lost.
    if (TerminationSignals::Requested() || !state.presenter || !QCoreApplication::instance()
        || !QCoreApplication::instance()->inherits("QApplication")) {
        qWarning("%s: %s", qUtf8Printable(FromAnsi(shownCaption)), qUtf8Printable(FromAnsi(text)));
        return Dismissal(buttons);
    }
    assert(QThread::currentThread() == QCoreApplication::instance()->thread());
    return state.presenter(FromAnsi(text), FromAnsi(shownCaption), buttons, icon);
}

// Picks the least committing answer the button set offers: YesNo has no Cancel, so closing it
// means No.
MessageBox::Answer MessageBox::Dismissal(Buttons buttons)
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
    // Reached only by a value outside the enumeration; with asserts compiled out it counts as
    // Cancel.
    assert(false && "unknown button set");
    return MessageBox::Answer::Cancel;
}

void MessageBox::SetPresenter(Presenter presenter)
{
    State().presenter = std::move(presenter);
}

void MessageBox::SetDefaultCaption(std::string_view caption)
{
    State().defaultCaption = std::string(caption);
}

std::string MessageBox::DefaultCaption()
{
    return State().defaultCaption;
}

void MessageBox::SetOwnerWindow(QObject* window)
{
    State().owner = window;
}

QObject* MessageBox::OwnerWindow()
{
    return State().owner;
}

QString MessageBox::OwnerTitle()
{
    QObject* owner = State().owner;
    return owner ? owner->property("windowTitle").toString() : QString();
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
    // The boxes recorded so far stay readable until ClearShown.
    State().recording = false;
    State().queued.clear();
}

const std::vector<MessageBox::Shown>& MessageBox::ShownBoxes()
{
    // This is the live list, not a copy: the next recorded box may move its elements, so
    // references to them must not be kept.
    return State().shown;
}

void MessageBox::ClearShown()
{
    State().shown.clear();
}

} // namespace platform
