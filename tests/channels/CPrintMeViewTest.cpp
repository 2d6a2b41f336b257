/*
 * Drives CPrintMeView through whole print runs and reads the printed page back, since the view's
 * result is ink on paper rather than a value to compare. A recorded answer takes the place of the
 * print dialog and points the printer at a PDF; pdftotext then gives the words with their boxes,
 * and pdftoppm gives a grey picture for lines, icons and margins. Positions are in hundredths of
 * an inch from the corner of the printable area. A second group of tests prints through a private
 * CUPS server, where the outcome is judged by the queue's jobs, the message boxes and the
 * diagnostic log. Both fixtures need their SetUp to install the dialog answer and the message
 * recorder before a form is printed, and their TearDown to remove them.
 */
#include "channels/CPrintMeView.h"

#include "ChannelFixtures.h"
#include "channels/PrintForm.h"
#include "channels/PrintJobFollower.h"
#include "desktop/PrintDialog.h"
#include "elements/CDibWnd.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/PrintSpooler.h"
#include "platform/Profile.h"
#include "progress/DialogControl.h"
#include "progress/StatusDialog.h"
#include "progress/TextDisplayer.h"
#include "script/NimStringTable.h"
#include "support/PrivateCups.h"
#include "support/TempEnv.h"
#include "support/TestDialogs.h"
#include "support/TestTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

// The resource functions are global, so these are too.
static void RemoveTapeIcons()
{
    Q_CLEANUP_RESOURCE(channels_test_icons);
}

static void RestoreTapeIcons()
{
    Q_INIT_RESOURCE(channels_test_icons);
}

namespace {

using channels::CPrintMeView;
using channeltests::Fields;
using channeltests::HeaderPacket;
using platform::Edition;
using platform::MessageBox;

// The stand-in's printer has a margin of a quarter inch: positions are read back from the
// corner of the printable area.
constexpr qreal kMarginPoints = 18;
// 18 points times 100 over 72 is 25 units, which is also 25 pixels on a page rendered at 100 dots
// per inch.
constexpr double kMargin = kMarginPoints * 100 / 72;
// Positions may differ by two hundredths of an inch, well under the 18 units between printed rows,
// so a word cannot pass for one in the next row.
constexpr double kTolerance = 2;

/// A word of the printed page, in hundredths of an inch from the printable area's corner.
struct Word {
    std::string text;
    double left;
    double top;
    double right;
    double bottom;
};

// The ampersand is replaced last. Done first, it would turn the escaped text "&amp;lt;" into
// "&lt;" and then into "<", though the page said "&lt;". Field tags need this step, because <FNAM>
// arrives as "&lt;FNAM&gt;".
std::string Unescape(QString text)
{
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    return text.toStdString();
}

// Runs pdftotext with -bbox, which writes an HTML file beside the PDF, and picks out its word
// elements. A failed run is reported without stopping the test, and an HTML file that cannot be
// opened gives an empty list, so the checks on single words fail afterwards.
std::vector<Word> ReadWords(const QString& pdf)
{
    const QString html = pdf + ".html";
    const int status = QProcess::execute("pdftotext", { "-bbox", pdf, html });
    EXPECT_EQ(status, 0) << "pdftotext failed on " << pdf.toStdString();
    QFile file(html);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // Groups 1 to 4 are the box in points and group 5 is the word. Stopping the word at the next
    // "<" works because a "<" within it is still escaped at this stage.
    static const QRegularExpression word(R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" )re"
                                         R"re(xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    // Turns points from the paper's corner into units from the printable area's corner: 90 points
    // are 125 units, less the margin of 25 gives 100.
    const auto units = [](const QString& points) { return points.toDouble() * 100 / 72 - kMargin; };
    for (auto match = word.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        words.push_back({ Unescape(m.captured(5)), units(m.captured(1)), units(m.captured(2)),
            units(m.captured(3)), units(m.captured(4)) });
    }
    return words;
}

// The pointers lead into the caller's vector, so it must outlive the result and stay unchanged.
// They keep the order in which pdftotext listed the words.
std::vector<const Word*> FindAll(const std::vector<Word>& words, const std::string& text)
{
    std::vector<const Word*> found;
    for (const Word& word : words) {
        if (word.text == text)
            found.push_back(&word);
    }
    return found;
}

// Gives null when the word is absent and also when it appears more than once, so a field printed
// twice fails a check just as a lost one does.
const Word* Find(const std::vector<Word>& words, const std::string& text)
{
    const std::vector<const Word*> found = FindAll(words, text);
    return found.size() == 1 ? found[0] : nullptr;
}

::testing::AssertionResult At(const Word* word, double left, double top)
{
    // Taking null as a failure lets the result of Find be passed straight in, without a check
    // before each use.
    if (word == nullptr)
        return ::testing::AssertionFailure() << "word not found once";
    if (std::abs(word->left - left) > kTolerance || std::abs(word->top - top) > kTolerance) {
        return ::testing::AssertionFailure()
            << "'" << word->text << "' at (" << word->left << ", " << word->top << "), not ("
            << left << ", " << top << ")";
    }
    return ::testing::AssertionSuccess();
}

// The words of one printed line, joined, with the line's extent.
struct Line {
    std::string text;
    // The extremes start inverted so that the first word sets both. If no word lies on the line
    // they stay as they are, and the text is empty.
    double left = 1e9;
    double right = -1e9;
};

// Collects the words whose top lies within the tolerance of the given height. They are joined in
// pdftotext's order and not sorted by position.
Line LineAt(const std::vector<Word>& words, double top)
{
    Line line;
    for (const Word& word : words) {
        if (std::abs(word.top - top) > kTolerance)
            continue;
        line.text += (line.text.empty() ? "" : " ") + word.text;
        line.left = std::min(line.left, word.left);
        line.right = std::max(line.right, word.right);
    }
    return line;
}

// Counts words split at spaces, to compare with the number of words read from a page. Equal counts
// show that nothing beyond the expected texts was printed.
template <typename Texts> std::size_t WordCount(const Texts& texts)
{
    std::size_t count = 0;
    for (const std::string& text : texts)
        count += QString::fromStdString(text).split(' ', Qt::SkipEmptyParts).size();
    return count;
}

// A braced list cannot deduce the template's parameter, so it needs this overload. The explicit
// template argument is what reaches the template: a plain call would choose this function again
// and never end.
std::size_t WordCount(std::initializer_list<std::string> texts)
{
    return WordCount<std::initializer_list<std::string>>(texts);
}

// A public field per entry, tagged A000, A001, ... and valued "x" unless given.
FieldList ShortFields(int count, const std::vector<std::pair<int, std::string>>& values = {})
{
    FieldList list;
    for (int i = 0; i < count; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "A%03d", i);
        list.SetString(FieldTag(std::string_view(tag)), "x");
    }
    // Sets the chosen entries a second time under the same tag. The tests look for "<A000>" with
    // Find, which wants exactly one match, so they count on the new value replacing the "x" and
    // not adding a field.
    for (const auto& [index, value] : values) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "A%03d", index);
        list.SetString(FieldTag(std::string_view(tag)), value);
    }
    return list;
}

