#include "reminders/CancelRegMgr.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "reminders/Installer.h"
#include "reminders/ReminderKeeper.h"
#include "reminders/TestValues.h"
#include "script/NimStringTable.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>

namespace {

constexpr int kQuestionPointSize = 12;
constexpr qreal kQuestionPointStep = 0.5;
constexpr qreal kSmallestQuestionPoints = 8.0;
constexpr int kMaxTestInterval = 999;
constexpr std::string_view kTable = "RMND";
constexpr int kNotSetEntry = 1;
constexpr std::string_view kNotSetText
    = "Your reminder could not be set. Please try again, register now, or choose Never "
      "Register.";

} // namespace

CancelRegMgr::CancelRegMgr(int templateId, std::string_view productCode,
    std::string_view productName, int intervalMinutes, QWidget* parent)
    : BetterDialog(parent)
    , m_templateId(templateId)
    , m_productCode(productCode.substr(0, 4))
    , m_productName(productName.substr(0, 255))
    , m_interval(intervalMinutes)
    , m_statusWriter(productCode)
{
    if (!LoadTemplate(m_templateId)) {
        m_templateId = kDefaultTemplate;
        if (!LoadTemplate(m_templateId))
            qWarning("The cancel dialog's template %d is missing.", m_templateId);
    }
    // A caption with no close box: the three buttons are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
}

CancelRegMgr::~CancelRegMgr() = default;

CancelRegMgr::Person& CancelRegMgr::Person::Real()
{
    class AtTheScreen final : public Person {
    public:
        std::optional<Choice> Answer() override { return std::nullopt; }
    };
    static AtTheScreen person;
    return person;
}

int CancelRegMgr::ReminderInterval()
{
    TestValues values = TestValues::FromProfile();
    // The third value has index 2, hence the count of at least 3. A value of 0 or 1000 is out of
    // range and gives the default, 20160 minutes, which is 14 days of 1440.
    if (values.IsSet() && values.Count() >= 3) {
        std::int64_t minutes = *values.Number(2);
        if (minutes >= 1 && minutes <= kMaxTestInterval)
            return static_cast<int>(minutes);
    }
    return kDefaultIntervalMinutes;
}

void CancelRegMgr::OnInitDialog()
{
    BetterDialog::OnInitDialog();
    if (QWidget* question = Control(kIdQuestion)) {
        m_textFont = question->font();
        m_textFont.setPointSize(kQuestionPointSize);
        m_textFont.setWeight(QFont::DemiBold);
        // Where the dialog was set smaller to fit the wizard, so is the question, to fit its box.
        if (auto* label = qobject_cast<QLabel*>(question)) {
            const QRect box = label->contentsRect();
            // Goes down from 12 points in steps of 0.5 until the wrapped text fits. Looking one
            // step ahead keeps the size from falling below 8: at 8.5 it may still shrink, at 8 it
            // stops, whether or not the text fits.
            while (m_textFont.pointSizeF() - kQuestionPointStep >= kSmallestQuestionPoints
                && !box.contains(
                    QFontMetrics(m_textFont)
                        .boundingRect(box, Qt::TextWordWrap | label->alignment(), label->text())))
                m_textFont.setPointSizeF(m_textFont.pointSizeF() - kQuestionPointStep);
        }
        question->setFont(m_textFont);
    }
    // Hides the button alone; Escape still reaches OnCancel through reject().
    if (m_hideCancel) {
        if (QWidget* cancel = Control(kIdCancel))
            cancel->hide();
    }
}

int CancelRegMgr::Run()
{
    m_choice = Choice::RegisterNow;
    const std::optional<Choice> answer = platform::Service<Person>::Get().Answer();
    if (!answer)
        return RunModal();
    EnsureInitialized();
    switch (*answer) {
    case Choice::RegisterNow:
        OnCommand(kIdOk);
        break;
    case Choice::NeverRegister:
        OnCommand(kIdNeverRegister);
        break;
    case Choice::RemindLater:
        OnCommand(kIdRemindLater);
        break;
    }
    return result();
}

void CancelRegMgr::OnCommand(int id)
{
    switch (id) {
    case kIdNeverRegister:
        OnNeverRegister();
        break;
    // Id 4 is also the base's kCommandFour; catching it here keeps it from ending the dialog with
    // result 4.
    case kIdRemindLater:
        OnRemindLater();
        break;
    default:
        BetterDialog::OnCommand(id);
        break;
    }
}

void CancelRegMgr::OnCancel()
{
    // Escape goes back to the wizard, as Register Now does.
    m_choice = Choice::RegisterNow;
    done(QDialog::Accepted);
}

void CancelRegMgr::OnNeverRegister()
{
    const char status = m_outcomeCode ? m_outcomeCode : RegStatusWriter::kNever;
    // The choice still holds: the wizard ends and brings nothing back.
    if (!m_statusWriter.WriteStatus(status))
        qWarning("The registration status of %s could not be stored.", m_productCode.c_str());
    m_choice = Choice::NeverRegister;
    done(QDialog::Rejected);
}

bool CancelRegMgr::InstallScheduler() const
{
    Installer installer("PROGRAM", "SCHEDULER");
    return installer.SetTargetInSpecialFolder(
               Installer::SpecialFolder::Programs, QString::fromLatin1(kSchedulerFileName))
        == Installer::kOk
        && installer.Install() == Installer::kOk
        && installer.InstallLoginEntry(
               QString::fromLatin1(kLoginEntryName), QString::fromLatin1(kSchedulerFileName))
        == Installer::kOk;
}

bool CancelRegMgr::StoreReminder() const
{
    ReminderKeeper keeper;
    // File names are bytes in the system's encoding; the scheduler decodes them alike.
    QByteArray program = QFile::encodeName(platform::Shell::programPath());
    return keeper.AddReminder(m_productCode, m_productName,
        std::string_view(program.constData(), static_cast<std::size_t>(program.size())),
        m_interval);
}

void CancelRegMgr::OnRemindLater()
{
    // The scheduler first: a reminder that nothing brings back at login is no reminder. When
    // either fails nothing is recorded and the dialog stays, for the user to choose again.
    if (!InstallScheduler() || !StoreReminder()) {
        platform::MessageBox::Show(LookupString(kNotSetText, kNotSetEntry, kTable), {},
            platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::Warning);
        return;
    }
    if (!m_statusWriter.WriteStatus(RegStatusWriter::kLater))
        qWarning("The registration status of %s could not be stored.", m_productCode.c_str());
    m_choice = Choice::RemindLater;
    done(QDialog::Rejected);
}

CancelRegMgr::Choice RunCancelDialog(int templateId, std::string_view productCode,
    std::string_view productName, int intervalMinutes, char lastResult, bool later, QWidget* parent)
{
    CancelRegMgr dialog(templateId, productCode, productName, intervalMinutes, parent);
    dialog.SetOutcomeCode(lastResult);
    dialog.SetHideCancel(later);
    // The choice, not the dialog's result code, says what was done.
    (void)dialog.Run();
    return dialog.LastChoice();
}
