/*
 * Checks the United States edition of the scheduler: the wording and buttons of its reminder
 * dialog, and what a run does with two of the answers. The run tests fill the fixture's store, set
 * the dialog's answer, run the program once, then read back the store and the list of started
 * programs. The answer has to be set before the run, because the run is what asks for it.
 */
#include "scheduler/SchedulerFixture.h"
#include "scheduler/SchedulerProgram.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace schedulertest;

class UsEditionTest : public SchedulerFixture {
protected:
    static SchedulerProgram Program()
    {
        SchedulerProgram program(SchedulerProgram::Edition::UnitedStates);
        // An empty beeper keeps the runs silent.
        program.SetBeeper([] {});
        return program;
    }
};

TEST_F(UsEditionTest, TheDialogHasTwoSentencesAndThreeButtons)
{
    ReminderDialog dialog("Brevant");
    dialog.show();

    auto first = dialog.findChild<QLabel*>("id1001");
    auto second = dialog.findChild<QLabel*>("id1002");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->text().startsWith("This is to remind you to register your product."));
    EXPECT_EQ(second->text(), "It only takes a minute, so register now.");
    EXPECT_EQ(first->font().pointSize(), 10);
    EXPECT_EQ(first->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(dialog.BitmapWindows().empty());
    EXPECT_EQ(dialog.findChild<QPushButton*>("id1")->text(), "&Register Now");
    EXPECT_EQ(dialog.findChild<QPushButton*>("id2")->text(), "Remind &Me in Two Weeks");
    QPushButton* never = dialog.findChild<QPushButton*>("id3");
    ASSERT_TRUE(never);
    EXPECT_EQ(never->text(), "&Never Register");

    QTest::mouseClick(never, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), ReminderDialog::kIdNeverRegister);
}

TEST_F(UsEditionTest, NeverRegisterDropsTheProductAndWritesK)
{
    // Only the first reminder is due. The BRV1 entry at kNow + 900 must still go with it, which
    // shows that records are dropped by product code: three are stored and one is left.
    Store({ Reminder("BRV1", "Brevant", kNow - 5), Reminder("OTHR", "Other", kNow + 500),
        Reminder("BRV1", "Brevant", kNow + 900) });
    m_reminderAnswers.Reset(ReminderDialog::kIdNeverRegister);

    SchedulerProgram program = Program();
    EXPECT_EQ(program.Run(), 0);

    EXPECT_EQ(program.Prompts(), 1);
    EXPECT_TRUE(m_started.empty());
    std::vector<ReminderRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ProductCode(), "OTHR");
    // 2023-11-14 in the local time of the machine; only the letter and the form are fixed.
    QString status = remindertest::SharedSettings().value("RegStatus/BRV1").toString();
    EXPECT_TRUE(status.startsWith("K ")) << status.toStdString();
    // Two characters for the letter and its blank leave ten for the date.
    EXPECT_EQ(status.size(), 12);
}

TEST_F(UsEditionTest, RegisterNowStartsTheWizardWithTheFlag)
{
    Store({ Reminder("BRV1", "Brevant", kNow - 5) });
    // 1 is the id of Register Now, the button the dialog names id1.
    m_reminderAnswers.Reset(1);

    EXPECT_EQ(Program().Run(), 0);

    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0].first, "/opt/brevant/brevant");
    EXPECT_EQ(m_started[0].second, QStringList { "/FLAGS=R" });
    EXPECT_TRUE(Stored().empty());
}

} // namespace
