/*
 * Runs check::WriteSheet on the edition's own PAGES script and examines what it leaves in a
 * temporary folder: one picture per page and language, a contact sheet, an HTML index and
 * fields.md. The last of these is read back through ReadSheetRecord to check the example record. A
 * second test gives it a script that makes no pages and expects an error.
 */
#include "PageSheet.h"
#include "platform/Resources.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr bool kInternational = std::string_view(BREVANT_EDITION) == "intl";

// Handed to WriteSheet as its way to find a language's script: suffix FR looks up PAGESFR, and no
// value means that the language has none.
std::optional<check::ScriptSource> EditionLanguage(const std::string& suffix)
{
    std::optional<std::string_view> text = platform::Resources::Text("PAGES" + suffix);
    if (!text)
        return std::nullopt;
    return check::ScriptSource { "PAGES" + suffix, std::string(*text) };
}

// A picture of one colour is a page that drew nothing.
bool HasDetail(const QImage& image)
{
    // Sampling every seventh pixel both ways is enough to tell: a 640x460 page gives 92 by 66
    // samples, and a null image gives none and so returns false.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() > 10;
}

TEST(PageSheet, RendersEveryPageInEveryLanguageAndListsTheFields)
{
    testsupport::TempEnv env;
    QTemporaryDir out;
    std::string_view pages = platform::Resources::Text("PAGES").value_or("");
    std::string error;
    ASSERT_TRUE(check::WriteSheet(check::ScriptSource { "PAGES", std::string(pages) },
        EditionLanguage, out.path(), {}, error))
        << error;

    const QStringList languages
        = kInternational ? QStringList { "EN", "FR" } : QStringList { "default" };
    for (const QString& lang : languages) {
        for (int page = 0; page < 7; ++page) {
            QImage image(out.path() + QString("/%1-%2.png").arg(lang).arg(page));
            // A picture that was not written loads as a null image and fails here, before its
            // pixels are looked at.
            ASSERT_EQ(image.size(), QSize(640, 460)) << lang.toStdString() << page;
            EXPECT_TRUE(HasDetail(image)) << lang.toStdString() << page;
        }
    }
    // Pages count from 0, so the seven end at 6.
    EXPECT_FALSE(QFile::exists(out.path() + "/EN-7.png"));
    QImage sheet(out.path() + "/contact-sheet.png");
    EXPECT_EQ(sheet.width(), 960);
    EXPECT_GE(sheet.height(), 2 * 230);
    // The same pages at full size, from an index a reviewer opens in a browser.
    QFile index(out.path() + "/index.html");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(index.readAll());
    for (const QString& lang : languages) {
        EXPECT_TRUE(html.contains("<h2>" + lang + "</h2>")) << html.toStdString();
        EXPECT_TRUE(html.contains("<img src=\"" + lang + "-5.png\"")) << html.toStdString();
    }

    QFile fields(out.path() + "/fields.md");
    ASSERT_TRUE(fields.open(QIODevice::ReadOnly));
    const std::string md = fields.readAll().toStdString();
    for (const char* row :
        { "## Page 1 `-PER`", "| `FNAM` | edit | FNAM: required max 32 | sent (public) |",
            "| `_CAL` |", "stored only", "| `;MTH` | group | none | private (modem only) |",
            "| `itcd` | LDGL-" })
        EXPECT_NE(md.find(row), std::string::npos) << row << "\n" << md;
    if (kInternational) {
        for (const char* list : { "country list", "city list", "number list" })
            EXPECT_NE(
                md.find(std::string("combo: the country dialer's ") + list), std::string::npos)
                << list << "\n"
                << md;
    }

    // The record: the kind, the product's headers, and the example's fields without '_' ones.
    std::vector<std::string> record = check::ReadSheetRecord(md);
    ASSERT_EQ(record.size(), 3u) << md;
    // The fields end in NUL bytes, so the literals need explicit lengths: 13 characters plus one
    // NUL make 14. Without the length the string would stop at the first NUL.
    EXPECT_EQ(record[0], std::string("TYPE:Register\0", 14));
    EXPECT_EQ(record[1].rfind(std::string("MFGR:VRMT\0PROD:LDGL\0", 20), 0), 0u);
    // The leading NUL proves that FNAM starts a field and is not the tail of another.
    EXPECT_NE(record[2].find(std::string("\0FNAM:Ada\0LNAM:Lovelace\0", 24)), std::string::npos);
    EXPECT_EQ(record[2].find("_CAL"), std::string::npos);
}

TEST(PageSheet, AScriptWithoutPagesIsRefused)
{
    testsupport::TempEnv env;
    QTemporaryDir out;
    std::string error;
    EXPECT_FALSE(check::WriteSheet(check::ScriptSource { "empty", ">CMNT nothing\n" },
        EditionLanguage, out.path(), {}, error));
    EXPECT_NE(error.find("no pages"), std::string::npos) << error;
}

} // namespace
