#include "reminders/CancelRegMgr.h"

#include "platform/Clock.h"
#include "platform/Resources.h"
#include "reminders/ReminderBytes.h"
#include "reminders/ReminderKeeper.h"
#include "support/TempEnv.h"
#include "support/TestPersons.h"
#include "support/TestTime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace remindertest;
using Choice = CancelRegMgr::Choice;

// In seconds, while intervals are in minutes, so an expected due time is kNow plus the interval
// times 60.
constexpr std::int64_t kNow = 1700000000;

class CancelRegMgrTest : public testing::Test {
protected:
    testsupport::CancelAnswer m_cancelAnswer;

    testsupport::HeldClock m_clock;

protected:
    void SetUp() override
    {
        m_clock.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(kNow)));
    }
    void TearDown() override
    {
        m_cancelAnswer.Set(std::nullopt);
        m_clock.SetNow(std::nullopt);
    }

    // Runs the dialog modally while a person's action is played into it.
    static int RunWith(CancelRegMgr& dialog, std::function<void()> action)
    {
        // Run blocks in an event loop of its own, so the action is queued first and starts once
        // that loop turns. It has to end the dialog, or Run does not return. With the dialog as
        // context object, the call is dropped if the dialog is destroyed before.
        QTimer::singleShot(0, &dialog, [&dialog, action] {
            // Records the failure without returning, so the action still runs and can close the
            // dialog.
            if (!QTest::qWaitForWindowExposed(&dialog))
                ADD_FAILURE() << "the dialog never showed";
            action();
        });
        return dialog.Run();
    }

    // Controls carry their number in the object name, so button 3 is looked up as id3. The result
    // is null if the dialog has no such button.
    static QPushButton* Button(CancelRegMgr& dialog, int id)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
    }

    // Returns nullopt when no status was stored for the code, which keeps that case apart from an
    // empty text. Stored texts begin with an outcome letter and a space.
    static std::optional<QString> Status(const char* code)
    {
        QSettings settings = SharedSettings();
        QString key = QStringLiteral("RegStatus/") + code;
        if (!settings.contains(key))
            return std::nullopt;
        return settings.value(key).toString();
    }

    // Parses the stored bytes afresh on each call, so the tests see what was really written.
    static std::vector<ReminderRecord> Reminders()
    {
        Bytes bytes = StoredSchedules();
        return ReminderKeeper::Parse(bytes.data(), bytes.size());
    }

    QString ProgramTarget() const { return m_env.dataHome() + "/Verimont/Brevant Scheduler"; }
    QString LoginEntry() const
    {
        return m_env.configHome() + "/autostart/brevant-scheduler.desktop";
    }

    // As a member it is built before SetUp and destroyed after TearDown, so a test has its
    // environment for its whole run.
    testsupport::TempEnv m_env;
};

TEST_F(CancelRegMgrTest, BuildsTheDialogFromTemplate2100)
{
    // The last argument is in minutes: 14 days of 1440 minutes make 20160, the two weeks named on
    // button 4.
    CancelRegMgr dialog(2100, "BRV1", "Brevant", 20160);
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), "Cancel Registration?");
    // The title bar has no close button, which leaves the buttons and the keyboard as ways out.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Button(dialog, 1)->text(), "&Register Now");
    EXPECT_EQ(Button(dialog, 3)->text(), "&Never Register");
    EXPECT_EQ(Button(dialog, 4)->text(), "Remind &Me in Two Weeks");
    EXPECT_TRUE(Button(dialog, 1)->isDefault());
    auto question = dialog.findChild<QLabel*>("id6002");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->font().pointSize(), 12);
    EXPECT_EQ(question->font().weight(), QFont::DemiBold);
    // Dialog units: the template is 392 by 76 and the first button 100 by 14, both scaled
    // alike; the buttons sit right to left as laid out.
    EXPECT_NEAR(double(dialog.width()) / Button(dialog, 1)->width(), 3.92, 0.1);
    // 76 / 14 is about 5.43. The tolerance is wider than for the width because rounding a small
    // height to whole pixels shifts the ratio more.
    EXPECT_NEAR(double(dialog.height()) / Button(dialog, 1)->height(), 76.0 / 14, 0.4);
    EXPECT_GT(Button(dialog, 1)->x(), Button(dialog, 3)->x());
    EXPECT_GT(Button(dialog, 3)->x(), Button(dialog, 4)->x());
    EXPECT_LE(Button(dialog, 1)->geometry().right(), dialog.width());
}

