#pragma once

#include "script/ScriptHost.h"

#include <QRect>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace artwork {

enum class ElementKind {
    Window,
    Page,
    Graphic,
    HoverButton,
    ToggleButton,
    Group,
    Edit,
    Popup,
    Combo,
    Caption,
    DataHolder,
    CountryDialer,
    PushButton,
    CheckBox,
    RadioButton,
    ClearButton,
    Box,
    HorizRule,
};

/// One element as the script makes it, with its rectangle in its page's coordinates.
struct LayoutElement {
    ElementKind kind = ElementKind::Page;
    std::string tag;
    QRect rect;
    std::int32_t id = 0;
    std::int32_t command = 0;
    std::uint32_t flags = 0;
    /// The bitmap word of a picture or bitmap button, the list of a popup or combo.
    std::string word;
    /// Caption, title or initial text, as the script's bytes.
    std::string text;
    PageKind pageKind = PageKind::Page;
    /// The first edit after a page keyword starts a tab group.
    bool groupStart = false;
    /// Index of the page element it belongs to; -1 for the window and for pages.
    int page = -1;
    int parent = -1;
    std::string constraint;
};

/// Where everything a page script makes sits, read by running the script through the
/// program's own interpreter. Elements are in script order; each page is an element too.
struct ScriptLayout {
    std::vector<LayoutElement> elements;
    /// Indices of the page elements, in script order.
    std::vector<int> pages;
    /// Constraint flags by name.
    std::map<std::string, std::int32_t> constraints;
    /// The items of every list a popup or combo shows, by name.
    std::map<std::string, std::vector<std::string>> lists;
    std::vector<std::string> rules;
    std::vector<std::string> headers;
    std::vector<std::string> userFields;
    std::string windowTitle;
    int windowCount = 0;
    int cancelCommand = 0;
    bool mailOption = true;
    std::string tollFree;
    std::string direct;
    /// A read failed somewhere: the script would end early in the program too.
    bool failed = false;
    /// The whole text was read.
    bool readToEnd = false;

    /// Reads a script; the process-wide state the interpreter leaves (string tables, default
    /// flags) is cleared again afterwards.
    static ScriptLayout Read(std::string_view script);

    /// The first element with the tag in the page's tree, depth-first as the program finds it.
    const LayoutElement* FindOnPage(int page, std::string_view tag) const;
    /// The page whose GRAPHIC shows the bitmap, or -1.
    [[nodiscard]] int PageShowing(std::string_view bitmap) const;
    /// The elements of a page in script order, the page itself excluded.
    std::vector<const LayoutElement*> OnPage(int page) const;
    [[nodiscard]] bool IsRequired(const LayoutElement& element) const;
    [[nodiscard]] int IndexOf(const LayoutElement& element) const;
};

} // namespace artwork
