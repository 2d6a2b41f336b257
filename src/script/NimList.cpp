/*
 * Shows the memory warning that NimList::Reserve raises before passing the exception on.
 */
#include "script/NimList.h"

#include "platform/MessageBox.h"

namespace nimlist {

void ReportOutOfMemory()
{
    platform::MessageBox::Show("You are out of memory", {}, platform::MessageBox::Buttons::Ok,
        platform::MessageBox::Icon::Critical);
}

} // namespace nimlist
