#include "desktop/PrintDialog.h"
#include "support/TestDialogs.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using platform::PrintDialog;

// Answers the print dialog once it is up, from inside its event loop.
void WhenShown(std::function<void(QPrintDialog*)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // Stopped first so the step runs once, and deleted later because the running lambda
        // belongs to the timer's connection.
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

TEST(PrintDialog, ReportsThePersonsChoice)
{
    QPrinter printer;
    QPrinter* shownFor = nullptr;
    WhenShown([&](QPrintDialog* dialog) {
        shownFor = dialog->printer();
        dialog->reject();
    });
    EXPECT_FALSE(PrintDialog::Exec(printer, nullptr));
    // Compares addresses: the dialog must work on the caller's printer, not on a copy.
    EXPECT_EQ(shownFor, &printer);

    WhenShown([](QPrintDialog* dialog) { dialog->accept(); });
    EXPECT_TRUE(PrintDialog::Exec(printer, nullptr));
}

TEST(PrintDialog, StandInAnswersAndSetsThePrinterUp)
{
    testsupport::PrintDialogAnswer answer;
    answer.Set([](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/tmp/page.pdf"));
        return true;
    });
    QPrinter printer;
    EXPECT_TRUE(PrintDialog::Exec(printer, nullptr));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), "/tmp/page.pdf");

    answer.Set([](QPrinter&) { return false; });
    EXPECT_FALSE(PrintDialog::Exec(printer, nullptr));
}

} // namespace
