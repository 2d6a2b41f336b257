#include "comms/Hayes.h"

namespace hayes {

namespace {

std::string_view Word(std::string_view wordForm)
{
    while (!wordForm.empty() && (wordForm.front() == '\r' || wordForm.front() == '\n'))
        wordForm.remove_prefix(1);
    while (!wordForm.empty() && (wordForm.back() == '\r' || wordForm.back() == '\n'))
        wordForm.remove_suffix(1);
    return wordForm;
}

} // namespace

std::optional<std::int16_t> LineResult(std::string_view line)
{
    for (const Result& row : kResults) {
        // "JUNK" and the bare "CONNECT" of the matcher are no lines a modem sends.
        if (row.wordForm.front() == '\r' && Word(row.wordForm) == line)
            return row.code;
    }
    // CONNECT followed by a speed or protocol the table does not list.
    if (line.rfind("CONNECT", 0) == 0)
        return kConnectOther;
    return std::nullopt;
}

bool IsConnect(std::int16_t code)
{
    return code == kConnect || code == kConnectOther || code == 5 || code == 10 || code == 50;
}

} // namespace hayes
