#include "script/NimStringList.h"

#include "script/NimStrStream.h"
#include "script/ReadLimits.h"

namespace {

constexpr int kLineLimit = 1000;
} // namespace

NimStringList::NimStringList(NimStrStream& in)
{
    ReadWord(in, m_name, readlimit::kName);
    std::string line;
    ReadLine(in, line, kLineLimit);
    // Only a ">" in the first column ends the list; an indented one is an item.
    while (in.good() && in.Peek() != '>' && in.Peek() != NimStrStream::kEnd) {
        if (!ReadLine(in, line, kLineLimit))
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (UnescapeHex(line) == 0)
            continue;
        if (line == "_")
            line.clear();
        m_items.push_back(line);
    }
}