// The page rendered in grey at 100 dots per inch: one pixel per unit.
class Raster {
public:
    explicit Raster(const QString& pdf)
    {
        // With -singlefile pdftoppm renders one page and adds no page number to the name, so the
        // picture is exactly the base name plus ".pgm".
        const QString base = pdf + "-raster";
        EXPECT_EQ(
            QProcess::execute("pdftoppm", { "-r", "100", "-gray", "-singlefile", pdf, base }), 0);
        m_image.load(base + ".pgm");
        EXPECT_FALSE(m_image.isNull());
    }
    /// How many pixels of the rectangle (in units from the printable area) are dark.
    int Dark(int left, int top, int width, int height) const
    {
        int dark = 0;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                // The caller counts from the printable area while the picture starts at the
                // paper's corner, hence the added 25 pixels. Anything darker than middle grey
                // counts as ink, which drops the faint edges of smoothed text and lines.
                if (qGray(m_image.pixel(x + int(kMargin), y + int(kMargin))) < 128)
                    ++dark;
            }
        }
        return dark;
    }

    /// How many pixels are dark in the page's margins, where a printer cannot mark.
    int DarkInMargins() const
    {
        // A line on the area's edge may spill half a pixel over it.
        const int margin = int(kMargin) - 1;
        int dark = 0;
        for (int y = 0; y < m_image.height(); ++y) {
            for (int x = 0; x < m_image.width(); ++x) {
                // On a Letter page, 850 by 1100 pixels, the inside runs from 24 to 825 across and
                // from 24 to 1075 down; dark pixels beyond that are counted.
                const bool inside = x >= margin && x < m_image.width() - margin && y >= margin
                    && y < m_image.height() - margin;
                if (!inside && qGray(m_image.pixel(x, y)) < 128)
                    ++dark;
            }
        }
        return dark;
    }

private:
    QImage m_image;
};

class PrintTest : public ::testing::Test {
protected:
    testsupport::PrintDialogAnswer m_printDialog;

    void SetUp() override
    {
        MessageBox::InstallRecorder();
        MessageBox::ClearShown();
        ClearStringTables();
        m_pdf = QDir(m_env.root()).filePath("page.pdf");
        // Runs when the view asks for a printer, not here. It therefore reads m_paper at that
        // moment, and a test may change the paper between two prints.
        m_printDialog.Set([this](QPrinter& printer) {
            ++m_dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
            printer.setPageLayout(QPageLayout(QPageSize(m_paper), QPageLayout::Portrait,
                QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints),
                QPageLayout::Point));
            return true;
        });
    }
    void TearDown() override
    {
        // The answer captures this fixture, so it is taken out before the fixture is destroyed.
        m_printDialog.Set({});
        MessageBox::RemoveRecorder();
        ClearStringTables();
    }

    // Prints one form and returns its words. A null list is allowed and gives a page without
    // fields. The list is taken back from the view afterwards, so the view is not left pointing at
    // a caller's local. The check for message boxes covers everything recorded since SetUp, not
    // just this print.
    std::vector<Word> Print(CPrintMeView& view, const FieldList* list, bool mailIn)
    {
        view.SetPrintList(list);
        EXPECT_TRUE(view.PrintRegistrationForm(mailIn));
        view.SetPrintList(nullptr);
        EXPECT_TRUE(MessageBox::ShownBoxes().empty());
        return ReadWords(m_pdf);
    }

    // Keeps the page beside the build, to be looked at.
    void Keep(const char* name) const
    {
        QDir().mkpath(BREVANT_PRINT_OUTPUT);
        const QString target = QDir(BREVANT_PRINT_OUTPUT).filePath(name);
        // QFile::copy refuses to overwrite, so the page kept by an earlier run has to go first.
        QFile::remove(target);
        QFile::copy(m_pdf, target);
    }

    testsupport::TempEnv m_env;
    // Each print that uses the fixture's own answer writes to this one path, so a page must be
    // read or kept before the next print replaces it.
    QString m_pdf;
    QPageSize::PageSizeId m_paper = QPageSize::Letter;
    // Counts how often the fixture's own answer was asked for; an answer set by a test does not
    // add to it.
    int m_dialogs = 0;
};

