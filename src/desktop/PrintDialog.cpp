#include "desktop/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

class PersonsPrintDialog final : public PrintDialog {
public:
    bool Ask(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        // Our forms are a single page: ranges, selections and copies have nothing to choose from.
        dialog.setOptions(
            QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

PrintDialog& PrintDialog::Real()
{
    static PersonsPrintDialog dialog;
    return dialog;
}

} // namespace platform
