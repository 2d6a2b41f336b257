#include "protocol/ReplyWriter.h"

namespace reply {

void AppendRecord(Bytes& out, const std::string& word, const std::string& arguments)
{
    out.insert(out.end(), word.begin(), word.end());
    const auto n = static_cast<std::uint32_t>(arguments.size());
    for (int shift : { 24, 16, 8, 0 })
        out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.insert(out.end(), arguments.begin(), arguments.end());
}

bool AppendSetField(Bytes& out, const std::string& tag, const std::string& value)
{
    if (tag.size() != kTagSize || value.size() > kMaxValue)
        return false;
    AppendRecord(out, "SETF", tag + static_cast<char>(value.size()) + value);
    return true;
}

bool AppendShowField(Bytes& out, const std::string& tag, bool show)
{
    if (tag.size() != kTagSize)
        return false;
    AppendRecord(out, show ? "SHOF" : "HIDF", tag);
    return true;
}

void AppendPageStep(Bytes& out, bool forward)
{
    AppendRecord(out, forward ? "NSCR" : "PSCR", {});
}

bool AppendScriptText(Bytes& out, const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        return false;
    AppendRecord(out, "TCMD", std::string(kTagSize, '\0') + text + '\0');
    return true;
}

} // namespace reply
