#pragma once

#include <QColor>
#include <QDir>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace artwork {

enum class LabelSide { Left, Right, Above };

/// A label drawn beside the control that carries the tag on the picture's page.
struct LabelEntry {
    std::string tag;
    LabelSide side = LabelSide::Left;
    /// The rows of the control the label is centred on; a height of -1 takes the whole control.
    int bandTop = 0;
    int bandHeight = -1;
    QString text;
    QString where;
    /// False for a name only a screen reader says, never drawn.
    bool drawn = true;
};

/// A block of text at a fixed place, wrapped to its box.
struct TextEntry {
    QString style;
    QRect box;
    QString text;
    QString where;
};

struct PictureEntry {
    std::string name;
    QString title;
    QString guide;
    int step = 0;
    int steps = 0;
    std::vector<LabelEntry> labels;
    std::vector<TextEntry> texts;
    QString where;
};

/// A hover-button pair: the name with "U" and with "D".
struct ButtonEntry {
    std::string name;
    QString text;
    QString where;
};

enum class ToggleShape { Square, Check, Round, Ring };

/// A toggle pair: the name with "U" and with "D".
struct ToggleEntry {
    std::string name;
    ToggleShape shape = ToggleShape::Square;
    /// The colour of the "on" mark.
    QString colour;
    QString where;
};

struct FontStyle {
    QString family;
    int pixels = 12;
    bool bold = false;
};

/// The readable description the pictures are drawn from: the palette and type of the
/// vendor's look, and per picture its title, guidance, texts and the labels of its controls.
/// Where each label goes comes from the page script, not from here.
class ArtDescription {
public:
    /// Reads a description file and every file it includes. False when anything in them
    /// is wrong; Errors() then says what and where.
    [[nodiscard]] bool Load(const QString& path);
    /// The same for text already in memory; includes are found relative to base.
    [[nodiscard]] bool Parse(const QString& text, const QString& source, const QDir& base);

    const QStringList& Errors() const { return m_errors; }
    /// The page script the labels are placed by, relative to the edition's resource folder;
    /// empty when the description only draws buttons and toggles.
    const QString& ScriptPath() const { return m_script; }

    [[nodiscard]] bool HasColour(const QString& name) const { return m_colours.count(name) != 0; }
    QColor Colour(const QString& name) const;
    [[nodiscard]] bool HasFont(const QString& role) const { return m_fonts.count(role) != 0; }
    FontStyle Font(const QString& role) const;
    /// The font of a role, sized in pixels so the pictures do not depend on the screen.
    QFont QtFont(const QString& role) const;
    [[nodiscard]] int Measure(const QString& name, int fallback) const;
    const QString& Vendor() const { return m_vendor; }
    const QString& Product() const { return m_product; }
    const QString& RequiredMark() const { return m_requiredMark; }

    const std::vector<PictureEntry>& Pictures() const { return m_pictures; }
    const std::vector<ButtonEntry>& Buttons() const { return m_buttons; }
    const std::vector<ToggleEntry>& Toggles() const { return m_toggles; }

private:
    struct Word;
    using Words = std::vector<Word>;
    [[nodiscard]] bool ParseFile(
        const QString& text, const QString& source, const QDir& base, int depth);
    void ParseTopLevel(const Words& words, const QString& where, const QDir& base, int depth);
    void ParseInPicture(const Words& words, const QString& where);
    void Error(const QString& where, const QString& message);

    QStringList m_errors;
    QString m_script;
    std::map<QString, QColor> m_colours;
    std::map<QString, FontStyle> m_fonts;
    std::map<QString, int> m_measures;
    QString m_vendor;
    QString m_product;
    QString m_requiredMark;
    std::vector<PictureEntry> m_pictures;
    std::vector<ButtonEntry> m_buttons;
    std::vector<ToggleEntry> m_toggles;
    /// The picture whose block is being read, as an index; -1 outside a block.
    int m_picture = -1;
};

} // namespace artwork
