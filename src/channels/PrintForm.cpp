/*
 * Merges the product packet's headers with the user fields and lends the list to the print view
 * for one print run.
 */
#include "channels/PrintForm.h"

#include "channels/CPrintMeView.h"
#include "channels/FieldText.h"
#include "record/FieldList.h"

#include <QString>

namespace channels {

bool PrintForm(CPrintMeView* view, const Packet* productPacket, const FieldList& userFields,
    bool mailIn, const QString& title)
{
    if (view == nullptr)
        return false;
    const FieldList list = MergedFieldList(productPacket, 0, userFields);
    view->SetPrintList(&list);
    view->SetWindowTitle(title);
    const bool printed = view->PrintRegistrationForm(mailIn);
    // The list is local, so the view's pointer to it is cleared before returning.
    view->SetPrintList(nullptr);
    return printed;
}

} // namespace channels