// Fields with tags such as ";MTH", "_CAL" and "rbtc" are left out and take no row. That leaves
// FNAM and A000 to A048, fifty fields: FNAM has the first row, A047 the forty-ninth at 100 + 48 *
// 18 = 964, and A048 opens the next column, 250 units to the right.
TEST_F(PrintTest, FaxFormFillsColumnsOfFortyNineLines)
{
    CPrintMeView view(nullptr, Edition::International);
    FieldList list = Fields(
        { { ";MTH", ";FMR" }, { "_CAL", "5550100" }, { "rbtc", "1" }, { "FNAM", "John" } });
    const FieldList more = ShortFields(49);
    list.Merge(&more);
    const std::vector<Word> words = Print(view, &list, false);
    Keep("fax.pdf");

    const Word* tag = Find(words, "<FNAM>");
    EXPECT_TRUE(At(tag, 100, 100));
    const Word* value = Find(words, "John");
    ASSERT_NE(value, nullptr);
    ASSERT_NE(tag, nullptr);
    // The value shares its tag's row and starts to the right of it, which is what makes the pair
    // readable as one field.
    EXPECT_NEAR(value->top, tag->top, 0.5);
    EXPECT_GT(value->left, tag->right);
    EXPECT_TRUE(At(Find(words, "<A000>"), 100, 118));
    EXPECT_TRUE(At(Find(words, "<A047>"), 100, 100 + 48 * 18));
    // The fiftieth public field starts the second column.
    EXPECT_TRUE(At(Find(words, "<A048>"), 350, 100));
    for (const char* hidden : { "<;MTH>", "<_CAL>", "<rbtc>", ";FMR", "5550100" })
        EXPECT_TRUE(FindAll(words, hidden).empty()) << hidden;
}

// Pins how a long first value moves the fields in the next columns. Sixteen characters still fit
// one row, so A049 opens the second column. With seventeen, A049 slips one row to 118 and the
// third column opens with A097. With forty, A049 stays at 118, but A097 slips to 118 as well.
TEST_F(PrintTest, LongValuesKeepTheirRowInLaterColumns)
{
    struct Case {
        int length;
        double secondColumnTop;
        int thirdColumnFirst;
        double thirdColumnTop;
    };
    const Case cases[] = {
        { 16, 100, 98, 100 },
        { 17, 118, 97, 100 },
        { 40, 118, 97, 118 },
    };
    CPrintMeView view(nullptr, Edition::International);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const FieldList list = ShortFields(150, { { 0, std::string(c.length, 'w') } });
        const std::vector<Word> words = Print(view, &list, false);
        EXPECT_TRUE(At(Find(words, "<A000>"), 100, 100));
        EXPECT_TRUE(At(Find(words, "<A049>"), 350, c.secondColumnTop));
        char third[16];
        std::snprintf(third, sizeof third, "<A%03d>", c.thirdColumnFirst);
        EXPECT_TRUE(At(Find(words, third), 600, c.thirdColumnTop));
    }
}

