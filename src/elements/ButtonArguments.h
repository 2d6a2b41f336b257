#pragma once

#include "record/FieldTag.h"

#include <string>

class NimStrStream;

namespace elements {

/// The element tag that opens a keyword's arguments: four bytes as they stand.
FieldTag ReadElementTag(NimStrStream& in);

/// The text that ends a button line: at most limit - 1 bytes after the blanks that follow the
/// previous argument, trailing blanks and line ends removed.
std::string ReadButtonCaption(NimStrStream& in, int limit);

} // namespace elements
