#include "elements/ButtonArguments.h"

#include "elements/NimWind.h"
#include "script/NimStrStream.h"

namespace elements {

FieldTag ReadElementTag(NimStrStream& in)
{
    SkipWhite(in);
    std::string text;
    if (!ReadTagText(in, text))
        return {};
    return FieldTag(text);
}

std::string ReadButtonCaption(NimStrStream& in, int limit)
{
    // Only blanks: an empty caption must not take the next script line for its text.
    while (in.Peek() == ' ' || in.Peek() == '\t')
        in.Get();
    std::string caption;
    // At the very end of the script there is no caption, and no reason to fail the stream.
    if (in.Peek() != NimStrStream::kEnd)
        ReadLine(in, caption, limit);
    TrimTrailing(caption);
    return caption;
}

ButtonHead ReadButtonHead(NimStrStream& in, Position position)
{
    ButtonHead head;
    head.tag = ReadElementTag(in);
    head.rect = position == Position::Plain ? NimWind::ReadPlainRect(in) : NimWind::ReadRect(in);
    ReadInt(in, head.controlId);
    ReadInt(in, head.command);
    ReadInt(in, head.flags);
    return head;
}

} // namespace elements
