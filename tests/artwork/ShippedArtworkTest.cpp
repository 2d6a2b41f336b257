/*
 * Checks the resources compiled into one edition's binary against each other and against expected
 * tables: layout scripts, PNG pictures, the labels table and the art descriptions. Script names
 * come from ShippedScripts, Layout turns each into a ScriptLayout, and the tests then look up
 * elements by page and tag or load the pictures the elements name. Both layout.pages and an
 * element's parent are indices into layout.elements. The tests share constants only and can run in
 * any order. Two of them read art descriptions from the source tree, which must therefore be
 * present at run time.
 */
#include "artwork/ArtDescription.h"
#include "artwork/ScriptLayout.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// Built once per edition: the binary carries that edition's resources, as its program does.

namespace {

using artwork::ElementKind;
using artwork::LayoutElement;
using artwork::ScriptLayout;

// The edition name also forms the labels table's resource path and the source directory's name, so
// it must match both. It has to stay above kInternational, because objects in one source file are
// initialised in the order they are defined.
const std::string kEdition = BREVANT_TEST_EDITION;
const bool kInternational = kEdition == "intl";

std::vector<std::string> ShippedScripts()
{
    if (kInternational)
        return { "PAGES", "PAGESEN", "PAGESFR" };
    return { "PAGES" };
}

// A missing script is recorded as a failure, yet a layout read from empty text is still returned,
// because a fatal gtest assertion cannot be used in a function that returns a value. Callers
// therefore assert the number of pages before they index them.
ScriptLayout Layout(const std::string& script)
{
    auto text = platform::Resources::Text(script);
    EXPECT_TRUE(text.has_value()) << script << " is not among the resources";
    return ScriptLayout::Read(text.value_or(std::string_view {}));
}

/// The fields of a PNG's header chunk, read byte by byte.
struct PngHeader {
    // These defaults are what a file too short for a header leaves behind, so such a file fails
    // the signature check instead of being read past its end.
    bool signature = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

// PNG stores its numbers with the highest byte first. The bytes 00 00 02 80 give 2 * 256 + 128 =
// 640.
std::uint32_t Big(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

PngHeader ReadHeader(const QByteArray& bytes)
{
    PngHeader header;
    if (bytes.size() < 33)
        return header;
    // The chunk's type stands at offset 12 because the 8-byte signature and the chunk's 4-byte
    // length come before it. Its data starts at 16 with the width, the height, the bit depth and
    // the colour type.
    header.signature
        = bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)) && bytes.mid(12, 4) == "IHDR";
    header.width = Big(bytes, 16);
    header.height = Big(bytes, 20);
    header.bitDepth = static_cast<std::uint8_t>(bytes[24]);
    header.colourType = static_cast<std::uint8_t>(bytes[25]);
    return header;
}

// The size is the one wanted at ratio 1; the test of the larger drawings multiplies it.
struct Bitmap {
    std::string name;
    QSize size;
};

/// Every bitmap the script names, with the size its element needs.
std::vector<Bitmap> BitmapsOf(const ScriptLayout& layout)
{
    // A name is listed as often as the script uses it, so callers that want each picture once drop
    // the repeats themselves.
    std::vector<Bitmap> out;
    for (const LayoutElement& e : layout.elements) {
        if (e.kind == ElementKind::Graphic)
            out.push_back({ e.word, QSize(640, 460) });
        if (e.kind == ElementKind::HoverButton || e.kind == ElementKind::ToggleButton) {
            const QSize size = e.kind == ElementKind::HoverButton ? QSize(66, 46) : QSize(11, 11);
            // A button's word is only a stem: CONT stands for the two pictures CONTU and CONTD,
            // both of the same size.
            out.push_back({ e.word + 'U', size });
            out.push_back({ e.word + 'D', size });
        }
    }
    return out;
}

// A missing or undecodable picture gives a null image of size 0 by 0, so a caller's size
// comparison fails cleanly.
QImage Picture(const std::string& name)
{
    auto bytes = platform::Resources::Bitmap(name);
    return bytes ? QImage::fromData(*bytes) : QImage();
}

/// The share of pixels whose colour differs noticeably between two images of one size.
double ShareChanged(const QImage& a, const QImage& b)
{
    // Both images must have the same size and at least one pixel: the second is read at the first
    // one's coordinates, and an area of zero would make the result NaN.
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // The three channel differences are added up. A pixel off by 16 in each channel
            // reaches 48 and still counts as equal; one more step in any channel makes it changed.
            const int distance = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green())
                + std::abs(p.blue() - q.blue());
            changed += distance > 48 ? 1 : 0;
        }
    }
    return double(changed) / (a.width() * a.height());
}

