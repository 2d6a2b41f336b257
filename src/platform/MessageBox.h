#pragma once

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

/// Modal message boxes that stay above every other window.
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

    /// Shows the box and waits for the answer; texts are in the ANSI code page. An empty
    /// caption stands for the default one.
    static Answer Show(std::string_view text, std::string_view caption,
        Buttons buttons = Buttons::Ok, Icon icon = Icon::None);

    static void SetDefaultCaption(std::string_view caption);
    static std::string DefaultCaption();
    /// The program's main window: boxes are centred on it, and a box with an empty caption
    /// takes its title in place of the default one. It does not own them, so a box still
    /// works while that window is disabled. Null for none.
    static void SetOwnerWindow(QWidget* window);
    static QWidget* OwnerWindow();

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
