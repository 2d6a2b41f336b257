#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "channels/CPrintMeView.h"
#include "desktop/FileDialogs.h"
#include "desktop/PrintDialog.h"
#include "elements/PimToggleButton.h"
#include "platform/Profile.h"
#include "reminders/RegStatusWriter.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::Click;
using testsupport::Current;

// The shipped wizard of the edition with its real e-mail and print channels; only the
// dialogs that wait for a person are answered by the test.
class PaperAndMailDispatchTest : public testsupport::ShippedWizard<WizardHost> {
protected:
    void SetUp() override
    {
        ShippedWizard::SetUp();
        m_view = std::make_unique<channels::CPrintMeView>();
    }
    void TearDown() override
    {
        platform::FileDialogs::SetStandIn({});
        platform::PrintDialog::SetStandIn({});
        m_view.reset();
        ShippedWizard::TearDown();
    }

    void ChooseMethod(const char* code)
    {
        testsupport::GoToSendingPage(window);
        auto* toggle = Current<PimToggleButton>(window, code);
        ASSERT_NE(toggle, nullptr) << code;
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, 5));
    }

    std::string StoredStatus() const
    {
        return platform::Profile::ReadString(RegStatusWriter::StatusKey("LDGL")).substr(0, 1);
    }

private:
    std::unique_ptr<channels::CPrintMeView> m_view;
};

TEST_F(PaperAndMailDispatchTest, ASavedEmailFileIsASuccess)
{
    const QString path = QDir::current().filePath("registration.txt");
    platform::FileDialogs::SetStandIn([path](const QString&) { return path; });
    ChooseMethod(";EMR");
    Click(window, "-CBT");

    EXPECT_EQ(window->CurrentPageIndex(), 5);
    EXPECT_EQ(StoredStatus(), "E");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\r\n>BeginFields\r\n"));
    EXPECT_TRUE(text.contains("LNAM:Lovelace\r\n"));
    EXPECT_FALSE(text.contains(";MTH"));
    EXPECT_TRUE(text.endsWith(">EndFields\r\n"));
}

TEST_F(PaperAndMailDispatchTest, ACancelledPrintDialogIsAFailureOnTheSamePage)
{
    platform::PrintDialog::SetStandIn([](QPrinter&) { return false; });
    ChooseMethod(";FBR");
    Click(window, "-CBT");
    EXPECT_EQ(window->CurrentPageIndex(), 4);
    EXPECT_EQ(StoredStatus(), "F");
}

TEST_F(PaperAndMailDispatchTest, APrintedCardIsASuccess)
{
    const QString pdf = QDir::current().filePath("card.pdf");
    platform::PrintDialog::SetStandIn([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    ChooseMethod(";BRR");
    Click(window, "-CBT");
    EXPECT_EQ(window->CurrentPageIndex(), 5);
    EXPECT_EQ(StoredStatus(), "B");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

} // namespace