TEST(ShippedArtwork, EveryBitmapAScriptNamesIsATwentyFourBitPngOfItsSize)
{
    // The scripts repeat names, so each picture is checked only the first time it turns up. The
    // size expected is then the one of that first use.
    std::set<std::string> checked;
    for (const std::string& script : ShippedScripts()) {
        const ScriptLayout layout = Layout(script);
        for (const Bitmap& bitmap : BitmapsOf(layout)) {
            if (!checked.insert(bitmap.name).second)
                continue;
            SCOPED_TRACE(script + ": " + bitmap.name);
            auto bytes = platform::Resources::Bitmap(bitmap.name);
            // This has to be fatal, since the optional is dereferenced on the next line.
            ASSERT_TRUE(bytes.has_value());
            const PngHeader h = ReadHeader(*bytes);
            EXPECT_TRUE(h.signature);
            // Eight bits of red, green and blue: 24 bits per pixel, no palette.
            EXPECT_EQ(h.bitDepth, 8);
            EXPECT_EQ(h.colourType, 2);
            EXPECT_EQ(QSize(int(h.width), int(h.height)), bitmap.size);
            // The header alone can be right while the pixel data is damaged. A picture Qt cannot
            // decode comes back null and fails here.
            EXPECT_EQ(Picture(bitmap.name).size(), bitmap.size);
        }
    }
    // Six pictures per script, five hover pairs and five toggle pairs in English.
    EXPECT_GE(checked.size(), 6u + 10u + 10u);
}

TEST(ShippedArtwork, EveryBitmapIsAlsoDrawnAtOneAndAHalfAndTwiceItsPixels)
{
    std::set<std::string> checked;
    for (const std::string& script : ShippedScripts()) {
        // BitmapsOf copies the names and sizes out, so the temporary layout may be gone while the
        // loop runs.
        for (const Bitmap& bitmap : BitmapsOf(Layout(script))) {
            if (!checked.insert(bitmap.name).second)
                continue;
            for (const auto& [suffix, ratio] : { std::pair { "@1.5x", 1.5 }, { "@2x", 2.0 } }) {
                SCOPED_TRACE(bitmap.name + suffix);
                auto bytes = platform::Resources::Bitmap(bitmap.name + suffix);
                ASSERT_TRUE(bytes.has_value());
                // Kept as PNG: the build compiles them in as they are.
                EXPECT_TRUE(bytes->startsWith("\x89PNG"));
                // With the format named, Qt does not go looking for another decoder that might
                // accept the bytes.
                const QImage image = QImage::fromData(*bytes, "PNG");
                // A 66 by 46 button must be 99 by 69 at one and a half. An 11 by 11 toggle comes
                // to 16.5, which qRound takes up to 17, so a picture drawn at 16 fails.
                EXPECT_EQ(image.size(),
                    QSize(
                        qRound(bitmap.size.width() * ratio), qRound(bitmap.size.height() * ratio)));
                // Drawn again from the same description: scaled down, a page is the picture
                // at ratio 1 (a button or toggle is too small to compare once resampled).
                if (bitmap.size.width() >= 640) {
                    // Both sides are brought to RGB32, so only colour is compared. Of the 294,400
                    // pixels of a page, fewer than 23,552 may differ under the limit of 0.08.
                    const QImage down
                        = image.scaled(bitmap.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
                    const QImage plain = Picture(bitmap.name).convertToFormat(QImage::Format_RGB32);
                    // Small text resamples loosely, so a text-heavy page differs more.
                    EXPECT_LT(ShareChanged(down, plain), 0.08);
                }
            }
        }
    }
    // The same floor of 26 names as in the test above. Without it, scripts that yielded no bitmaps
    // would let the loops pass with nothing checked.
    EXPECT_GE(checked.size(), 6u + 10u + 10u);
}

TEST(ShippedArtwork, TheLabelsTableSaysWhatThePicturesSay)
{
    QFile table(QStringLiteral(":/ACCESS/") + QString::fromStdString(kEdition));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // The table is cut into rows, so each contains() on the list below must match a whole row,
    // tabs included.
    const QStringList lines = QString::fromUtf8(table.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("label\tWELC\trbtp\t0\t-1\tMyself, at home"));
    EXPECT_TRUE(lines.contains("title\tMKTG\tA few more questions"));
    // A name said but not drawn, and the rows a label of the dialer names.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
        [](const QString& l) { return l.startsWith("label\t") && l.contains("\tMNTH\t"); }));
    if (kEdition == "intl") {
        EXPECT_TRUE(lines.contains("label\tINTLREGPAGE\t_CAL\t24\t22\tCity"));
        EXPECT_TRUE(lines.contains(QString::fromUtf8("label\tINTLPERSFR\tFNAM\t0\t-1\tPrénom")));
    }
    QFile common(QStringLiteral(":/ACCESS/common"));
    ASSERT_TRUE(common.open(QIODevice::ReadOnly));
    // This table is kept as one string, so contains() finds fragments. The line end in the
    // button's row makes sure that nothing follows the caption, while the colour's value is left
    // open.
    const QString buttons = QString::fromUtf8(common.readAll());
    EXPECT_TRUE(buttons.contains("button\tCONT\tContinue\n"));
    EXPECT_TRUE(buttons.contains("colour\tfocus\t#"));
}

