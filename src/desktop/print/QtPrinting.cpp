/*
 * Implements Printing with Qt Print Support. A QtJob owns its QPrinter, and AskPerson lets the
 * dialog change the printer it is given in place, so the job's answers follow what the person
 * chose.
 */
#include "desktop/print/QtPrinting.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

class QtJob final : public platform::Printing::Job {
public:
    explicit QtJob(const QString& docName)
        : m_printer(QPrinter::HighResolution)
    {
        m_printer.setDocName(docName);
    }
    QPrinter& Printer() override { return m_printer; }
    QPaintDevice& Device() override { return m_printer; }
    bool Spooled() const override
    {
        // Both tests are needed: a PDF format or an output file name is each enough to send the
        // page to a file.
        return m_printer.outputFormat() == QPrinter::NativeFormat
            && m_printer.outputFileName().isEmpty();
    }
    QString QueueName() const override { return m_printer.printerName(); }
    QString DocName() const override { return m_printer.docName(); }

private:
    QPrinter m_printer;
};

class QtPrintingImpl final : public platform::Printing {
public:
    std::unique_ptr<Job> NewJob(const QString& docName) override
    {
        return std::make_unique<QtJob>(docName);
    }
    bool AskPerson(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        // Our forms are a single page: ranges, selections and copies have nothing to choose from.
        dialog.setOptions(
            QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

// One object for the whole process, made on the first call; callers do not own it.
platform::Printing& QtPrinting()
{
    static QtPrintingImpl printing;
    return printing;
}
