/*
 * Prints the registration form through CPrintMeView with two printing services: one from the built
 * module, and the platform's own when that module cannot be found. The fixture answers the print
 * dialog by redirecting output to a PDF in a temporary folder, counts the dialogs and records
 * message boxes.
 */
#include "channels/CPrintMeView.h"

#include "desktop/Printing.h"
#include "platform/MessageBox.h"
#include "platform/Modules.h"
#include "support/TempEnv.h"
#include "support/TestDialogs.h"

#include <QDir>
#include <QFile>
#include <QPrinter>

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::MessageBox;
using platform::Printing;

class PrintModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::InstallRecorder();
        MessageBox::ClearShown();
        m_pdf = QDir(m_env.root()).filePath("page.pdf");
        // Returning true stands for the person accepting the dialog; the count shows whether
        // printing got that far.
        m_printDialog.Set([this](QPrinter& printer) {
            ++m_dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
            return true;
        });
    }
    void TearDown() override { MessageBox::RemoveRecorder(); }

    testsupport::TempEnv m_env;
    testsupport::PrintDialogAnswer m_printDialog;
    QString m_pdf;
    int m_dialogs = 0;
};

TEST_F(PrintModuleTest, TheLoadedModulePrintsTheForm)
{
    std::string why;
    void* entry = platform::Modules::EntryIn(
        { QStringLiteral(BREVANT_MODULE_BUILD_DIR) }, "brevant-print", "brevant_printing", why);
    ASSERT_NE(entry, nullptr) << why;
    // The entry is an untyped address, so the cast relies on the module exporting a function that
    // takes no arguments and returns a Printing pointer.
    platform::ScopedService<Printing> useModule(*reinterpret_cast<Printing* (*)()>(entry)());

    channels::CPrintMeView view;
    ASSERT_TRUE(view.PrintRegistrationForm(true));
    EXPECT_EQ(m_dialogs, 1);
    QFile pdf(m_pdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());
}

TEST_F(PrintModuleTest, WithoutItsModuleAFormIsAFailureThePersonIsToldOf)
{
    // Nothing of the kind lies beside the test program, so the real printing finds no module.
    platform::ScopedService<Printing> useReal(Printing::Real());
    channels::CPrintMeView view;
    EXPECT_FALSE(view.PrintRegistrationForm(false));
    // A missing module is reported as a failure, not a cancel, and stops before the dialog opens.
    EXPECT_FALSE(view.Cancelled());
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_FALSE(QFile::exists(m_pdf));
    ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
    const std::string& text = MessageBox::ShownBoxes().front().text;
    EXPECT_NE(text.find("Could not start print job."), std::string::npos) << text;
    EXPECT_NE(text.find("brevant-print.so"), std::string::npos) << text;
}

} // namespace