TEST(ShippedArtwork, PressedImagesStandOutFromTheNormalOnes)
{
    std::set<std::string> pairs;
    for (const std::string& script : ShippedScripts()) {
        // The loop's reference to a data member keeps the whole temporary layout alive. If
        // elements became a function returning a reference, the layout would need a variable of
        // its own.
        for (const LayoutElement& e : Layout(script).elements) {
            if (e.kind == ElementKind::HoverButton || e.kind == ElementKind::ToggleButton)
                pairs.insert(e.word);
        }
    }
    ASSERT_FALSE(pairs.empty());
    for (const std::string& pair : pairs) {
        SCOPED_TRACE(pair);
        const QImage normal = Picture(pair + 'U');
        const QImage pressed = Picture(pair + 'D');
        // These two checks are fatal because ShareChanged needs images that are not empty and that
        // match in size.
        ASSERT_FALSE(normal.isNull());
        ASSERT_EQ(normal.size(), pressed.size());
        // For a toggle of 121 pixels this means at least 25 changed pixels, and for a hover button
        // of 3,036 at least 608.
        EXPECT_GT(ShareChanged(normal, pressed), 0.2);
    }
}

// What one page must be: its tag, its kind and the commands of its hover buttons in the order they
// stand on the page.
struct PageCase {
    const char* tag;
    PageKind kind;
    std::vector<int> hoverCommands;
};

// The order is that of layout.pages, and later tests rely on it by number: 1 and 2 are the detail
// pages -PER and -CMP, 3 is the survey page -MKT and 4 is -REG. Moving an entry means changing
// those indices too.
const PageCase kPages[] = {
    { "-WEL", PageKind::Page, { 811, 812, 2011 } },
    { "-PER", PageKind::Page, { 811, 2000, 2005 } },
    { "-CMP", PageKind::Page, { 811, 2004, 2001 } },
    { "-MKT", PageKind::Page, { 811, 2011, 2001 } },
    { "-REG", PageKind::ModemPage, { 811, 2000, 810 } },
    { "-RGI", PageKind::ModemPage, { 811, 2000, 810 } },
    { "-BYB", PageKind::Page, { 2999 } },
};

