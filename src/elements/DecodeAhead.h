#pragma once

class QWidget;

namespace elements {

/// Decodes the pictures of a page not yet shown (its picture windows and bitmap buttons) while
/// the program waits for the person, one picture at a time, so that showing the page later
/// only draws. Nothing when page is null; nothing more once it is gone.
void DecodeAhead(QWidget* page);

} // namespace elements
