/*
 * Builds fonts from script text and keeps them in one process-wide list, where they are looked up
 * by name. The current colour is a global that Define copies into each new font, so it must be set
 * before the font is defined; later changes leave existing fonts alone.
 */
#include "script/NimFont.h"

#include "platform/Screen.h"
#include "script/NimStrStream.h"

#include <algorithm>

namespace {
FontColor g_fontColor;
constexpr int kWordLimit = 100;
constexpr int kDesignDpi = 96;
} // namespace

void SetFontColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue)
{
    g_fontColor = { red, green, blue };
}

FontColor CurrentFontColor()
{
    return g_fontColor;
}

NimFontMgr& NimFontMgr::Instance()
{
    static NimFontMgr mgr;
    return mgr;
}

NimFont* NimFontMgr::Define(NimStrStream& in)
{
    auto font = std::make_unique<NimFont>();
    std::int32_t size = 0;
    std::string style;
    ReadWord(in, font->m_name, kWordLimit);
    ReadWord(in, font->m_face, kWordLimit);
    ReadInt(in, size);
    ReadWord(in, style, kWordLimit);
    // A face is read as one word, so underscores stand for its blanks: "Times_New_Roman" becomes
    // "Times New Roman".
    std::replace(font->m_face.begin(), font->m_face.end(), '_', ' ');
    int dpi = platform::Screen::LogicalDpiY();
    if (dpi <= 0)
        dpi = kDesignDpi;
    // Size 12 gives 120 tenths at 96 dpi and 96 tenths at 120 dpi, 16 pixels high either way.
    font->m_pointSizeTenths
        = static_cast<int>(static_cast<long long>(size) * 10 * kDesignDpi / dpi);
    // An empty style keeps the defaults 'L' and 'C'; a single letter replaces only the first.
    if (!style.empty())
        font->m_firstStyle = style[0];
    if (style.size() > 1)
        font->m_secondStyle = style[1];
    font->m_color = g_fontColor;
    // The list holds pointers, so the returned font stays in place as the list grows.
    m_fonts.push_back(std::move(font));
    return m_fonts.back().get();
}

NimFont* NimFontMgr::FindFont(std::string_view name) const
{
    for (const auto& font : m_fonts) {
        if (font->m_name == name)
            return font.get();
    }
    return nullptr;
}