// The three notices are centred on 420 in both editions, although the first field column starts at
// 100 in one and at 50 in the other.
TEST_F(PrintTest, FaxNoticesAreCentredAboveTheFields)
{
    struct Case {
        Edition edition;
        const char* firstLine;
        double firstColumn;
    };
    const Case cases[] = {
        { Edition::International, "Please fax this form to: +1 425 555 0123.", 100 },
        { Edition::UnitedStates,
            "Please fax this form to 1-800-555-0198 (toll free) or 1-206-555-0177.", 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        if (c.edition == Edition::UnitedStates) {
            // The United States notice takes its numbers from the profile, so they are written
            // before the view is created and printed.
            EXPECT_TRUE(platform::Profile::WriteString(
                "Print/FaxNumberText", "1-800-555-0198 (toll free) or 1-206-555-0177"));
        }
        CPrintMeView view(nullptr, c.edition);
        const FieldList list = Fields({ { "FNAM", "John" } });
        const std::vector<Word> words = Print(view, &list, false);
        const std::string lines[] = {
            c.firstLine,
            "Receiving is automated so please do not alter this in any way.",
            "Do not send a cover sheet or other correspondence to this number.",
        };
        const double tops[] = { 30, 48, 66 };
        for (int i = 0; i < 3; ++i) {
            const Line line = LineAt(words, tops[i]);
            EXPECT_EQ(line.text, lines[i]);
            EXPECT_NEAR((line.left + line.right) / 2, 420, kTolerance);
        }
        EXPECT_TRUE(At(Find(words, "<FNAM>"), c.firstColumn, 100));
        // The two extra words are "<FNAM>" and "John"; an exact total means the page holds nothing
        // but notices and the field.
        EXPECT_EQ(words.size(), WordCount(lines) + 2);
    }
}

TEST_F(PrintTest, EmptyFaxFormHasOnlyTheNoticesAndScriptTextsReplaceThem)
{
    // Only entries 4 and 6 are supplied. They replace the first and third notices, while the
    // second keeps its built-in wording, so each text falls back on its own.
    auto table = std::make_unique<NimStringTable>(
        FieldTag(std::string_view("PRVW")), FieldTag(std::string_view("ENGL")));
    table->Add(4, "Fax to 555-0100.");
    table->Add(6, "Nothing else.");
    // The manager takes ownership of the table and outlives this test; TearDown clears the tables
    // so that later tests see the built-in texts again.
    StringTableMgr::Instance().Append(std::move(table));

    CPrintMeView view(nullptr, Edition::International);
    const std::vector<Word> words = Print(view, nullptr, false);
    EXPECT_EQ(LineAt(words, 30).text, "Fax to 555-0100.");
    EXPECT_EQ(
        LineAt(words, 48).text, "Receiving is automated so please do not alter this in any way.");
    EXPECT_EQ(LineAt(words, 66).text, "Nothing else.");
    EXPECT_EQ(words.size(),
        WordCount({ "Fax to 555-0100.",
            "Receiving is automated so please do not alter this in any way.", "Nothing else." }));
}

// Checks the card's fixed parts twice over: words by their boxes, and fold marks, frames and icons
// by counting dark pixels, since those have no text to find. The table holds the horizontal
// positions, which differ between editions; the heights are the same in both.
TEST_F(PrintTest, MailInCardCarriesItsFurnitureInEitherEdition)
{
    struct Case {
        Edition edition;
        const char* keep;
        double firstColumn;
        double address;
        double postageLeft;
        double fold;
        int topTape;
        int sideTapes[2];
    };
    const Case cases[] = {
        { Edition::International, "card-intl.pdf", 100, 240, 600, 650, 379, { 80, 706 } },
        { Edition::UnitedStates, "card-us.pdf", 50, 300, 650, 700, 409, { 20, 766 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        CPrintMeView view(nullptr, c.edition);
        const FieldList list = Fields({ { "FNAM", "John" }, { "LNAM", "Smith" } });
        const std::vector<Word> words = Print(view, &list, true);
        Keep(c.keep);

        // On the card the fields start at 370, just below the fold mark at 366, and go on in steps
        // of 18.
        EXPECT_TRUE(At(Find(words, "<FNAM>"), c.firstColumn, 370));
        EXPECT_TRUE(At(Find(words, "<LNAM>"), c.firstColumn, 388));
        EXPECT_TRUE(LineAt(words, 30).text.empty()) << "no fax notice on the card";

        // The vendor's return address, a line per line of its text, in the address font.
        const Word* first = Find(words, "Ledgerline");
        EXPECT_TRUE(At(first, c.address, 160));
        const Word* second = Find(words, "PO");
        const Word* third = Find(words, "Springfield");
        ASSERT_TRUE(first && second && third);
        EXPECT_NEAR(second->left, c.address, kTolerance);
        EXPECT_NEAR(third->left, c.address, kTolerance);
        const double lineHeight = second->top - first->top;
        // Twelve points are 16.7 units, with some leeway because the real line height depends on
        // the font. The next check is strict, as the spacing must be even whatever the font.
        EXPECT_NEAR(lineHeight, 12 * 100 / 72.0, 5);
        EXPECT_NEAR(third->top - second->top, lineHeight, 0.5);

        // The postage label, wrapped and centred in its box below the box's top.
        const Word* place = Find(words, "Place");
        ASSERT_NE(place, nullptr);
        // The box is 75 units wide, so its middle is 37.5 from its left edge. The other words need
        // only stay between 2 and 73, inside the frame.
        EXPECT_NEAR((place->left + place->right) / 2, c.postageLeft + 37.5, kTolerance);
        EXPECT_NEAR(place->top, 40, kTolerance);
        for (const char* part : { "Postage", "Here" }) {
            const Word* word = Find(words, part);
            ASSERT_NE(word, nullptr) << part;
            EXPECT_GT(word->left, c.postageLeft + 2 - kTolerance) << part;
            EXPECT_LT(word->right, c.postageLeft + 73 + kTolerance) << part;
        }

        const std::vector<const Word*> folds = FindAll(words, "Fold");
        // Both labels carry the same word, so they are taken in reading order, the upper one
        // first. Each sits 5 units below its fold mark.
        ASSERT_EQ(folds.size(), 2u);
        EXPECT_TRUE(At(folds[0], c.fold, 371));
        EXPECT_TRUE(At(folds[1], c.fold, 737));
        EXPECT_TRUE(FindAll(words, "Tape").empty()) << "the icons stand for the labels";

        const Raster page(m_pdf);
        // A band of three pixel rows is searched so that a mark drawn a pixel higher or lower is
        // still found. A thin line then gives about one dark pixel per column: some 50 on the
        // left, and 150 on the right when the mark starts at 650 and the area ends at 800.
        for (int line : { 366, 732 }) {
            EXPECT_GT(page.Dark(0, line - 1, 50, 3), 40) << "left fold mark at " << line;
            EXPECT_GT(page.Dark(int(c.fold), line - 1, 800 - int(c.fold), 3), 40)
                << "right fold mark at " << line;
            // The searched gap starts 10 units after the left mark and stops 10 before the right
            // one, so the ends of the marks do not count.
            EXPECT_EQ(page.Dark(60, line - 1, int(c.fold) - 70, 3), 0) << "gap at " << line;
        }
        EXPECT_GT(page.Dark(int(c.postageLeft), 19, 76, 3), 60) << "postage box top";
        EXPECT_GT(page.Dark(c.topTape + 4, 48 + 4, 24, 24), 40) << "top tape icon";
        for (int left : c.sideTapes)
            EXPECT_GT(page.Dark(left + 4, 183 + 4, 24, 24), 40) << "side tape icon at " << left;
        // This is the strip where the framed label's upper edge shows when the icons are gone;
        // with the icon drawn it must stay blank.
        EXPECT_EQ(page.Dark(375, 20, 100, 3), 0) << "no tape box with the icon there";
    }
}

TEST_F(PrintTest, MissingTapeIconsGiveFramedLabels)
{
    // The test's icons are a resource of their own, so they can be taken away.
    RemoveTapeIcons();
    CPrintMeView view(nullptr, Edition::International);
    const std::vector<Word> words = Print(view, nullptr, true);
    // The icons come back before the first assertion that can leave the test, so a failure here
    // cannot take them from the tests that follow.
    RestoreTapeIcons();
    Keep("card-fallback.pdf");

    const std::vector<const Word*> tapes = FindAll(words, "Tape");
    ASSERT_EQ(tapes.size(), 3u);
    EXPECT_TRUE(At(tapes[0], 401, 26));
    // Side labels run upwards from their point, inside their frames: the word's box lies to
    // the left of it and above it.
    std::vector<const Word*> sides(tapes.begin() + 1, tapes.end());
    // Sorted from left to right, so that index 0 is compared with the left frame and index 1 with
    // the right one.
    std::sort(sides.begin(), sides.end(), [](auto* a, auto* b) { return a->left < b->left; });
    // The right frame would reach into the margin of the test's paper: it moves left.
    const double shift = 850 - 2 * kMargin - 1 - 810;
    const double sideRights[] = { 42, 808 + shift };
    const double frameLefts[] = { 20, 786 + shift };
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(sides[i]->right, sideRights[i], kTolerance);
        EXPECT_GT(sides[i]->left, frameLefts[i]);
        EXPECT_NEAR(sides[i]->bottom, 183, kTolerance);
        // A box taller than it is wide shows that the word was really turned, not just placed
        // there.
        EXPECT_GT(sides[i]->bottom - sides[i]->top, sides[i]->right - sides[i]->left);
    }

    const Raster page(m_pdf);
    EXPECT_GT(page.Dark(375, 19, 100, 3), 60) << "top tape box";
    EXPECT_GT(page.Dark(19, 158, 3, 75), 40) << "left tape box";
    EXPECT_GT(page.Dark(int(809 + shift), 158, 3, 75), 40) << "right tape box";
    EXPECT_EQ(page.DarkInMargins(), 0);
}

// The card's layout is fixed while the paper is not: A4 is narrower than Letter, so the parts near
// the right edge are the ones at risk.
TEST_F(PrintTest, TheCardMarksNothingOutsideThePrintableArea)
{
    struct Case {
        QPageSize::PageSizeId paper;
        Edition edition;
    };
    const Case cases[] = {
        { QPageSize::A4, Edition::International },
        { QPageSize::A4, Edition::UnitedStates },
        { QPageSize::Letter, Edition::International },
        { QPageSize::Letter, Edition::UnitedStates },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QPageSize::name(c.paper).toStdString() + " "
            + std::to_string(int(c.edition == Edition::UnitedStates)));
        m_paper = c.paper;
        CPrintMeView view(nullptr, c.edition);
        Print(view, nullptr, true);
        const Raster page(m_pdf);
        EXPECT_EQ(page.DarkInMargins(), 0);
        // The right fold marks are still there, up to the printable area's edge.
        const int right = int(QPageSize(c.paper).sizePoints().width() * 100 / 72 - 2 * kMargin);
        for (int line : { 366, 732 })
            EXPECT_GT(page.Dark(right - 30, line - 1, 28, 3), 20) << "fold mark at " << line;
    }
}

TEST_F(PrintTest, DrawingOnTheScreenLeavesTheCardOut)
{
    // Declining the dialog prints nothing but leaves the view set to the mail-in card, so OnDraw
    // can then be called directly with a card to draw.
    m_printDialog.Set([](QPrinter&) { return false; });
    CPrintMeView view(nullptr, Edition::International);
    ASSERT_FALSE(view.PrintRegistrationForm(true));
    ASSERT_TRUE(view.MailIn());

    QImage screen(850, 1100, QImage::Format_RGB32);
    const auto drawn = [&](bool toPrinter) {
        screen.fill(Qt::white);
        QPainter painter(&screen);
        view.OnDraw(painter, toPrinter);
        // Ending the painter here finishes the drawing before the pixels are read.
        painter.end();
        int dark = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x)
                dark += qGray(screen.pixel(x, y)) < 128;
        }
        return dark;
    };
    EXPECT_EQ(drawn(false), 0);
    // The same view and state do mark the page when drawing for a printer, so the blank screen
    // above is a choice and not an empty card.
    EXPECT_GT(drawn(true), 100);
}

