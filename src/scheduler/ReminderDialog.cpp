/*
 * Shows one reminder text in a modal window and returns the button that closed it. The constructor
 * loads the template and icon, OnInitDialog fills in the text, and OnCommand turns Never Register
 * into a result of its own. Run normally waits for the user; with a test hook installed it feeds a
 * button id to the same OnCommand. The hook and the list of shown texts are shared by all dialogs
 * in the process.
 */
#include "scheduler/ReminderDialog.h"

#include "platform/Resources.h"

#include <QLabel>
#include <QPixmap>

#include <deque>
#include <optional>

namespace {

struct TestHook {
    int defaultButton = 0;
    std::deque<int> answers;
};

std::optional<TestHook> g_hook;
std::vector<QString> g_shown;

} // namespace

ReminderDialog::ReminderDialog(const QString& text, QWidget* parent)
    : BetterDialog(parent)
    , m_text(text)
{
    LoadTemplate(kTemplate);
    if (auto icon = platform::Resources::Icon(kIconId)) {
        QPixmap pixmap;
        if (pixmap.loadFromData(*icon))
            SetIcon(QIcon(pixmap));
    }
    SetShowInTaskBar(true);
}

void ReminderDialog::OnInitDialog()
{
    BetterDialog::OnInitDialog();
    // A caption without a close box, above every other window.
    setWindowFlags((windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    if (auto label = qobject_cast<QLabel*>(Control(kIdText)))
        label->setText(m_text);
}

void ReminderDialog::OnCommand(int id)
{
    // Closes with id 3 as the result, which Run's caller compares against; other ids are left to
    // the base class.
    if (id == kIdNeverRegister) {
        done(kIdNeverRegister);
        return;
    }
    BetterDialog::OnCommand(id);
}

int ReminderDialog::Run()
{
    if (!g_hook)
        return RunModal();
    EnsureInitialized();
    g_shown.push_back(m_text);
    int button = g_hook->defaultButton;
    // Queued answers are used in order, one per Run; after the last, the default button serves.
    if (!g_hook->answers.empty()) {
        button = g_hook->answers.front();
        g_hook->answers.pop_front();
    }
    // A button that does not close the dialog leaves this 0, which callers take as later.
    setResult(0);
    OnCommand(button);
    return result();
}

void ReminderDialog::InstallTestHook(int defaultButton)
{
    g_hook = TestHook { defaultButton, {} };
    g_shown.clear();
}

void ReminderDialog::QueueTestAnswer(int button)
{
    if (g_hook)
        g_hook->answers.push_back(button);
}

void ReminderDialog::RemoveTestHook()
{
    g_hook.reset();
    g_shown.clear();
}

const std::vector<QString>& ReminderDialog::ShownTexts()
{
    return g_shown;
}
