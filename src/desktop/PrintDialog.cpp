#include "desktop/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {
PrintDialog::StandIn g_standIn;
} // namespace

bool PrintDialog::Exec(QPrinter& printer, QWidget* parent)
{
    if (g_standIn)
        return g_standIn(printer);

    QPrintDialog dialog(&printer, parent);
    // Our forms are a single page: ranges, selections and copies have nothing to choose from.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

void PrintDialog::SetStandIn(StandIn standIn)
{
    g_standIn = std::move(standIn);
}

} // namespace platform