// Keeps the order in which OnPage lists the elements, which is what allows the hover commands to
// be compared as a sequence.
std::vector<const LayoutElement*> OfKind(const ScriptLayout& layout, int page, ElementKind kind)
{
    std::vector<const LayoutElement*> out;
    for (const LayoutElement* e : layout.OnPage(page)) {
        if (e->kind == kind)
            out.push_back(e);
    }
    return out;
}

// The success page shows one picture per way the registration left. Each says what happened:
// only the modem's and the mail system's say the copy is registered, and a saved e-mail file
// or a printed form says it must still be sent.
TEST(ShippedArtwork, EachThankYouPictureSaysHowTheRegistrationLeft)
{
    struct Success {
        const char* description;
        const char* picture;
        const char* guideSays;
        const char* textSays; // null: nothing asked of the texts
        bool registered;
    };
    // Each fragment is looked for inside a longer text, with upper and lower case told apart.
    std::vector<Success> pages = {
        { "english.art", "THANK", "modem", nullptr, true },
        { "english.art", "THANKNET", "over the internet", nullptr, true },
        { "english.art", "THANKML", "e-mail", nullptr, true },
        { "english.art", "THANKFL", "send the file", "has not been sent yet", false },
        { "english.art", "THANKPR", "Printed", "fax", false },
    };
    if (kInternational) {
        pages.push_back({ "french.art", "THANKFR", "modem", nullptr, true });
        pages.push_back({ "french.art", "THANKNETFR", "par internet", nullptr, true });
        pages.push_back({ "french.art", "THANKMLFR", "e-mail", nullptr, true });
        pages.push_back(
            { "french.art", "THANKFLFR", "envoyez le fichier", "pas encore envoy", false });
        pages.push_back({ "french.art", "THANKPRFR", "Imprim", "lécopiez", false });
    }
    for (const Success& page : pages) {
        SCOPED_TRACE(page.picture);
        artwork::ArtDescription description;
        const QString path = QStringLiteral(BREVANT_SOURCE_DIR "/resources/%1/sources/%2")
                                 .arg(QString::fromStdString(kEdition), page.description);
        ASSERT_TRUE(description.Load(path)) << description.Errors().join('\n').toStdString();
        const auto& pictures = description.Pictures();
        const auto found = std::find_if(pictures.begin(), pictures.end(),
            [&](const artwork::PictureEntry& p) { return p.name == page.picture; });
        // Fatal, because the iterator is dereferenced right after it.
        ASSERT_NE(found, pictures.end());
        const QString guide = found->guide;
        EXPECT_TRUE(guide.contains(QString::fromUtf8(page.guideSays))) << guide.toStdString();
        // Both languages' wording is tried on each guide, and the result must equal the flag. A
        // saved file's picture that claims registration fails just as a modem picture that does
        // not mention it.
        const bool saysRegistered
            = guide.contains("is now registered") || guide.contains("est enregistr");
        EXPECT_EQ(saysRegistered, page.registered) << guide.toStdString();
        // The line end between entries means a fragment must lie within one entry; a phrase split
        // over two is not found.
        QString texts;
        for (const artwork::TextEntry& text : found->texts)
            texts += text.text + '\n';
        if (page.textSays) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(page.textSays))) << texts.toStdString();
        }
    }
}