TEST_F(CancelRegMgrTest, TheKeyboardReachesEveryButtonByTabAndByItsMnemonic)
{
    {
        CancelRegMgr dialog(2100, "BRV1", "Brevant", 20160);
        std::vector<QWidget*> order;
        RunWith(dialog, [&] {
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            for (int i = 0; i < 3; ++i) {
                // Noted before Tab is pressed, so the first entry is the button that has the focus
                // on opening.
                order.push_back(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            // Ends the modal run; without it RunWith would not return.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // Register Now first, then the two others from left to right as they stand.
        EXPECT_EQ(order,
            (std::vector<QWidget*> { Button(dialog, 1), Button(dialog, 4), Button(dialog, 3) }));
    }
    // Alt+N stores a status, so this half of the test gets an environment of its own.
    testsupport::TempEnv env;
    CancelRegMgr dialog(2100, "BRV1", "Brevant", 20160);
    const int result = RunWith(dialog, [&] {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The key goes to the dialog and not to a button, so the press has to be matched through
        // the N marked in the caption.
        QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog.LastChoice(), Choice::NeverRegister);
}

TEST_F(CancelRegMgrTest, EachButtonDoesItsOwnPart)
{
    // An empty status means that nothing may be stored under the code. The reminder flag covers
    // two effects that belong together: one stored reminder and the installed scheduler program.
    struct Case {
        int button;
        int result;
        Choice choice;
        std::optional<char> status;
        bool reminder;
    };
    const Case cases[] = {
        { 1, QDialog::Accepted, Choice::RegisterNow, std::nullopt, false },
        { 3, QDialog::Rejected, Choice::NeverRegister, 'N', false },
        { 4, QDialog::Rejected, Choice::RemindLater, 'L', true },
    };
    for (const Case& c : cases) {
        // A new environment per case, so the status or reminder left by one button can't affect
        // the checks for the next.
        testsupport::TempEnv env;
        CancelRegMgr dialog(2100, "BRV1", "Brevant", 20160);
        int result
            = RunWith(dialog, [&] { QTest::mouseClick(Button(dialog, c.button), Qt::LeftButton); });

        EXPECT_EQ(result, c.result) << c.button;
        EXPECT_EQ(dialog.LastChoice(), c.choice) << c.button;
        std::optional<QString> status = Status("BRV1");
        EXPECT_EQ(status.has_value(), c.status.has_value()) << c.button;
        // A failed presence check above does not stop the test, so both values are tested again
        // before they are read.
        if (status && c.status) {
            EXPECT_EQ(status->left(2), QString(QChar(*c.status)) + ' ') << c.button;
        }
        EXPECT_EQ(Reminders().size(), c.reminder ? 1u : 0u) << c.button;
        EXPECT_EQ(QFile::exists(env.dataHome() + "/Verimont/Brevant Scheduler"), c.reminder)
            << c.button;
    }
}

TEST_F(CancelRegMgrTest, EscapeGoesBackToTheWizardAndWritesNothing)
{
    CancelRegMgr dialog(2100, "BRV1", "Brevant", 20160);
    int result = RunWith(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });

    // Escape counts as going back to registering, so the result is Accepted, where a plain QDialog
    // would give Rejected.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.LastChoice(), Choice::RegisterNow);
    // Looks at the whole shared settings and not just the status, so a stray entry of another kind
    // would fail here too.
    EXPECT_TRUE(SharedSettings().allKeys().isEmpty());
}

TEST_F(CancelRegMgrTest, EnterPressesRegisterNow)
{
    CancelRegMgr dialog(2100, "BRV1", "Brevant", 20160);
    // The key is sent to the dialog, so it takes effect through the default button, which is
    // Register Now.
    int result = RunWith(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Return); });

    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.LastChoice(), Choice::RegisterNow);
}

TEST_F(CancelRegMgrTest, NeverRegisterRepeatsTheLastRegisterOutcome)
{
    CancelRegMgr dialog(2100, "BRV1", "Brevant", 20160);
    // With an outcome code set, Never Register stores that letter instead of its own N, so the
    // status must start with F.
    dialog.SetOutcomeCode('F');
    RunWith(dialog, [&] { QTest::mouseClick(Button(dialog, 3), Qt::LeftButton); });

    ASSERT_TRUE(Status("BRV1"));
    EXPECT_TRUE(Status("BRV1")->startsWith("F "));
}

TEST_F(CancelRegMgrTest, RemindLaterStoresTheReminderAndInstallsTheScheduler)
{
    CancelRegMgr dialog(2100, "BRV1", "Brevant Deluxe", 20160);
    RunWith(dialog, [&] { QTest::mouseClick(Button(dialog, 4), Qt::LeftButton); });

    std::vector<ReminderRecord> reminders = Reminders();
    // Stops the test when the reminder is missing, since the lines below read reminders[0].
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].ProductCode(), "BRV1");
    EXPECT_EQ(reminders[0].Text(), "Brevant Deluxe");
    // The stored command is the path of the running executable, which here is the test program.
    EXPECT_EQ(
        QString::fromStdString(reminders[0].Command()), QCoreApplication::applicationFilePath());
    // 20160 minutes times 60 are 1209600 seconds, exact because the clock is fixed.
    EXPECT_EQ(reminders[0].Due(), kNow + 20160 * 60);

    QFile program(ProgramTarget());
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), *platform::Resources::Program("SCHEDULER"));
    EXPECT_TRUE(program.permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(QFile::exists(LoginEntry()));
    EXPECT_TRUE(Status("BRV1")->startsWith("L "));
}

