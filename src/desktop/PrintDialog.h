#pragma once

#include "platform/Service.h"

class QPrinter;
class QWidget;

namespace platform {

/// The platform's print dialog (Service<PrintDialog>); tests put one in place that answers
/// for the person and may set the printer up as they would (for example to print to PDF).
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    /// Lets the person choose and set up the printer; true when they chose to print.
    [[nodiscard]] static bool Exec(QPrinter& printer, QWidget* parent)
    {
        return Service<PrintDialog>::Get().Ask(printer, parent);
    }

    [[nodiscard]] virtual bool Ask(QPrinter& printer, QWidget* parent) = 0;
    /// The dialog that waits for the person.
    static PrintDialog& Real();
};

} // namespace platform
