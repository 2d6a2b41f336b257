#pragma once

#include "platform/Service.h"

#include <QString>

#include <memory>

class QPaintDevice;
class QPrinter;
class QWidget;

namespace platform {

/// Printers and the print dialog (Service<Printing>). Qt Print Support lives behind it, in the
/// printing module, so that the wizard maps that library only once a form is printed. Callers
/// hand the QPrinter on by reference and never call it themselves.
class Printing {
public:
    /// One job's printer, as the person set it up.
    class Job {
    public:
        virtual ~Job() = default;
        virtual QPrinter& Printer() = 0;
        virtual QPaintDevice& Device() = 0;
        /// The page goes to a print queue, not to a file.
        [[nodiscard]] virtual bool Spooled() const = 0;
        virtual QString QueueName() const = 0;
        virtual QString DocName() const = 0;
    };

    virtual ~Printing() = default;
    /// A high-resolution printer for a job of this name; null when there is no printing module,
    /// Problem() then saying why.
    [[nodiscard]] virtual std::unique_ptr<Job> NewJob(const QString& docName) = 0;
    /// The dialog that waits for the person; true when they chose to print.
    [[nodiscard]] virtual bool AskPerson(QPrinter& printer, QWidget* parent) = 0;
    virtual QString Problem() const { return {}; }
    /// The printing module's, loaded the first time it is asked for.
    static Printing& Real();
};

} // namespace platform
