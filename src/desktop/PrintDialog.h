#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace platform {

/// The platform's print dialog.
class PrintDialog {
public:
    /// Lets the person choose and set up the printer; true when they chose to print.
    static bool Exec(QPrinter& printer, QWidget* parent);

    /// Test hook: while set, it answers each dialog in place of the person and may set the
    /// printer up as they would (for example to print to a PDF file).
    using StandIn = std::function<bool(QPrinter& printer)>;
    static void SetStandIn(StandIn standIn);
};

} // namespace platform