// The printer is fully set up before the answer is no, so a file at that path could only come from
// the view printing regardless. A cancelled dialog is told apart from a failure by Cancelled and
// by the lack of a message.
TEST_F(PrintTest, CancelledDialogPrintsNothing)
{
    m_printDialog.Set([this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        return false;
    });
    CPrintMeView view(nullptr, Edition::International);
    const FieldList list = Fields({ { "FNAM", "John" } });
    view.SetPrintList(&list);
    EXPECT_FALSE(view.PrintRegistrationForm(false));
    EXPECT_TRUE(view.Cancelled());
    EXPECT_FALSE(QFile::exists(m_pdf));
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());
}

TEST_F(PrintTest, AJobThatCannotStartIsAFailure)
{
    m_printDialog.Set([this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the PDF cannot be opened. The dialog was accepted, which
        // is why the view must report a failure with a warning and not a cancellation.
        printer.setOutputFileName(QDir(m_env.root()).filePath("missing/page.pdf"));
        return true;
    });
    CPrintMeView view(nullptr, Edition::International);
    EXPECT_FALSE(view.PrintRegistrationForm(true));
    EXPECT_FALSE(view.Cancelled());
    ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(MessageBox::ShownBoxes()[0].text, "Could not start print job.");
    EXPECT_EQ(MessageBox::ShownBoxes()[0].icon, MessageBox::Icon::Warning);
}

