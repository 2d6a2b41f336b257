/*
 * Turns the line-based description text into lists of pictures, buttons and toggles, plus named
 * colours, fonts and measures for lookup afterwards. Load reads a file and hands its text to
 * Parse, which starts ParseFile; that splits each line into words and sends it to ParseTopLevel
 * or, if it is indented, to ParseInPicture. An include statement calls ParseFile again on the same
 * object, so included files fill the same tables. m_picture carries the open picture from its
 * heading to the indented lines below it. Faults are collected in m_errors while reading goes on,
 * so one run can report several.
 */
#include "artwork/ArtDescription.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace artwork {

// One piece of a line, with the quotes already taken off. The flag remembers that they were there,
// because several statements accept their last word only as quoted text. Keywords are compared by
// text alone.
struct ArtDescription::Word {
    QString text;
    bool quoted = false;
};

namespace {

constexpr int kIncludeDepthLimit = 8;
// The script reads bitmap names into a buffer of 52 bytes.
constexpr int kNameLimit = 51;

// An empty text, which a bare pair of quotes can yield, fails because the pattern needs at least
// one character. Only ASCII passes, so the length in characters is also the length in bytes once
// the name becomes a std::string.
bool IsName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    return text.size() <= kNameLimit && name.match(text).hasMatch();
}

