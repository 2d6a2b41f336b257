#pragma once

class NimWind;

namespace elements {

/// The record's code page is fixed: an element whose text holds a character it cannot carry
/// is refused with a message naming the field, rather than sent or stored with '?' for it.
/// True when the element's text fits, or it holds no text the user typed.
[[nodiscard]] bool CheckCodePage(const NimWind& element);

} // namespace elements