// Headers come first and the user's fields are merged over them. FNAM keeps the header's place in
// the second row at 118 but shows the user's "John", LNAM is new and follows at 136, and the
// headers ";MTH" and "rbtc" use no row.
TEST_F(PrintTest, PrintFormPrintsHeadersAndUserFieldsThroughTheView)
{
    const Packet headers = HeaderPacket(
        { { "PROD", "Ledgerline" }, { ";MTH", ";BRR" }, { "FNAM", "(header)" }, { "rbtc", "1" } });
    const FieldList user = Fields({ { "LNAM", "Smith" }, { "FNAM", "John" } });
    // Without a print view nothing is printed, and no dialog asks.
    EXPECT_FALSE(channels::PrintForm(nullptr, &headers, user, false, "Ledgerline Registration"));
    // PrintForm has to refuse before any dialog is shown, which a return value of false alone
    // would not prove.
    EXPECT_EQ(m_dialogs, 0);

    CPrintMeView view(nullptr, Edition::International);
    ASSERT_TRUE(channels::PrintForm(&view, &headers, user, false, "Ledgerline Registration"));
    const std::vector<Word> words = ReadWords(m_pdf);
    EXPECT_TRUE(At(Find(words, "<PROD>"), 100, 100));
    EXPECT_TRUE(At(Find(words, "<FNAM>"), 100, 118));
    const Word* value = Find(words, "John");
    ASSERT_NE(value, nullptr);
    EXPECT_NEAR(value->top, 118, kTolerance);
    EXPECT_TRUE(At(Find(words, "<LNAM>"), 100, 136));
    EXPECT_TRUE(FindAll(words, "(header)").empty());
    EXPECT_TRUE(FindAll(words, ";BRR").empty());
}

TEST_F(PrintTest, JobsAreNamedAfterTheWindowAndThePage)
{
    QString offered;
    m_printDialog.Set([this, &offered](QPrinter& printer) {
        // Read while the dialog is being answered, so the name must already be set by then. The
        // title in the finished PDF is compared separately below.
        offered = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        return true;
    });
    struct Case {
        bool mailIn;
        QString title;
        const char* name;
    };
    const Case cases[] = {
        { false, "Ledgerline Registration", "Ledgerline Registration fax form" },
        { true, "Ledgerline Registration", "Ledgerline Registration mail-in card" },
        { false, "", "channels_tests fax form" },
    };
    // The third case has no window title, and the job is then named after the application. The
    // setting belongs to the whole application, so it is cleared again at the end.
    QGuiApplication::setApplicationDisplayName("channels_tests");
    CPrintMeView view(nullptr, Edition::International);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetWindowTitle(c.title);
        ASSERT_TRUE(view.PrintRegistrationForm(c.mailIn));
        EXPECT_EQ(offered, c.name);
        QProcess info;
        info.start("pdfinfo", { m_pdf });
        ASSERT_TRUE(info.waitForFinished());
        const QRegularExpression title("^Title:\\s+" + QRegularExpression::escape(c.name) + "$",
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(QString::fromUtf8(info.readAll()).contains(title));
    }
    QGuiApplication::setApplicationDisplayName({});
}

// Printing through a real print server of the test's own, to a queue that takes jobs and to
// one that refuses them.
class SpooledPrintTest : public ::testing::Test {
protected:
    testsupport::PrintDialogAnswer m_printDialog;

