/*
 * Reads errno once, shows the matching system text in an information box and hands the same code
 * back to the caller.
 */
#include "comms/ShowSystemError.h"

#include "platform/MessageBox.h"

#include <cerrno>
#include <string>
#include <system_error>

namespace {

constexpr const char* kCaption = "An Error Occurred";

} // namespace

int ShowSystemError()
{
    // Taken first: building the box may itself touch errno.
    const int code = errno;
    // With errno 0 the box still appears, with an empty text.
    const std::string text = code == 0 ? std::string() : std::generic_category().message(code);
    platform::MessageBox::Show(
        text, kCaption, platform::MessageBox::Buttons::Ok, platform::MessageBox::Icon::Information);
    return code;
}