// Accepts four characters from 0x21 to 0x7E, so a space inside a quoted tag is refused. ASCII only
// also means that toStdString() gives exactly four bytes.
bool IsTag(const QString& text)
{
    if (text.size() != 4)
        return false;
    for (QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

// Decimal only, and the whole text must be a number: "12" passes, "12px" or a value too large for
// int does not. On failure out is still overwritten, with 0, so callers must go by the result and
// not by the old value.
bool ToInt(const QString& text, int& out)
{
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

// Looks at the first character alone, so the depth of the indent does not matter. It needs the
// line as it was read; a trimmed line would never count as indented.
bool IsIndented(const QString& line)
{
    return !line.isEmpty() && (line[0] == ' ' || line[0] == '\t');
}

} // namespace

// The path serves as the source name in messages, and its folder is where relative includes are
// looked for. A file that cannot be opened is reported without a line number.
bool ArtDescription::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error(path, QStringLiteral("cannot be read: ") + file.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    return Parse(text, path, QFileInfo(path).absoluteDir());
}

// Starts at include depth 0. Errors and entries from an earlier call are kept, so once a call has
// failed, later calls on the same object return false as well.
bool ArtDescription::Parse(const QString& text, const QString& source, const QDir& base)
{
    return ParseFile(text, source, base, 0) && m_errors.isEmpty();
}

// Only records the fault; the caller decides whether to leave its statement. With a where of
// "art.txt:12" the entry reads "art.txt:12: unknown statement ...".
void ArtDescription::Error(const QString& where, const QString& message)
{
    m_errors << where + ": " + message;
}

// Handles one file's text, line by line. The result reflects m_errors as a whole, so it is also
// false when the fault was found in an included file or before this call.
bool ArtDescription::ParseFile(
    const QString& text, const QString& source, const QDir& base, int depth)
{
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Splitting at the line feed leaves a carriage return on files with CRLF line ends; it is
        // dropped so that both kinds read alike.
        if (line.endsWith('\r'))
            line.chop(1);
        const QString where = source + ':' + QString::number(i + 1);
        const QString trimmed = line.trimmed();
        // A # starts a comment only as the first visible character of a line. Further along it is
        // ordinary text, which colours such as #1a2b3c rely on.
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;

        Words words;
        // The loop header has no increment, so each branch must move at forward itself. For
        // example, step 2 5 gives three words, while title "Choose a folder" gives two, the second
        // marked as quoted.
        for (int at = 0; at < line.size();) {
            if (line[at].isSpace()) {
                ++at;
                continue;
            }
            Word word;
            // A quote opens a text only where a word begins; inside an unquoted word it is an
            // ordinary character. There is no escape, so the next quote ends the text and a text
            // cannot contain one.
            if (line[at] == '"') {
                const int end = line.indexOf('"', at + 1);
                if (end < 0) {
                    Error(where, QStringLiteral("a text has no closing quote"));
                    // Dropping the words read so far makes the check below skip the line, so a
                    // missing quote gives one error and not a second one about a wrong word count.
                    words.clear();
                    break;
                }
                word.text = line.mid(at + 1, end - at - 1);
                word.quoted = true;
                at = end + 1;
            } else {
                int end = at;
                while (end < line.size() && !line[end].isSpace())
                    ++end;
                word.text = line.mid(at, end - at);
                at = end;
            }
            words.push_back(word);
        }
        if (words.empty())
            continue;
        // Indented lines belong to the picture above them; everything else stands alone.
        if (IsIndented(line)) {
            if (m_picture < 0)
                Error(where, QStringLiteral("an indented line belongs under a picture"));
            else
                ParseInPicture(words, where);
        } else {
            // Any line that is not indented closes the open picture, even when the statement turns
            // out to be wrong. Indented lines after a button or a toggle are therefore errors and
            // do not reach an earlier picture.
            m_picture = -1;
            ParseTopLevel(words, where, base, depth);
        }
    }
    // The end of a file closes its last picture too, so an indented line after an include
    // statement cannot add to a picture from the included file.
    m_picture = -1;
    return m_errors.isEmpty();
}

// Reads one statement that stands on its own; words must not be empty. Colours, fonts, measures,
// the brand and the mark are replaced when given again, so a file can override what it included by
// stating it after the include line.
void ArtDescription::ParseTopLevel(
    const Words& words, const QString& where, const QDir& base, int depth)
{
    const QString& keyword = words[0].text;
    const int count = static_cast<int>(words.size());
    auto expect = [&](int n, const char* form) {
        if (count == n)
            return true;
        Error(where, QStringLiteral("expected: %1").arg(QLatin1String(form)));
        return false;
    };

    if (keyword == "include") {
        if (!expect(2, "include <file>"))
            return;
        // The first file has depth 0, so files down to depth 8 are read and an include inside one
        // at depth 8 is refused. This also ends a file that includes itself, which would otherwise
        // recurse without end.
        if (depth >= kIncludeDepthLimit) {
            Error(where, QStringLiteral("includes nest too deeply"));
            return;
        }
        // A relative path starts from the folder of the file that holds the include line, since
        // each nested call below gets its own file's folder as base.
        const QString path = base.absoluteFilePath(words[1].text);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Error(where, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            return;
        }
        // An included file's faults are in m_errors, named by its own lines.
        if (!ParseFile(
                QString::fromUtf8(file.readAll()), path, QFileInfo(path).absoluteDir(), depth + 1))
            return;
    } else if (keyword == "script") {
        if (!expect(2, "script <path in the edition's resources>"))
            return;
        // Naming the same script again is accepted, so a file and one it includes may both state
        // it.
        if (!m_script.isEmpty() && m_script != words[1].text)
            Error(where, QStringLiteral("a description follows one script only"));
        m_script = words[1].text;
    } else if (keyword == "colour") {
        if (!expect(3, "colour <name> #rrggbb"))
            return;
        QColor colour = QColor::fromString(words[2].text);
        // QColor also understands names such as red and forms such as #rgb or #aarrggbb. The
        // leading # and the length of 7 leave only #rrggbb.
        if (!words[2].text.startsWith('#') || words[2].text.size() != 7 || !colour.isValid())
            Error(where, QStringLiteral("a colour is written #rrggbb"));
        else
            m_colours[words[1].text] = colour;
    } else if (keyword == "font") {
        FontStyle font;
        if (count < 5 || !ToInt(words[2].text, font.pixels) || font.pixels <= 0
            || (words[3].text != "normal" && words[3].text != "bold")) {
            Error(where, QStringLiteral("expected: font <role> <pixels> normal|bold <family>"));
            return;
        }
        font.bold = words[3].text == "bold";
        QStringList family;
        // The family is not quoted as a rule, so the remaining words are joined again with single
        // spaces: font title 18 bold Some Family gives the family "Some Family".
        for (int i = 4; i < count; ++i)
            family << words[static_cast<std::size_t>(i)].text;
        font.family = family.join(' ');
        m_fonts[words[1].text] = font;
    } else if (keyword == "measure") {
        int value = 0;
        if (!expect(3, "measure <name> <number>"))
            return;
        if (!ToInt(words[2].text, value))
            Error(where, QStringLiteral("a measure is a whole number"));
        else
            m_measures[words[1].text] = value;
    } else if (keyword == "brand") {
        if (!expect(3, "brand \"<vendor>\" \"<product>\""))
            return;
        m_vendor = words[1].text;
        m_product = words[2].text;
    } else if (keyword == "mark") {
        if (!expect(2, "mark \"<text after a required field's label>\""))
            return;
        m_requiredMark = words[1].text;
    } else if (keyword == "picture" || keyword == "button" || keyword == "toggle") {
        if (count < 2 || !IsName(words[1].text)) {
            Error(where,
                QStringLiteral("%1 needs a resource name of letters, digits and _").arg(keyword));
            return;
        }
        const std::string name = words[1].text.toStdString();
        // Pictures, buttons and toggles share one set of image names, and a pair occupies two of
        // them. A button Go takes GoU and GoD, so a later picture GoU is refused, while a picture
        // Go is not.
        auto taken = [&](const std::string& candidate) {
            for (const auto& p : m_pictures) {
                if (p.name == candidate)
                    return true;
            }
            for (const auto& b : m_buttons) {
                if (b.name + 'U' == candidate || b.name + 'D' == candidate)
                    return true;
            }
            for (const auto& t : m_toggles) {
                if (t.name + 'U' == candidate || t.name + 'D' == candidate)
                    return true;
            }
            return false;
        };
        const bool pair = keyword != "picture";
        if (pair ? (taken(name + 'U') || taken(name + 'D')) : taken(name)) {
            Error(where, QStringLiteral("%1 is described twice").arg(words[1].text));
            return;
        }
        if (keyword == "picture") {
            if (!expect(2, "picture <name>"))
                return;
            PictureEntry picture;
            picture.name = name;
            picture.where = where;
            m_pictures.push_back(picture);
            // An index is kept and not a pointer, because adding pictures can move the vector's
            // contents. After a refused heading it stays -1, so each indented line below that
            // heading is reported too.
            m_picture = static_cast<int>(m_pictures.size()) - 1;
        } else if (keyword == "button") {
            if (!expect(3, "button <name> \"<text>\"") || !words[2].quoted)
                return;
            m_buttons.push_back(ButtonEntry { name, words[2].text, where });
        } else {
            if (!expect(4, "toggle <name> square|check|round|ring <colour>"))
                return;
            // Square here is only a starting value; an unknown shape word returns before the entry
            // is stored. The colour is kept as a name and is not looked up at this point.
            ToggleEntry toggle { name, ToggleShape::Square, words[3].text, where };
            const QString& shape = words[2].text;
            if (shape == "square")
                toggle.shape = ToggleShape::Square;
            else if (shape == "check")
                toggle.shape = ToggleShape::Check;
            else if (shape == "round")
                toggle.shape = ToggleShape::Round;
            else if (shape == "ring")
                toggle.shape = ToggleShape::Ring;
            else {
                Error(where, QStringLiteral("a toggle is square, check, round or ring"));
                return;
            }
            m_toggles.push_back(toggle);
        }
    } else {
        Error(where, QStringLiteral("unknown statement \"%1\"").arg(keyword));
    }
}

// Needs an open picture: ParseFile calls it only when m_picture is 0 or more and words is not
// empty. The reference into m_pictures holds because nothing here adds a picture.
void ArtDescription::ParseInPicture(const Words& words, const QString& where)
{
    PictureEntry& picture = m_pictures[static_cast<std::size_t>(m_picture)];
    const QString& keyword = words[0].text;
    const int count = static_cast<int>(words.size());
    const bool endsWithText = words.back().quoted;

    if (keyword == "title" || keyword == "guide") {
        if (count != 2 || !endsWithText) {
            Error(where, QStringLiteral("expected: %1 \"<text>\"").arg(keyword));
            return;
        }
        (keyword == "title" ? picture.title : picture.guide) = words[1].text;
    } else if (keyword == "step") {
        // Both numbers go straight into the picture. The checks demand 1 <= step <= steps, so step
        // 2 5 passes while step 0 5 and step 6 5 do not; 0 and 0 remain when no step line is
        // given.
        if (count != 3 || !ToInt(words[1].text, picture.step)
            || !ToInt(words[2].text, picture.steps) || picture.step < 1
            || picture.step > picture.steps) {
            Error(where, QStringLiteral("expected: step <n> <of>"));
        }
    } else if (keyword == "label") {
        LabelEntry label;
        label.where = where;
        // The short form is label, tag, side and text, 4 words; the band adds its keyword, top and
        // height, which makes 7.
        if (count != 4 && count != 7) {
            Error(where,
                QStringLiteral("expected: label <tag> left|right|above [band <top> "
                               "<height>] \"<text>\""));
            return;
        }
        if (!IsTag(words[1].text)) {
            Error(where, QStringLiteral("a tag is four characters"));
            return;
        }
        label.tag = words[1].text.toStdString();
        const QString& side = words[2].text;
        if (side == "left")
            label.side = LabelSide::Left;
        else if (side == "right")
            label.side = LabelSide::Right;
        else if (side == "above")
            label.side = LabelSide::Above;
        else {
            Error(where, QStringLiteral("a label stands left, right or above"));
            return;
        }
        // The short form skips this and keeps the defaults, top 0 and height -1, meaning the whole
        // control. A height written out must be positive, so it cannot be mistaken for that
        // default.
        if (count == 7
            && (words[3].text != "band" || !ToInt(words[4].text, label.bandTop)
                || !ToInt(words[5].text, label.bandHeight) || label.bandHeight <= 0)) {
            Error(where, QStringLiteral("expected: band <top> <height>"));
            return;
        }
        if (!endsWithText) {
            Error(where, QStringLiteral("a label's text is quoted"));
            return;
        }
        label.text = words.back().text;
        picture.labels.push_back(label);
    } else if (keyword == "name") {
        // The name a screen reader gives a control whose visible label belongs to its
        // neighbour (the month beside the day of one date); nothing is drawn.
        LabelEntry label;
        label.where = where;
        // The entry joins the same list as the visible labels, with the default side and band, so
        // this flag is what tells the two apart.
        label.drawn = false;
        if (count != 3 || !endsWithText || !IsTag(words[1].text)) {
            Error(where, QStringLiteral("expected: name <tag> \"<text>\""));
            return;
        }
        label.tag = words[1].text.toStdString();
        label.text = words.back().text;
        picture.labels.push_back(label);
    } else if (keyword == "text") {
        TextEntry text;
        text.where = where;
        int box[4] = {};
        // The size must be positive, but x and y may be any whole number. The count is tested
        // first, which keeps the word indexes after it in range.
        if (count != 7 || !endsWithText || !ToInt(words[2].text, box[0])
            || !ToInt(words[3].text, box[1]) || !ToInt(words[4].text, box[2])
            || !ToInt(words[5].text, box[3]) || box[2] <= 0 || box[3] <= 0) {
            Error(where,
                QStringLiteral("expected: text <style> <x> <y> <width> <height> "
                               "\"<text>\""));
            return;
        }
        text.style = words[1].text;
        text.box = QRect(box[0], box[1], box[2], box[3]);
        text.text = words[6].text;
        picture.texts.push_back(text);
    } else {
        Error(where, QStringLiteral("unknown picture statement \"%1\"").arg(keyword));
    }
}

// A missing name gives magenta, which a description may also define itself; HasColour tells the
// two cases apart.
QColor ArtDescription::Colour(const QString& name) const
{
    auto it = m_colours.find(name);
    return it == m_colours.end() ? QColor(Qt::magenta) : it->second;
}

// An unknown role gives the FontStyle defaults: 12 pixels, not bold, no family.
FontStyle ArtDescription::Font(const QString& role) const
{
    auto it = m_fonts.find(role);
    return it == m_fonts.end() ? FontStyle {} : it->second;
}

// setPixelSize needs a size above zero. The font statement refuses anything else and the default
// is 12, so that holds for unknown roles too.
QFont ArtDescription::QtFont(const QString& role) const
{
    const FontStyle style = Font(role);
    QFont font(style.family);
    font.setPixelSize(style.pixels);
    font.setBold(style.bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The fallback applies only when the name was never given; a measure set to 0 comes back as 0.
int ArtDescription::Measure(const QString& name, int fallback) const
{
    auto it = m_measures.find(name);
    return it == m_measures.end() ? fallback : it->second;
}

} // namespace artwork
