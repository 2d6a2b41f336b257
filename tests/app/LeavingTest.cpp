#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "elements/NimEdit.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "reminders/CancelRegMgr.h"
#include "reminders/RegFile.h"
#include "reminders/RegStatusWriter.h"
#include "reminders/ReminderKeeper.h"
#include "support/TestPersons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <string>

namespace {

using testsupport::Click;

// A first name with a Polish capital Z with a dot, which the record's code page lacks.
void TypeUncarried(RegWind* window)
{
    auto* edit = testsupport::Current<NimEdit>(window, "FNAM");
    ASSERT_NE(edit, nullptr);
    edit->LineEdit()->setText(QStringLiteral("\u017Baneta"));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testsupport::Type;

// The shipped wizard, left by Quit or Later; only the cancel dialog is answered by the test.
class LeavingTest : public testsupport::ShippedWizard<WizardHost> {
protected:
    testsupport::CancelAnswer m_cancelAnswer;

    std::string StoredStatus() const
    {
        return platform::Profile::ReadString(RegStatusWriter::StatusKey("LDGL")).substr(0, 1);
    }
};

// A first name the record's code page cannot carry: the refusal is shown before the dialog,
// and whatever the dialog then records, the wizard ends, without storing that name.
TEST_F(LeavingTest, AValueThatCannotBeStoredStillLetsTheUserLeave)
{
    struct Case {
        CancelRegMgr::Choice answer;
        const char* status;
        int reminders;
    };
    const Case cases[] = {
        { CancelRegMgr::Choice::RemindLater, "L", 1 },
        { CancelRegMgr::Choice::NeverRegister, "N", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Rebuild();
        Click(window, "-CBT");
        Type(window, "LNAM", "Lovelace");
        TypeUncarried(window);
        platform::MessageBox::ClearShown();
        m_cancelAnswer.Set(c.answer);
        Click(window, "-QBT");

        EXPECT_TRUE(window->QuitPosted());
        EXPECT_EQ(StoredStatus(), c.status);
        EXPECT_EQ(ReminderKeeper().Count(), c.reminders);
        ASSERT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
        EXPECT_NE(platform::MessageBox::ShownBoxes()[0].text.find("cannot be sent"),
            std::string::npos); // the refusal, naming the field
        host.DestroyWindow(window);
        window = nullptr;
        RegFile stored;
        ASSERT_TRUE(stored.Load());
        EXPECT_FALSE(stored.GeneralFields().Find(FieldTag(std::string_view("FNAM"))));
        platform::Profile::Remove("RegReminders");
        platform::Profile::Remove("RegStatus");
    }
}

// Register Now goes back to the page, with the refused field still there to mend.
TEST_F(LeavingTest, RegisterNowReturnsToTheRefusedValue)
{
    Click(window, "-CBT");
    TypeUncarried(window);
    m_cancelAnswer.Set(CancelRegMgr::Choice::RegisterNow);
    Click(window, "-QBT");
    EXPECT_FALSE(window->QuitPosted());
    EXPECT_EQ(window->CurrentPageIndex(), 1);
    EXPECT_EQ(StoredStatus(), "");
}

// A status file the wizard cannot keep entries in is named once, when the wizard comes up,
// and is left as it was.
TEST_F(LeavingTest, AStatusFileThatCannotBeKeptIsToldOnce)
{
    const QString path = env.dataHome() + "/Brevant.dat";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* words;
    };
    const Case cases[] = {
        { "read-only",
            [&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser); },
            "is read-only" },
        { "unreadable",
            [&] {
                QFile::remove(path);
                QDir().mkpath(path);
            },
            "cannot be read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.DestroyWindow(window);
        window = nullptr;
        c.spoil();
        const QByteArray before = QFileInfo(path).isFile() ? ReadFile(path) : QByteArray();
        platform::MessageBox::ClearShown();
        Rebuild();
        QCoreApplication::processEvents();
        Click(window, "-CBT");
        Type(window, "FNAM", "Ada");
        Click(window, "-PBT"); // back: the entry reaches the page values, which exit saves

        ASSERT_EQ(platform::MessageBox::ShownBoxes().size(), 1u);
        EXPECT_NE(platform::MessageBox::ShownBoxes()[0].text.find(c.words), std::string::npos)
            << platform::MessageBox::ShownBoxes()[0].text;
        EXPECT_NE(
            platform::MessageBox::ShownBoxes()[0].text.find("Brevant.dat"), std::string::npos);
        host.DestroyWindow(window);
        window = nullptr;
        if (QFileInfo(path).isFile())
            EXPECT_EQ(ReadFile(path), before);
        else
            EXPECT_TRUE(QFileInfo(path).isDir());
    }
}

} // namespace