TEST(ShippedScripts, RunToTheirEndAndMakeTheSevenPages)
{
    for (const std::string& script : ShippedScripts()) {
        SCOPED_TRACE(script);
        const ScriptLayout layout = Layout(script);
        EXPECT_TRUE(layout.readToEnd);
        EXPECT_FALSE(layout.failed);
        EXPECT_EQ(layout.windowCount, 1);
        // The same command stands first among the hover buttons of six of the seven pages in
        // kPages; only -BYB lacks it.
        EXPECT_EQ(layout.cancelCommand, 811);
        EXPECT_FALSE(layout.mailOption);
        EXPECT_TRUE(layout.userFields.empty()); // "_CAL _" sets nothing
        for (const char* header : { "MFGR VRMT", "PROD LDGL", "mFNM Verimont Software",
                 "PRNM Ledgerline 5.5", "VERS 0550" }) {
            // The headers may stand anywhere and others may be present, whereas the rules below
            // must match exactly, in number and order.
            EXPECT_NE(std::find(layout.headers.begin(), layout.headers.end(), header),
                layout.headers.end())
                << header;
        }
        EXPECT_EQ(layout.rules,
            (std::vector<std::string> { "-WEL NXTC rbtc 2 1", "-MKT NXTC rbtc 2 1" }));
        EXPECT_FALSE(layout.tollFree.empty());
        EXPECT_FALSE(layout.direct.empty());

        // The loop indexes layout.pages by the table's length, so a shorter list has to end the
        // test here.
        ASSERT_EQ(layout.pages.size(), std::size(kPages));
        for (std::size_t i = 0; i < std::size(kPages); ++i) {
            const int page = layout.pages[i];
            const LayoutElement& p = layout.elements[std::size_t(page)];
            SCOPED_TRACE(p.tag);
            EXPECT_EQ(p.tag, kPages[i].tag);
            EXPECT_EQ(p.pageKind, kPages[i].kind);
            EXPECT_EQ(p.rect, QRect(0, 0, 640, 460));
            // The picture first, so every control is drawn over it.
            const auto onPage = layout.OnPage(page);
            // Calling front() on an empty list is undefined, hence the fatal check.
            ASSERT_FALSE(onPage.empty());
            EXPECT_EQ(onPage.front()->kind, ElementKind::Graphic);
            EXPECT_EQ(onPage.front()->rect.topLeft(), QPoint(0, 0));

            std::vector<int> commands;
            for (const LayoutElement* hover : OfKind(layout, page, ElementKind::HoverButton)) {
                commands.push_back(hover->command);
                EXPECT_EQ(hover->rect.size(), QSize(66, 46)) << hover->tag;
                // The whole button must lie on the page, so at 66 by 46 its left edge can be at
                // most 574 and its top at most 414.
                EXPECT_TRUE(QRect(0, 0, 640, 460).contains(hover->rect)) << hover->tag;
            }
            EXPECT_EQ(commands, kPages[i].hoverCommands);
            for (const LayoutElement* toggle : OfKind(layout, page, ElementKind::ToggleButton))
                EXPECT_EQ(toggle->rect.size(), QSize(11, 11)) << toggle->tag;
        }
    }
}

TEST(ShippedScripts, DetailPagesCarryEveryFieldWithItsConstraint)
{
    // The order matters: the first edit checked on a page is the one expected to start a group.
    const std::vector<std::string> edits
        = { "FNAM", "LNAM", "ADD1", "ADD2", "CITY", "STAT", "ZIPC", "PHON", "FAXX", "EMAL" };
    for (const std::string& script : ShippedScripts()) {
        const ScriptLayout layout = Layout(script);
        ASSERT_EQ(layout.pages.size(), std::size(kPages));
        for (int index : { 1, 2 }) {
            const int page = layout.pages[std::size_t(index)];
            SCOPED_TRACE(script + " " + kPages[index].tag);
            std::vector<std::string> fields = edits;
            // The company page puts COMP in front, so COMP starts the group there and FNAM does
            // not. On the personal page FNAM does.
            if (index == 2)
                fields.insert(fields.begin(), "COMP");
            bool first = true;
            for (const std::string& tag : fields) {
                const LayoutElement* e = layout.FindOnPage(page, tag);
                ASSERT_NE(e, nullptr) << tag;
                EXPECT_EQ(e->constraint, tag);
                // Outside the international edition the state is chosen from a list, so the checks
                // meant for edits are skipped for it.
                if (tag == "STAT" && !kInternational) {
                    EXPECT_EQ(e->kind, ElementKind::Popup);
                    EXPECT_EQ(e->word, "State");
                    continue;
                }
                EXPECT_EQ(e->kind, ElementKind::Edit) << tag;
                EXPECT_EQ(e->flags, 0x2000u) << tag;
                EXPECT_EQ(e->groupStart, first) << tag;
                first = false;
            }
            const LayoutElement* company = layout.FindOnPage(page, "COMP");
            ASSERT_NE(company, nullptr);
            // The personal page has no company field to type in but still carries the tag as a
            // data holder, so a lookup of COMP succeeds on both pages.
            EXPECT_EQ(company->kind, index == 1 ? ElementKind::DataHolder : ElementKind::Edit);
            for (const char* tag : { "CTRY", "DAYS", "MNTH", "YEAR" }) {
                const LayoutElement* e = layout.FindOnPage(page, tag);
                ASSERT_NE(e, nullptr) << tag;
                EXPECT_EQ(e->kind, ElementKind::Popup) << tag;
                EXPECT_EQ(e->flags, 0x8000u) << tag;
                EXPECT_EQ(e->constraint, tag);
                EXPECT_TRUE(layout.IsRequired(*e)) << tag;
            }
            const LayoutElement* salutation = layout.FindOnPage(page, "SALU");
            ASSERT_NE(salutation, nullptr);
            EXPECT_EQ(salutation->kind, ElementKind::Group);
            int members = 0;
            for (const LayoutElement* toggle : OfKind(layout, page, ElementKind::ToggleButton)) {
                // The page may hold other toggles as well; the parent's tag picks out those of the
                // salutation group.
                if (layout.elements[std::size_t(toggle->parent)].tag == "SALU") {
                    ++members;
                    EXPECT_EQ(toggle->tag[0], '-') << "members are recorded only as SALU";
                }
            }
            EXPECT_EQ(members, 4);
        }
        // Purchases of this year can be entered.
        const LayoutElement* year = layout.FindOnPage(layout.pages[1], "YEAR");
        ASSERT_NE(year, nullptr);
        // Lists are keyed by the popup's word, not its tag. The count comes first because at()
        // throws for a missing key.
        ASSERT_TRUE(layout.lists.count(year->word));
        const auto& years = layout.lists.at(year->word);
        EXPECT_NE(std::find(years.begin(), years.end(), "2026"), years.end()) << script;
    }
}

