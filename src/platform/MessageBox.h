#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace platform {

/// Modal message boxes that stay above every other window. Display-free code asks for them
/// here; the desktop library presents them (DesktopServices::Install).
class MessageBox {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Answer { Ok, Cancel, Yes, No, Retry };

    /// A box the test hook answered in place of a person.
    struct Shown {
        std::string text;
        std::string caption;
        Buttons buttons;
        Icon icon;
    };

    /// Shows the box and waits for the answer; texts are in the ANSI code page. The owner
    /// window's title is the caption when there is one; else an empty caption stands for the
    /// default one.
    static Answer Show(std::string_view text, std::string_view caption,
        Buttons buttons = Buttons::Ok, Icon icon = Icon::None);

    /// What puts a box on the screen and waits for the answer; without one, and without a
    /// widget application, the text goes to the log and the box counts as dismissed.
    using Presenter = std::function<Answer(
        const QString& text, const QString& caption, Buttons buttons, Icon icon)>;
    static void SetPresenter(Presenter presenter);
    /// What closing a box without choosing means.
    [[nodiscard]] static Answer Dismissal(Buttons buttons);

    static void SetDefaultCaption(std::string_view caption);
    static std::string DefaultCaption();
    /// The program's main window: the desktop centres boxes on it, and every box takes its
    /// title. It does not own them, so a box
    /// still works while that window is disabled. Null for none.
    static void SetOwnerWindow(QObject* window);
    static QObject* OwnerWindow();
    /// The main window's title; empty without one.
    static QString OwnerTitle();

    /// Queues the answer to the next box, which is then recorded instead of displayed.
    static void SetNextAnswer(Answer answer);
    /// From now on no box is displayed: each is recorded and given the next queued answer, or
    /// the default one when none is queued.
    static void InstallRecorder(Answer defaultAnswer = Answer::Ok);
    /// Boxes are displayed again; answers still queued are dropped.
    static void RemoveRecorder();
    /// The boxes answered by the hook, oldest first, with the caption each would have shown.
    static const std::vector<Shown>& ShownBoxes();
    static void ClearShown();
};

} // namespace platform
