#pragma once

#include "elements/NimRect.h"
#include "record/FieldTag.h"

#include <cstdint>
#include <string>

class NimStrStream;

namespace elements {

/// The element tag that opens a keyword's arguments: four bytes as they stand.
FieldTag ReadElementTag(NimStrStream& in);

/// The text that ends a button line: at most limit - 1 bytes after the blanks that follow the
/// previous argument, trailing blanks and line ends removed.
std::string ReadButtonCaption(NimStrStream& in, int limit);

/// What every button-like keyword line opens with: tag, position, control identifier,
/// command and flags.
struct ButtonHead {
    FieldTag tag;
    NimRect rect;
    std::int32_t controlId = 0;
    std::int32_t command = 0;
    std::int32_t flags = 0;
};

enum class Position { Relative, Plain };

/// Reads the head; a plain position is four integers without the relative forms.
ButtonHead ReadButtonHead(NimStrStream& in, Position position = Position::Relative);

} // namespace elements