TEST(ShippedScripts, SurveyPageKeepsTheChoiceForItsRuleAndRefillsItsToggles)
{
    for (const std::string& script : ShippedScripts()) {
        SCOPED_TRACE(script);
        const ScriptLayout layout = Layout(script);
        ASSERT_EQ(layout.pages.size(), std::size(kPages));
        const int page = layout.pages[3];
        for (const char* tag : { "OCCU", "INDU", "INCM", "POPR", "HPUR" }) {
            const LayoutElement* e = layout.FindOnPage(page, tag);
            ASSERT_NE(e, nullptr) << tag;
            EXPECT_EQ(e->kind, ElementKind::Popup) << tag;
            EXPECT_EQ(e->flags, 512u) << tag;
        }
        for (const char* tag :
            { "INF1", "INF2", "INF3", "INF4", "INF5", "INF6", "INF7", "INF8", "NOFY", "SURV" }) {
            const LayoutElement* e = layout.FindOnPage(page, tag);
            ASSERT_NE(e, nullptr) << tag;
            EXPECT_EQ(e->kind, ElementKind::ToggleButton) << tag;
            // A toggle records its caption and is switched on again only by a text that
            // begins with 1 or T, so any other caption would be lost on the way back.
            ASSERT_FALSE(e->text.empty()) << tag;
            // Leading spaces are passed over, so a caption of two spaces and "True" is judged by
            // its T. A caption of spaces alone gives npos and stops the test before it is used as
            // an index.
            const std::size_t first = e->text.find_first_not_of(' ');
            ASSERT_NE(first, std::string::npos) << tag;
            EXPECT_TRUE(e->text[first] == '1' || e->text[first] == 'T') << tag;
        }
        // The hidden copy of the welcome page's choice that the rule reads.
        const LayoutElement* choice = layout.FindOnPage(page, "FNDS");
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->flags, 257u);
        // The group lies wholly outside the page's 640 by 460 area, yet is still found by its tag.
        EXPECT_FALSE(choice->rect.intersects(QRect(0, 0, 640, 460)));
        const LayoutElement* company = layout.FindOnPage(page, "rbtc");
        ASSERT_NE(company, nullptr);
        // This is the rbtc that the rule "-MKT NXTC rbtc 2 1" names, so the button has to exist on
        // this page too and belong to the hidden group.
        EXPECT_EQ(layout.elements[std::size_t(company->parent)].tag, "FNDS");
        EXPECT_FALSE(company->rect.intersects(QRect(0, 0, 640, 460)));
    }
}

