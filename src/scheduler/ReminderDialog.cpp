/*
 * Shows one reminder's text in a window built from a template and returns the identifier of the
 * button that ended it. Run first asks the Person service: no answer means a real modal run, while
 * a named button goes straight to OnCommand without one.
 */
#include "scheduler/ReminderDialog.h"

#include "platform/Resources.h"

#include <QLabel>
#include <QPixmap>

ReminderDialog::ReminderDialog(const QString& text, QWidget* parent)
    : BetterDialog(parent)
    , m_text(text)
{
    // A missing template or icon does not stop the dialog from being made.
    if (!LoadTemplate(kTemplate))
        qWarning("The reminder dialog's template %d is missing.", kTemplate);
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
    // Closes with its own identifier, 3, so that Run's caller can tell a refusal from a
    // postponement.
    if (id == kIdNeverRegister) {
        done(kIdNeverRegister);
        return;
    }
    BetterDialog::OnCommand(id);
}

ReminderDialog::Person& ReminderDialog::Person::Real()
{
    class AtTheScreen final : public Person {
    public:
        std::optional<int> Answer(const QString&) override { return std::nullopt; }
    };
    static AtTheScreen person;
    return person;
}

int ReminderDialog::Run()
{
    const std::optional<int> button = platform::Service<Person>::Get().Answer(m_text);
    if (!button)
        return RunModal();
    EnsureInitialized();
    // Cleared first, so a button that does not finish the dialog returns 0, which counts as later.
    setResult(0);
    OnCommand(*button);
    return result();
}