    void SetUp() override
    {
        // GoogleTest runs TearDown after a skip too, so Stop must cope with a server that was
        // never started.
        if (!testsupport::PrivateCups::Installed())
            GTEST_SKIP() << "cupsd is not installed: no print server to print through";
        std::string why;
        ASSERT_TRUE(m_cups.Start(&why)) << why;
        MessageBox::InstallRecorder();
        MessageBox::ClearShown();
        ClearStringTables();
        m_printDialog.Set([this](QPrinter& printer) {
            printer.setPrinterName(m_queue);
            // QPrinter keeps its previous printer when the name is unknown. Comparing the name
            // afterwards turns that case into a declined dialog, so the form never goes to some
            // other printer.
            return printer.printerName() == m_queue;
        });
    }
    void TearDown() override
    {
        m_cups.Stop();
        m_printDialog.Set({});
        MessageBox::RemoveRecorder();
    }

    // Returns the words without positions; the "-" makes pdftotext write to standard output and
    // not to a file.
    QString Text(const QString& pdf)
    {
        QProcess text;
        text.start("pdftotext", { pdf, "-" });
        EXPECT_TRUE(text.waitForFinished());
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    testsupport::TempEnv m_env;
    testsupport::PrivateCups m_cups;
    // Read when the dialog is answered, so a test sets it before each print and can change queues
    // between two prints of the same view.
    QString m_queue;
};

TEST_F(SpooledPrintTest, AnAcceptedJobPrintsTheFormUnderItsName)
{
    m_queue = testsupport::PrivateCups::kAccepting;
    CPrintMeView view(nullptr, Edition::International);
    view.SetWindowTitle("Ledgerline Registration");
    const FieldList list = Fields({ { "FNAM", "John" }, { "LNAM", "Smith" } });
    view.SetPrintList(&list);
    ASSERT_TRUE(view.PrintRegistrationForm(false));
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());

    // The server handles the job in its own time, so its output may be read only after this wait.
    ASSERT_TRUE(m_cups.WaitForJobs());
    const QString printed = m_cups.OutputFile(testsupport::PrivateCups::kAccepting);
    ASSERT_TRUE(QFile::exists(printed));
    QDir().mkpath(BREVANT_PRINT_OUTPUT);
    QFile::remove(QDir(BREVANT_PRINT_OUTPUT).filePath("spooled-fax.pdf"));
    QFile::copy(printed, QDir(BREVANT_PRINT_OUTPUT).filePath("spooled-fax.pdf"));
    const QString text = Text(printed);
    EXPECT_TRUE(text.contains("Please fax this form to")) << text.toStdString();
    // The gap between tag and value is layout, which pdftotext renders as some amount of white
    // space.
    EXPECT_TRUE(text.contains(QRegularExpression("<FNAM>\\s+John"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("<LNAM>\\s+Smith"))) << text.toStdString();
    EXPECT_EQ(m_cups.JobTitles(testsupport::PrivateCups::kAccepting),
        std::vector<std::string> { "Ledgerline Registration fax form" });
}

TEST_F(SpooledPrintTest, ARefusedJobIsAFailureThatPrintsNothing)
{
    m_queue = testsupport::PrivateCups::kRejecting;
    CPrintMeView view(nullptr, Edition::International);
    view.SetWindowTitle("Ledgerline Registration");
    const FieldList list = Fields({ { "FNAM", "John" } });
    view.SetPrintList(&list);
    TextDisplayer log;
    QPlainTextEdit logged;
    // The log is given a text box as its target so that the lines the view writes can be read
    // back.
    log.SetTargetWindow(&logged);
    view.SetLog(&log);
    EXPECT_FALSE(view.PrintRegistrationForm(true));
    EXPECT_FALSE(view.Cancelled());
    // The print system's reason goes to the diagnostic log.
    EXPECT_TRUE(logged.toPlainText().contains("rejecting")) << logged.toPlainText().toStdString();
    EXPECT_TRUE(logged.toPlainText().contains("not accepting jobs"))
        << logged.toPlainText().toStdString();
    // So does the person: the queue's own words follow the message.
    ASSERT_EQ(MessageBox::ShownBoxes().size(), 1u);
    EXPECT_EQ(MessageBox::ShownBoxes()[0].text,
        "Could not start print job.\n\nthe queue is not accepting jobs: Rejecting jobs");
    EXPECT_EQ(MessageBox::ShownBoxes()[0].icon, MessageBox::Icon::Warning);
    // Waiting first makes the two checks below meaningful: no file and no job title once the
    // server has nothing left to do, not merely not yet.
    ASSERT_TRUE(m_cups.WaitForJobs());
    EXPECT_FALSE(QFile::exists(m_cups.OutputFile(testsupport::PrivateCups::kRejecting)));
    EXPECT_TRUE(m_cups.JobTitles(testsupport::PrivateCups::kRejecting).empty());

    // The refusal is of that job only: the next one, to a queue that takes it, prints.
    MessageBox::ClearShown();
    m_queue = testsupport::PrivateCups::kAccepting;
    EXPECT_TRUE(view.PrintRegistrationForm(true));
    EXPECT_TRUE(MessageBox::ShownBoxes().empty());
    ASSERT_TRUE(m_cups.WaitForJobs());
    EXPECT_TRUE(Text(m_cups.OutputFile(testsupport::PrivateCups::kAccepting)).contains("Postage"));
}

// What the test does while the wizard follows its job on the stalled queue.
enum class Meanwhile { Nothing, PressCancel, CancelElsewhere, LetTimePass };

// Looks for a visible StatusDialog among the top-level windows and returns its control 2 when that
// is a button. Null means no such dialog is showing, which the test also uses to check that it was
// closed.
QAbstractButton* ProgressCancel()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (dynamic_cast<StatusDialog*>(top) != nullptr && top->isVisible()) {
            if (auto* button = qobject_cast<QAbstractButton*>(FindDialogControl(top, 2)))
                return button;
        }
    }
    return nullptr;
}