TEST(ShippedScripts, RegistrationPageOffersTheMethodsAndTheDialControls)
{
    for (const std::string& script : ShippedScripts()) {
        SCOPED_TRACE(script);
        const ScriptLayout layout = Layout(script);
        ASSERT_EQ(layout.pages.size(), std::size(kPages));
        const int page = layout.pages[4];
        const LayoutElement* method = layout.FindOnPage(page, ";MTH");
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->kind, ElementKind::Group);
        EXPECT_EQ(method->flags, 257u);
        std::vector<std::string> captions;
        for (const char* tag : { ";MDR", ";EMR", ";FBR", ";BRR" }) {
            const LayoutElement* e = layout.FindOnPage(page, tag);
            ASSERT_NE(e, nullptr) << tag;
            EXPECT_EQ(layout.elements[std::size_t(e->parent)].tag, ";MTH") << tag;
            // Only leading spaces are dropped before the comparison.
            captions.push_back(e->text.substr(e->text.find_first_not_of(' ')));
        }
        // Tags and captions are not interchangeable: the toggle tagged ;FBR has the caption ;FMR.
        EXPECT_EQ(captions, (std::vector<std::string> { ";MDR", ";EMR", ";FMR", ";BRR" }));

        const LayoutElement* number = layout.FindOnPage(page, "_CAL");
        ASSERT_NE(number, nullptr);
        // The international edition has a dialer element under the same tag, and the location,
        // prefix and label checks apply only to the other edition.
        if (kInternational) {
            EXPECT_EQ(number->kind, ElementKind::CountryDialer);
        } else {
            EXPECT_EQ(number->kind, ElementKind::Edit);
            const LayoutElement* location = layout.FindOnPage(page, "LOCA");
            ASSERT_NE(location, nullptr);
            EXPECT_EQ(location->kind, ElementKind::Popup);
            // The modem page dials the toll-free number while the choice is at index 0.
            ASSERT_TRUE(layout.lists.count(location->word));
            EXPECT_EQ(layout.lists.at(location->word).front(), "Calling from the United States");
            const LayoutElement* prefix = layout.FindOnPage(page, "dlpr");
            ASSERT_NE(prefix, nullptr);
            EXPECT_EQ(prefix->kind, ElementKind::Edit);
            // The label that is hidden together with the number.
            const LayoutElement* label = layout.FindOnPage(page, "-CLT");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->kind, ElementKind::Caption);
        }
    }
}

// Only the international edition speaks more than one language.
#ifdef BREVANT_TEST_LANGUAGES
TEST(ShippedScripts, LanguageSelectorNamesAScriptForEveryChoice)
{
    // This equality is what lets the description test at the end leave out PAGESEN.
    const auto english = platform::Resources::Text("PAGES");
    const auto again = platform::Resources::Text("PAGESEN");
    ASSERT_TRUE(english && again);
    EXPECT_EQ(*english, *again);

    for (const std::string& script : ShippedScripts()) {
        SCOPED_TRACE(script);
        const ScriptLayout layout = Layout(script);
        ASSERT_FALSE(layout.pages.empty());
        const LayoutElement* selector = layout.FindOnPage(layout.pages[0], "-Lng");
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->kind, ElementKind::Popup);
        EXPECT_NE(selector->command, 0) << "a popup without a command is disabled";
        ASSERT_TRUE(layout.lists.count(selector->word));
        std::vector<std::string> suffixes;
        for (const std::string& item : layout.lists.at(selector->word)) {
            // The language code is whatever follows the last space of an item. An item ending in "
            // FR" gives FR, and the script PAGESFR must then exist.
            const std::size_t space = item.rfind(' ');
            ASSERT_NE(space, std::string::npos) << item;
            suffixes.push_back(item.substr(space + 1));
            EXPECT_TRUE(platform::Resources::Text("PAGES" + suffixes.back())) << item;
        }
        EXPECT_EQ(suffixes, (std::vector<std::string> { "EN", "FR" }));
        // The selector shows the language of the script it stands in.
        const std::string shown = selector->text.substr(selector->text.rfind(' ') + 1);
        // PAGES carries no code in its name but holds the English pages, so both it and PAGESEN
        // must show EN.
        EXPECT_EQ(shown, script == "PAGESFR" ? "FR" : "EN");
    }
}

