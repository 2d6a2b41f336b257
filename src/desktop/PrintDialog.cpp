/*
 * Passes the request for a dialog on to the Printing service in place, so that nothing here calls
 * Qt Print Support directly.
 */
#include "desktop/PrintDialog.h"

#include "desktop/Printing.h"

namespace platform {

namespace {

class PersonsPrintDialog final : public PrintDialog {
public:
    bool Ask(QPrinter& printer, QWidget* parent) override
    {
        return Service<Printing>::Get().AskPerson(printer, parent);
    }
};

} // namespace

PrintDialog& PrintDialog::Real()
{
    static PersonsPrintDialog dialog;
    return dialog;
}

} // namespace platform