// Sending a form to a queue is not enough: here the server takes each job, yet none completes, and
// every row must report failure. The rows differ in what the person is told and in the state the
// job is left in.
TEST_F(SpooledPrintTest, OnlyACompletedJobCountsAsPrinted)
{
    using platform::PrintSpooler;
    using testsupport::PrivateCups;
    struct Case {
        const char* queue;
        Meanwhile meanwhile;
        // What the one message says, in part; null for no message.
        const char* told;
        // The job's state after the view has given up on it. A stopped queue keeps it pending and
        // running out of time leaves it processing, while the other rows end with it cancelled.
        PrintSpooler::JobState left;
    };
    const Case cases[] = {
        { PrivateCups::kStopped, Meanwhile::Nothing, PrivateCups::kStoppedMessage,
            PrintSpooler::JobState::Pending },
        // The job stops, and is cancelled so that it cannot print after all.
        { PrivateCups::kBroken, Meanwhile::Nothing, "stopped the job",
            PrintSpooler::JobState::Canceled },
        { PrivateCups::kStalled, Meanwhile::CancelElsewhere, "job-canceled-by-user",
            PrintSpooler::JobState::Canceled },
        { PrivateCups::kStalled, Meanwhile::PressCancel, nullptr,
            PrintSpooler::JobState::Canceled },
        { PrivateCups::kStalled, Meanwhile::LetTimePass, "has not come out",
            PrintSpooler::JobState::Processing },
    };
    CPrintMeView view(nullptr, Edition::International);
    view.SetWindowTitle("Ledgerline Registration");
    const FieldList list = Fields({ { "FNAM", "John" } });
    view.SetPrintList(&list);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.queue) + " " + std::to_string(int(c.meanwhile)));
        testsupport::HeldClock clock;
        m_queue = c.queue;
        MessageBox::ClearShown();
        bool dialogSeen = false;
        // PrintRegistrationForm does not return until it stops following the job, so the test can
        // act only from this callback, which runs when the event loop is idle.
        platform::EventPump::SetIdleCallback([&] {
            QAbstractButton* cancel = ProgressCancel();
            dialogSeen = dialogSeen || cancel != nullptr;
            const std::vector<int> jobs = m_cups.JobIds(c.queue);
            // Acts only on a job that is being processed. Three rows share the stalled queue, so
            // until the new job arrives the last one listed is the cancelled job of the row
            // before, and this check passes it by.
            if (jobs.empty()
                || PrintSpooler::Status(c.queue, jobs.back()).state
                    != PrintSpooler::JobState::Processing)
                return;
            // The person's own way out: the button is clicked once the dialog is up and the job is
            // under way.
            if (c.meanwhile == Meanwhile::PressCancel && cancel != nullptr)
                cancel->click();
            if (c.meanwhile == Meanwhile::CancelElsewhere) {
                EXPECT_TRUE(PrintSpooler::Cancel(c.queue, jobs.back()));
            }
            if (c.meanwhile == Meanwhile::LetTimePass)
                clock.Advance(channels::kPrintFollowMilliseconds / 4);
        });
        EXPECT_FALSE(view.PrintRegistrationForm(false));
        // The callback holds references to this row's locals, so it must be gone before they are.
        platform::EventPump::SetIdleCallback({});

        const auto& shown = MessageBox::ShownBoxes();
        // Whoever pressed the button knows why nothing printed, so no message is due. The row must
        // then prove that the dialog did appear, or the click never took place.
        if (c.told == nullptr) {
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(dialogSeen);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(QString::fromStdString(shown[0].text).contains(c.told, Qt::CaseInsensitive))
                << shown[0].text;
        }
        // Finished jobs are listed too, which lets the cancelled ones be found here; the last is
        // the one this row sent.
        const std::vector<int> jobs = m_cups.JobIds(c.queue);
        ASSERT_FALSE(jobs.empty());
        EXPECT_EQ(PrintSpooler::Status(c.queue, jobs.back()).state, c.left);
        EXPECT_EQ(ProgressCancel(), nullptr) << "the progress dialog is still up";
    }
}

// Needs no printer, so it does without the fixtures. The picture window must be a child of the
// view and carry its control id as a property, at a fixed size, even while the view itself stays
// hidden.
TEST(CPrintMeView, IsAHiddenViewWithItsPictureWindow)
{
    auto first = std::make_unique<CPrintMeView>(nullptr, Edition::International);
    EXPECT_FALSE(first->isVisible());
    CDibWnd* bitmap = first->BitmapWindow();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->parentWidget(), first.get());
    EXPECT_EQ(bitmap->property("controlId").toInt(), CPrintMeView::kBitmapWindowId);
    EXPECT_EQ(bitmap->geometry(), QRect(0, 0, 582, 529));
}

} // namespace
