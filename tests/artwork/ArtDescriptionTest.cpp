/*
 * Checks the parser of the picture descriptions from both sides. One test loads a description with
 * an include from disk and reads every kind of entry back through the accessors; the other feeds
 * short faulty texts to Parse() and compares the first error's place and wording. Indentation
 * carries meaning in this format: indented lines belong to the picture above them, and an
 * unindented statement ends it.
 */
#include "artwork/ArtDescription.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using artwork::ArtDescription;
using artwork::LabelSide;

// The file is flushed and closed when it goes out of scope, so a Load() that follows sees the
// whole text.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(ArtDescription, ReadsStyleFromIncludesAndPicturesWithTheirTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath("look.inc"),
        "# shared\n"
        "colour paper #F6F8FA\n"
        "font label 12 bold DejaVu Sans\n"
        "measure band 72\n");
    // The include names a bare file, so it must be looked for beside pages.art. Spaces and a tab
    // both serve as indentation.
    WriteFile(dir.filePath("pages.art"),
        "include look.inc\n"
        "script TEXT/PAGES\n"
        "brand \"Verimont Software\" \"Ledgerline 5.5\"\n"
        "mark \" *\"\n"
        "\n"
        "picture WELC\n"
        "    title \"Bienvenue à bord\"\n"
        "    step 2 5\n"
        "    label FNAM left \"First name\"\n"
        "    label _CAL left band 24 22 \"City\"\n"
        "\ttext body 24 94 592 48 \"Some words\"\n"
        "button CONT \"Continue\"\n"
        "toggle YEL square amber\n");
    ArtDescription d;
    ASSERT_TRUE(d.Load(dir.filePath("pages.art"))) << d.Errors().join('\n').toStdString();
    EXPECT_EQ(d.ScriptPath(), "TEXT/PAGES");
    EXPECT_EQ(d.Colour("paper"), QColor(0xF6, 0xF8, 0xFA));
    EXPECT_EQ(d.Font("label").family, "DejaVu Sans");
    EXPECT_EQ(d.Font("label").pixels, 12);
    EXPECT_TRUE(d.Font("label").bold);
    EXPECT_EQ(d.QtFont("label").pixelSize(), 12);
    EXPECT_EQ(d.Measure("band", 0), 72);
    // "bar" is not described, so the caller's fallback comes back; "band" is, so its 72 wins over
    // the fallback 0.
    EXPECT_EQ(d.Measure("bar", 64), 64);
    EXPECT_EQ(d.Vendor(), "Verimont Software");
    // The quotes keep the leading space, which sets the mark apart from the label's text.
    EXPECT_EQ(d.RequiredMark(), " *");

    ASSERT_EQ(d.Pictures().size(), 1u);
    const artwork::PictureEntry& welcome = d.Pictures()[0];
    EXPECT_EQ(welcome.name, "WELC");
    EXPECT_EQ(welcome.title, QString::fromUtf8("Bienvenue à bord"));
    EXPECT_EQ(welcome.step, 2);
    EXPECT_EQ(welcome.steps, 5);
    ASSERT_EQ(welcome.labels.size(), 2u);
    EXPECT_EQ(welcome.labels[0].tag, "FNAM");
    EXPECT_EQ(welcome.labels[0].side, LabelSide::Left);
    // -1 tells a label without a band from one such as _CAL, whose "band 24 22" gives top and
    // height.
    EXPECT_EQ(welcome.labels[0].bandHeight, -1);
    EXPECT_EQ(welcome.labels[1].bandTop, 24);
    EXPECT_EQ(welcome.labels[1].bandHeight, 22);
    ASSERT_EQ(welcome.texts.size(), 1u);
    EXPECT_EQ(welcome.texts[0].box, QRect(24, 94, 592, 48));
    // The button block ended the picture block.
    ASSERT_EQ(d.Buttons().size(), 1u);
    EXPECT_EQ(d.Buttons()[0].text, "Continue");
    ASSERT_EQ(d.Toggles().size(), 1u);
    EXPECT_EQ(d.Toggles()[0].colour, "amber");
}

// One faulty text, the place its first error must name, as source and line, and a fragment of the
// message.
struct FaultCase {
    const char* text;
    const char* where;
    const char* says;
};

const FaultCase kFaults[] = {
    { "colour paper blue", "t:1", "#rrggbb" },
    { "font label twelve normal DejaVu Sans", "t:1", "font <role>" },
    { "  label FNAM left \"x\"", "t:1", "under a picture" },
    { "picture WELC\n    label TOOLONG left \"x\"", "t:2", "four characters" },
    { "picture WELC\n    label FNAM below \"x\"", "t:2", "left, right or above" },
    { "picture WELC\n    label FNAM left band 5 \"x\"", "t:2", "expected: label" },
    { "picture WELC\n    label FNAM left x", "t:2", "quoted" },
    { "picture WELC\n    text body 1 2 3 \"x\"", "t:2", "expected: text" },
    { "picture WELC\n    title \"unclosed", "t:2", "closing quote" },
    { "picture WELC\n    step 6 5", "t:2", "step" },
    { "picture WELC\n    frame 1 2", "t:2", "unknown picture statement" },
    { "picture WELC\n\npicture WELC", "t:3", "described twice" },
    { "button CONT \"a\"\npicture CONTU", "t:2", "described twice" },
    { "toggle YEL star amber", "t:1", "square, check" },
    { "picture bad-name", "t:1", "resource name" },
    { "script TEXT/PAGES\nscript TEXT/PAGESFR", "t:2", "one script" },
    { "include missing.inc", "t:1", "cannot read" },
    { "frobnicate", "t:1", "unknown statement" },
};

TEST(ArtDescription, NamesTheFaultAndWhereItIs)
{
    for (const FaultCase& fault : kFaults) {
        SCOPED_TRACE(fault.text);
        ArtDescription d;
        // "t" stands in for the file name in messages, hence places such as "t:2".
        EXPECT_FALSE(d.Parse(QString::fromUtf8(fault.text), "t", QDir::temp()));
        ASSERT_FALSE(d.Errors().isEmpty());
        const QString error = d.Errors().first();
        // The added colon keeps "t:1" from also matching "t:12".
        EXPECT_TRUE(error.startsWith(QString(fault.where) + ":")) << error.toStdString();
        EXPECT_TRUE(error.contains(fault.says)) << error.toStdString();
    }
}

} // namespace
