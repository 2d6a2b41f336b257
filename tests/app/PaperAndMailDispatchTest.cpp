/*
 * Sends registrations from the shipped wizard by e-mail and by print, and checks the page it lands
 * on, the stored status letter, the reminders and the file or print job left behind. A test first
 * installs the answers for the dialogs, then chooses a method on the sending page and clicks
 * "-CBT"; the dialogs run inside that click, so the answers must be in place before it. The base
 * fixture owns the print view and lends it to the window. The derived fixture repeats the steps
 * with a private CUPS server behind them.
 */
#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "channels/CPrintMeView.h"
#include "desktop/FileDialogs.h"
#include "desktop/PrintDialog.h"
#include "elements/NimRegPage.h"
#include "elements/PimToggleButton.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "reminders/CancelRegMgr.h"
#include "reminders/RegStatusWriter.h"
#include "reminders/ReminderKeeper.h"
#include "support/PrivateCups.h"
#include "support/TestDialogs.h"
#include "support/TestPersons.h"
#include "support/TestTime.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using testsupport::Click;
using testsupport::Current;

// The shipped wizard of the edition with its real e-mail and print channels; only the
// dialogs that wait for a person are answered by the test.
class PaperAndMailDispatchTest : public testsupport::ShippedWizard<WizardHost> {
protected:
    testsupport::SaveAsAnswer m_saveAs;
    testsupport::PrintDialogAnswer m_printDialog;
    testsupport::CancelAnswer m_cancelAnswer;

    // The base class comes first because the window must exist before it can be given the print
    // view. The view stays owned by the fixture; the window gets a bare pointer.
    void SetUp() override
    {
        ShippedWizard::SetUp();
        m_view = std::make_unique<channels::CPrintMeView>();
        printView = m_view.get();
        window->UseApplicationParts(nullptr, printView);
    }
    // The window is told to forget the print view before m_view destroys it, so it never holds a
    // dangling pointer. The base class goes last because that call still needs the window.
    void TearDown() override
    {
        m_saveAs.Set({});
        m_printDialog.Set({});
        printView = nullptr;
        window->UseApplicationParts(nullptr, nullptr);
        m_view.reset();
        ShippedWizard::TearDown();
    }

    // Goes to the sending page and clicks the toggle whose tag is the method code. The function
    // returns void because ASSERT_NE requires it, and a missing toggle fails the test with the
    // code in the message.
    void ChooseMethod(const char* code)
    {
        testsupport::GoToSendingPage(window);
        auto* toggle = Current<PimToggleButton>(window, code);
        ASSERT_NE(toggle, nullptr) << code;
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, 5));
    }

    // Cuts the stored status down to its leading letter, the part these tests compare. An empty
    // value gives an empty string, since substr(0, 1) is valid at the end of a string.
    std::string StoredStatus() const
    {
        return platform::Profile::ReadString(RegStatusWriter::StatusKey("LDGL")).substr(0, 1);
    }

    // The tags of the thank-you pictures the current page shows.
    std::string ShownPicture() const
    {
        // Tags are joined without a separator, so comparing the result with a single tag such as
        // "-OKS" also proves that no second picture is visible.
        std::string shown;
        for (NimWind* child : window->CurrentPage()->GetChildren()) {
            const std::string tag = child->GetTag().ToString();
            // A child that is not a QWidget has no visibility to ask about and is passed over.
            auto* picture = dynamic_cast<QWidget*>(child);
            if (tag.rfind("-OK", 0) == 0 && picture && picture->isVisible())
                shown += tag;
        }
        return shown;
    }

private:
    std::unique_ptr<channels::CPrintMeView> m_view;
};

TEST_F(PaperAndMailDispatchTest, ASavedEmailFileIsASuccess)
{
    const QString path = QDir::current().filePath("registration.txt");
    // The answer ignores the argument it is given and returns the test's own path, so the file
    // lands where the checks below look for it.
    m_saveAs.Set([path](const QString&) { return path; });
    ChooseMethod(";EMR");
    Click(window, "-CBT");

    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    EXPECT_EQ(ShownPicture(), "-OKS"); // the page that says the file must still be sent
    EXPECT_EQ(StoredStatus(), "E");
    QFile file(path);
    // Opened without QIODevice::Text, so the bytes arrive untranslated and the CRLF line ends can
    // be checked as written.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\r\n>BeginFields\r\n"));
    EXPECT_TRUE(text.contains("LNAM:Lovelace\r\n"));
    // The method code is the wizard's own bookkeeping in the record and must stay out of the file
    // the user sends.
    EXPECT_FALSE(text.contains(";MTH"));
    EXPECT_TRUE(text.endsWith(">EndFields\r\n"));
}

