#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NimStrStream;

/// The text colour fonts carry: three 16-bit values, red, green and blue.
struct FontColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    bool operator==(const FontColor&) const = default;
};

/// A font made by FONT. It keeps the face and the size in tenths of a point; the widgets
/// that show text build their own font from these.
class NimFont {
public:
    const std::string& GetName() const { return m_name; }
    const std::string& Face() const { return m_face; }
    /// Tenths of a point, chosen so that the script's size keeps its pixel height on any screen.
    [[nodiscard]] int PointSizeTenths() const { return m_pointSizeTenths; }
    char FirstStyle() const { return m_firstStyle; }
    char SecondStyle() const { return m_secondStyle; }
    const FontColor& Color() const { return m_color; }

private:
    friend class NimFontMgr;
    std::string m_name;
    std::string m_face;
    int m_pointSizeTenths = 0;
    char m_firstStyle = 'L';
    char m_secondStyle = 'C';
    FontColor m_color;
};

/// Every font the scripts define, in definition order; fonts live until the program ends.
class NimFontMgr {
public:
    static NimFontMgr& Instance();

    /// Reads a font from the script (the stream standing after FONT) and appends it; it
    /// carries the colour SETFONTCOLOR last gave.
    NimFont* Define(NimStrStream& in, const FontColor& color = {});
    /// The first font whose name equals the text exactly, or none.
    NimFont* FindFont(std::string_view name) const;
    [[nodiscard]] int Count() const { return static_cast<int>(m_fonts.size()); }
    /// Test hook: drops every font, once nothing that was built with one is left.
    void ClearForTest() { m_fonts.clear(); }

private:
    std::vector<std::unique_ptr<NimFont>> m_fonts;
};