TEST(ShippedScripts, FrenchPagesHaveTheEnglishPagesTagsAndPlaces)
{
    const ScriptLayout english = Layout("PAGES");
    const ScriptLayout french = Layout("PAGESFR");
    // Elements are paired by position below, so the counts must agree first. Captions are left
    // uncompared, as they are translated.
    ASSERT_EQ(english.elements.size(), french.elements.size());
    for (std::size_t i = 0; i < english.elements.size(); ++i) {
        const LayoutElement& e = english.elements[i];
        const LayoutElement& f = french.elements[i];
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(f.kind, e.kind);
        EXPECT_EQ(f.tag, e.tag);
        EXPECT_EQ(f.rect, e.rect);
        EXPECT_EQ(f.flags, e.flags);
        EXPECT_EQ(f.command, e.command);
        EXPECT_EQ(f.constraint, e.constraint);
        // A page picture has its text drawn in and needs a French one of its own: WELC becomes
        // WELCFR. A hover button may share the English picture.
        if (e.kind == ElementKind::Graphic) {
            EXPECT_EQ(f.word, e.word + "FR");
        }
        if (e.kind == ElementKind::HoverButton) {
            EXPECT_TRUE(f.word == e.word || f.word == e.word + "FR") << f.word;
        }
    }
}
#endif

TEST(ShippedArtwork, EveryDescribedLabelHasItsControlAndEveryPictureADescription)
{
    const QDir sources(QStringLiteral(BREVANT_SOURCE_DIR "/resources/%1/sources")
                           .arg(QString::fromStdString(kEdition)));
    const QStringList files = sources.entryList({ "*.art" }, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    // Filled from every description file in the first half, then used in the second to check the
    // other direction, from the scripts back to the descriptions.
    std::set<std::string> described;
    std::set<std::string> scripts;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        artwork::ArtDescription description;
        ASSERT_TRUE(description.Load(sources.filePath(file)))
            << description.Errors().join('\n').toStdString();
        ASSERT_TRUE(description.ScriptPath().startsWith("TEXT/"));
        // The prefix "TEXT/" is five characters long, so "TEXT/PAGESFR" leaves PAGESFR, the name
        // Layout expects.
        const std::string script = description.ScriptPath().mid(5).toStdString();
        scripts.insert(script);
        const ScriptLayout layout = Layout(script);
        for (const artwork::PictureEntry& picture : description.Pictures()) {
            described.insert(picture.name);
            const int page = layout.PageShowing(picture.name);
            // A negative page means that no page of the script shows the picture, and the lookups
            // below need a real one.
            ASSERT_GE(page, 0) << picture.name;
            for (const artwork::LabelEntry& label : picture.labels) {
                const LayoutElement* control = layout.FindOnPage(page, label.tag);
                ASSERT_NE(control, nullptr) << picture.name << " " << label.tag;
                EXPECT_NE(control->kind, ElementKind::Page) << label.tag;
                // Touching the page is enough here, but a control placed wholly outside it, like
                // the survey page's hidden group, may not carry a label.
                EXPECT_TRUE(control->rect.intersects(QRect(0, 0, 640, 460))) << label.tag;
            }
        }
    }
    // PAGESEN is the same script as PAGES.
    for (const std::string& script : ShippedScripts()) {
        if (script == "PAGESEN")
            continue;
        EXPECT_TRUE(scripts.count(script)) << script << " has no description";
        for (const LayoutElement& e : Layout(script).elements) {
            // Only page pictures need a description of their own; button and toggle words are not
            // looked up.
            if (e.kind == ElementKind::Graphic) {
                EXPECT_TRUE(described.count(e.word)) << e.word;
            }
        }
    }
}

} // namespace