TEST_F(CancelRegMgrTest, TestValuesShortenTheInterval)
{
    struct Case {
        const char* testValues;
        int minutes;
    };
    const Case cases[] = {
        { nullptr, 20160 },
        { "0 0 30", 30 },
        { "0 0 999", 999 },
        { "0 0 1000", 20160 },
        { "0 0 0", 20160 },
        { "1 3", 20160 },
    };
    for (const Case& c : cases) {
        testsupport::TempEnv env;
        if (c.testValues)
            StoreTestValues(c.testValues);
        EXPECT_EQ(CancelRegMgr::ReminderInterval(), c.minutes)
            << (c.testValues ? c.testValues : "");
    }

    // "0 0 30": the reminder falls due 30 minutes later.
    StoreTestValues("0 0 30");
    m_cancelAnswer.Set(Choice::RemindLater);
    EXPECT_EQ(RunCancelDialog(2100, "BRV1", "Brevant", CancelRegMgr::ReminderInterval(), 0, true),
        Choice::RemindLater);
    ASSERT_EQ(Reminders().size(), 1u);
    EXPECT_EQ(Reminders()[0].Due(), kNow + 30 * 60);
}

TEST_F(CancelRegMgrTest, AnotherTemplateWithAPictureAndACancelButton)
{
    CancelRegMgr dialog(2900, "BRV1", "Brevant", 20160);
    dialog.SetHideCancel(true);
    dialog.show();

    EXPECT_EQ(dialog.TemplateId(), 2900);
    EXPECT_EQ(dialog.windowTitle(), "Leave?");
    // Button 2 exists in this template but is hidden. A widget also reports itself invisible
    // before its window is shown, so the check depends on the show() call above.
    EXPECT_FALSE(Button(dialog, 2)->isVisible());
    auto placeholder = dialog.findChild<QLabel*>("picture");
    ASSERT_TRUE(placeholder);
    // The template's placeholder is hidden, and a separate label with the same geometry shows the
    // picture and carries the control number 333.
    EXPECT_FALSE(placeholder->isVisible());
    ASSERT_EQ(dialog.BitmapWindows().size(), 1u);
    QLabel* picture = dialog.BitmapWindows()[0];
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->property("controlId").toInt(), 333);
    EXPECT_EQ(picture->geometry(), placeholder->geometry());
    EXPECT_EQ(picture->pixmap().size(), QSize(8, 6));

    // Its buttons carry the same ids, and so the same meaning.
    QTest::mouseClick(Button(dialog, 3), Qt::LeftButton);
    // The dialog was opened with show() and not Run, so the outcome is read from result().
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(Status("BRV1")->startsWith("N "));
}

TEST_F(CancelRegMgrTest, AMissingTemplateFallsBackTo2100)
{
    CancelRegMgr dialog(4711, "BRV1", "Brevant", 20160);
    // TemplateId gives the template in use, not the number asked for.
    EXPECT_EQ(dialog.TemplateId(), 2100);
    EXPECT_EQ(dialog.windowTitle(), "Cancel Registration?");
}

TEST_F(CancelRegMgrTest, TheTestAnswerPressesTheButton)
{
    m_cancelAnswer.Set(Choice::NeverRegister);
    EXPECT_EQ(RunCancelDialog(2100, "BRV1", "Brevant", 20160, 'M', false), Choice::NeverRegister);
    EXPECT_TRUE(Status("BRV1")->startsWith("M "));

    m_cancelAnswer.Set(Choice::RegisterNow);
    EXPECT_EQ(RunCancelDialog(2100, "BRV2", "Other", 20160, 0, false), Choice::RegisterNow);
    EXPECT_FALSE(Status("BRV2"));
}

} // namespace