// A registered copy: its pending reminder goes, and leaving the thank-you page asks nothing,
// so "Remind Me in Two Weeks" can no longer undo the registration. A file saved for the user
// to send has reached no one: the reminder stays as it was, neither voided nor re-armed.
TEST_F(PaperAndMailDispatchTest, ASentRegistrationVoidsTheReminderASavedFileKeepsIt)
{
    // remindersLeft counts what remains of the two reminders stored below: 1 means the LDGL one
    // went and ATLS stayed, 2 means neither was touched.
    struct Case {
        const char* method;
        const char* status;
        int remindersLeft;
    };
    const Case cases[] = {
        { ";BRR", "B", 1 },
        { ";EMR", "E", 2 },
    };
    const QString pdf = QDir::current().filePath("card.pdf");
    const QString text = QDir::current().filePath("registration.txt");
    m_printDialog.Set([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    m_saveAs.Set([text](const QString&) { return text; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Rebuild();
        // The reminders were stored a day before: one re-armed now would fall due later.
        const auto now = std::chrono::system_clock::now();
        testsupport::HeldClock clock;
        clock.SetNow(now - std::chrono::hours(24));
        std::uint32_t due = 0;
        {
            // The keeper lives in its own block, so it is gone before the wizard works on the same
            // stored reminders.
            ReminderKeeper keeper;
            ASSERT_TRUE(keeper.AddReminder("LDGL", "Ledgerline", "/bin/true", 20160));
            ASSERT_TRUE(keeper.AddReminder("ATLS", "another product", "/bin/true", 20160));
            // Record 0 is the LDGL reminder, the first one added. Its due time is noted here to be
            // compared after the registration.
            due = keeper.Record(0).Due();
        }
        clock.SetNow(now);
        ChooseMethod(c.method);
        Click(window, "-CBT");
        clock.SetNow(std::nullopt);
        ASSERT_EQ(StoredStatus(), c.status);
        EXPECT_TRUE(window->Registered());
        {
            ReminderKeeper keeper;
            ASSERT_EQ(keeper.Count(), c.remindersLeft);
            // After ";BRR" the LDGL reminder is gone and record 0 is the ATLS one, so kept is
            // false and matches 1 == 2. After ";EMR" record 0 is still LDGL, and its due time must
            // be the one noted before.
            const bool kept = keeper.Record(0).ProductCode() == "LDGL";
            EXPECT_EQ(kept, c.remindersLeft == 2);
            if (kept) {
                EXPECT_EQ(keeper.Record(0).Due(), due);
            }
        }

        // Were the dialog shown, this answer would store a reminder and the status L.
        m_cancelAnswer.Set(CancelRegMgr::Choice::RemindLater);
        // Escape runs the cancel command. Since the copy counts as registered, the wizard quits at
        // once, and the unchanged status and count prove the prepared answer was not used.
        QTest::keyClick(window, Qt::Key_Escape);
        m_cancelAnswer.Set(std::nullopt);
        EXPECT_TRUE(window->QuitPosted());
        EXPECT_EQ(StoredStatus(), c.status);
        EXPECT_EQ(ReminderKeeper().Count(), c.remindersLeft);
        // Clears the stored list so that the next case starts from its own two reminders; a
        // leftover one would upset both the count and the position of record 0.
        platform::Profile::Remove("RegReminders");
    }
}

// A failed attempt is no registration: the cancel command still offers the dialog.
TEST_F(PaperAndMailDispatchTest, AfterAFailureTheCancelCommandStillAsks)
{
    // Returning false is how the answer reports a cancelled print dialog.
    m_printDialog.Set([](QPrinter&) { return false; });
    ChooseMethod(";FBR");
    Click(window, "-CBT");
    ASSERT_EQ(StoredStatus(), "F");
    EXPECT_FALSE(window->Registered());
    // "Register Now" keeps the wizard open. Had the failed attempt counted as a registration,
    // Escape would have quit without asking, and the check on QuitPosted would fail.
    m_cancelAnswer.Set(CancelRegMgr::Choice::RegisterNow);
    QTest::keyClick(window, Qt::Key_Escape);
    m_cancelAnswer.Set(std::nullopt);
    EXPECT_FALSE(window->QuitPosted());
}

// A cancelled dialog leaves the wizard on page 4, where the click was made, so the user can try
// again or choose another method.
TEST_F(PaperAndMailDispatchTest, ACancelledPrintDialogIsAFailureOnTheSamePage)
{
    m_printDialog.Set([](QPrinter&) { return false; });
    ChooseMethod(";FBR");
    Click(window, "-CBT");
    EXPECT_EQ(window->CurrentPageIndex(), 4);
    EXPECT_EQ(StoredStatus(), "F");
}

TEST_F(PaperAndMailDispatchTest, APrintedCardIsASuccess)
{
    const QString pdf = QDir::current().filePath("card.pdf");
    m_printDialog.Set([pdf](QPrinter& printer) {
        // Printing to a PDF file needs no printer, and the file left behind can be opened to show
        // that something was drawn.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ChooseMethod(";BRR");
    Click(window, "-CBT");
    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    EXPECT_EQ(ShownPicture(), "-OKB");
    EXPECT_EQ(StoredStatus(), "B");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

} // namespace

namespace {

// The same, printing through a real print server of the test's own.
class SpooledDispatchTest : public PaperAndMailDispatchTest {
protected:
    void SetUp() override
    {
        if (!testsupport::PrivateCups::Installed())
            GTEST_SKIP() << "cupsd is not installed: no print server to print through";
        PaperAndMailDispatchTest::SetUp();
        // The server has to be running before a test prints. If it does not start, its own
        // explanation goes into the failure message.
        m_cups = std::make_unique<testsupport::PrivateCups>();
        std::string why;
        ASSERT_TRUE(m_cups->Start(&why)) << why;
        // The recorder collects the message boxes for the tests to read, and clearing the list
        // keeps boxes from an earlier test out of the counts.
        platform::MessageBox::InstallRecorder();
        platform::MessageBox::ClearShown();
    }
    void TearDown() override
    {
        platform::MessageBox::RemoveRecorder();
        m_cups.reset();
        PaperAndMailDispatchTest::TearDown();
    }

    // Answers the print dialog by choosing the named queue. The name is read back because QPrinter
    // may not accept it; in that case the answer is false, the same as a cancelled dialog.
    void PrintTo(const char* queue)
    {
        m_printDialog.Set([queue](QPrinter& printer) {
            printer.setPrinterName(queue);
            return printer.printerName() == queue;
        });
    }

    std::unique_ptr<testsupport::PrivateCups> m_cups;
};

TEST_F(SpooledDispatchTest, ACardTheQueueTakesIsASuccessNamedAfterTheWindow)
{
    PrintTo(testsupport::PrivateCups::kAccepting);
    ChooseMethod(";BRR");
    // Read before the click, because arriving at the thank-you page can change the window's title,
    // while the job is named after the title at the time of printing.
    const std::string name = window->windowTitle().toStdString() + " mail-in card";
    Click(window, "-CBT");
    EXPECT_EQ(window->CurrentPageIndex(), testsupport::kThanksPage);
    EXPECT_EQ(StoredStatus(), "B");
    EXPECT_TRUE(platform::MessageBox::ShownBoxes().empty());

    // The queue works on after the click has returned, so the titles and the output file are read
    // only once the jobs are done.
    ASSERT_TRUE(m_cups->WaitForJobs());
    EXPECT_EQ(
        m_cups->JobTitles(testsupport::PrivateCups::kAccepting), std::vector<std::string> { name });
    // The "-" argument makes pdftotext write to standard output. Finding the surname there shows
    // that the user's data reached the printed card as text.
    QProcess text;
    text.start("pdftotext", { m_cups->OutputFile(testsupport::PrivateCups::kAccepting), "-" });
    ASSERT_TRUE(text.waitForFinished());
    EXPECT_TRUE(text.readAllStandardOutput().contains("Lovelace"));
}

TEST_F(SpooledDispatchTest, AJobTheQueueRefusesIsAFailureOnTheSamePage)
{
    PrintTo(testsupport::PrivateCups::kRejecting);
    ChooseMethod(";FBR");
    Click(window, "-CBT");
    EXPECT_EQ(window->CurrentPageIndex(), 4);
    EXPECT_EQ(StoredStatus(), "F");
    // Exactly one box appears: the general message, a blank line, then the reason the queue gave.
    ASSERT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(platform::MessageBox::ShownBoxes()[0].text,
        "Could not start print job.\n\nthe queue is not accepting jobs: Rejecting jobs");
    // Waiting first gives the absence of an output file its meaning; otherwise the file might just
    // not have been written yet.
    ASSERT_TRUE(m_cups->WaitForJobs());
    EXPECT_FALSE(QFile::exists(m_cups->OutputFile(testsupport::PrivateCups::kRejecting)));
}

} // namespace
