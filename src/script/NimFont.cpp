#include "script/NimFont.h"

#include "platform/Screen.h"
#include "script/NimStrStream.h"
#include "script/ReadLimits.h"

#include <algorithm>

namespace {

constexpr int kDesignDpi = 96;
} // namespace

NimFontMgr& NimFontMgr::Instance()
{
    static NimFontMgr mgr;
    return mgr;
}

NimFont* NimFontMgr::Define(NimStrStream& in, const FontColor& color)
{
    auto font = std::make_unique<NimFont>();
    std::int32_t size = 0;
    std::string style;
    ReadWord(in, font->m_name, readlimit::kWord);
    ReadWord(in, font->m_face, readlimit::kWord);
    ReadInt(in, size);
    ReadWord(in, style, readlimit::kWord);
    std::replace(font->m_face.begin(), font->m_face.end(), '_', ' ');
    int dpi = platform::Screen::LogicalDpiY();
    if (dpi <= 0)
        dpi = kDesignDpi;
    font->m_pointSizeTenths
        = static_cast<int>(static_cast<long long>(size) * 10 * kDesignDpi / dpi);
    if (!style.empty())
        font->m_firstStyle = style[0];
    if (style.size() > 1)
        font->m_secondStyle = style[1];
    font->m_color = color;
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
