#include "app/RegWind.h"
#include "app/ShippedWizard.h"
#include "app/WizardHost.h"
#include "elements/CHoverButton.h"
#include "elements/NimDibWind.h"
#include "elements/NimRegPage.h"
#include "elements/PimToggleButton.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using HighDpiTest = testsupport::ShippedWizard<WizardHost>;

// The ratio the test was started for (ctest runs it under QT_SCALE_FACTOR 1, 1.5 and 2).
qreal ExpectedRatio()
{
    const QByteArray ratio = qgetenv("BREVANT_TEST_RATIO");
    return ratio.isEmpty() ? 1.0 : ratio.toDouble();
}

QString RatioName()
{
    return QString::number(ExpectedRatio()).replace('.', '_');
}

void ShowOnly(RegWind* window, int index)
{
    for (int k = 0; k < window->PageCount(); ++k)
        window->Page(k)->Show(k == index);
}

NimDibWind* PictureOf(NimRegPage* page)
{
    for (NimWind* child : page->GetChildren()) {
        if (auto* picture = dynamic_cast<NimDibWind*>(child))
            return picture;
    }
    return nullptr;
}

double Luminance(QRgb pixel)
{
    return 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
}

/// How many device pixels the step from paper to ink takes, on average over the text in the
/// box: the pixels between a quarter and three quarters of the way, per edge crossed.
double EdgeWidth(const QImage& image, QRect box)
{
    const double paper = 0xF6 * 0.299 + 0xF8 * 0.587 + 0xFA * 0.114;
    const double ink = 0x2A * 0.299 + 0x3B * 0.587 + 0x4A * 0.114;
    const double light = ink + (paper - ink) * 0.75;
    const double dark = ink + (paper - ink) * 0.25;
    long between = 0;
    long edges = 0;
    box = box.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        bool inInk = false;
        for (int x = box.left(); x <= box.right(); ++x) {
            const double l = Luminance(image.pixel(x, y));
            if (l < light && l > dark)
                ++between;
            const bool nowInk = l <= dark;
            if (nowInk != inInk)
                ++edges;
            inInk = nowInk;
        }
    }
    return edges == 0 ? 1e9 : double(between) / double(edges);
}

QRect Device(const QRect& logical, qreal ratio)
{
    return QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
        qRound(logical.width() * ratio), qRound(logical.height() * ratio));
}

TEST_F(HighDpiTest, EveryPageIsDrawnForTheScreenRatioInPagePixels)
{
    const qreal ratio = ExpectedRatio();
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), ratio);
    const QString folder = QStringLiteral(BREVANT_PAGES_OUTPUT "/hidpi/%1/ratio%2")
                               .arg(BREVANT_EDITION, RatioName());
    ASSERT_TRUE(QDir().mkpath(folder));

    for (int i = 0; i < window->PageCount(); ++i) {
        ShowOnly(window, i);
        NimRegPage* page = window->Page(i);
        NimDibWind* picture = PictureOf(page);
        ASSERT_NE(picture, nullptr);
        // The picture drawn for this ratio, shown at its size in page pixels.
        const QImage& image = picture->Dib().Image();
        EXPECT_EQ(image.size(), QSize(qRound(640 * ratio), qRound(460 * ratio))) << i;
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), ratio);
        EXPECT_EQ(picture->geometry(), QRect(0, 0, 640, 460));
        if (ratio == 2.0) {
            EXPECT_EQ(image.size(), QSize(1280, 920));
        }

        // Layout and hit areas stay where the script puts them.
        auto* next
            = dynamic_cast<CHoverButton*>(page->FindByTag(FieldTag(std::string_view("-CBT"))));
        if (next) {
            EXPECT_EQ(next->geometry(), QRect(558, 405, 66, 46));
        }

        const QPixmap shot = window->grab();
        EXPECT_EQ(shot.size(), QSize(qRound(640 * ratio), qRound(460 * ratio)));
        EXPECT_TRUE(shot.save(QString("%1/page%2.png").arg(folder).arg(i)));
    }
}

TEST_F(HighDpiTest, TheButtonsAndTogglesAreDrawnForTheRatioToo)
{
    const qreal ratio = ExpectedRatio();
    ShowOnly(window, 0);
    auto* toggle = dynamic_cast<PimToggleButton*>(
        window->Page(0)->FindByTag(FieldTag(std::string_view("rbtp"))));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->geometry().size(), QSize(11, 11));
    EXPECT_EQ(toggle->Bitmaps().Image(true).width(), qRound(11 * ratio));
    auto* next = dynamic_cast<CHoverButton*>(
        window->Page(0)->FindByTag(FieldTag(std::string_view("-CBT"))));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Bitmaps().Image(false).size(), QSize(qRound(66 * ratio), qRound(46 * ratio)));
}

TEST_F(HighDpiTest, ALabelInThePictureIsAsSharpAsNativeText)
{
    const qreal ratio = ExpectedRatio();
    ShowOnly(window, 1);
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // "First name", drawn into the picture beside its field, and the page's own caption
    // "Fields marked * must be filled in.", drawn by Qt in the same type and colour.
    const QRect label = Device(QRect(40, 118, 91, 20), ratio);
    const QRect caption = Device(QRect(24, 352, 300, 16), ratio);
    const double pictureEdge = EdgeWidth(shot, label);
    const double nativeEdge = EdgeWidth(shot, caption);
    RecordProperty("pictureEdge", std::to_string(pictureEdge));
    RecordProperty("nativeEdge", std::to_string(nativeEdge));
    std::printf("[edges] ratio %.1f: picture %.3f, native %.3f device pixels\n", ratio, pictureEdge,
        nativeEdge);
    EXPECT_LT(pictureEdge, nativeEdge * 1.5 + 0.25);

    // The same label in the ratio-1 picture stretched to this ratio, as the screen did with
    // it before: the check tells the two apart.
    if (ratio > 1.0) {
        const QImage plain(QStringLiteral(":/BITMAP/INTLPERS"));
        QImage stretched;
        if (!plain.isNull()) {
            stretched
                = plain
                      .scaled(plain.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
        } else {
            const QImage us(QStringLiteral(":/BITMAP/PERSPG"));
            stretched
                = us.scaled(us.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
        }
        ASSERT_FALSE(stretched.isNull());
        const double stretchedEdge = EdgeWidth(stretched, label);
        std::printf("[edges] ratio %.1f: stretched ratio-1 picture %.3f\n", ratio, stretchedEdge);
        EXPECT_GT(stretchedEdge, pictureEdge * 1.3);
    }
}

/// The pixels of a toggle as the window shows it: which stand out from the paper round it.
struct InkBox {
    QRect bounds;
    // Ink pixels in each row and each column of bounds.
    std::vector<int> rows;
    std::vector<int> columns;
};

InkBox InkAround(const QImage& shot, QRect area)
{
    const QColor paper(0xF6, 0xF8, 0xFA);
    auto ink = [&](int x, int y) {
        const QColor c = shot.pixelColor(x, y);
        return std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green())
            + std::abs(c.blue() - paper.blue())
            > 60;
    };
    area = area.intersected(shot.rect());
    InkBox box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (ink(x, y))
                box.bounds |= QRect(x, y, 1, 1);
        }
    }
    for (int y = box.bounds.top(); y <= box.bounds.bottom(); ++y) {
        int count = 0;
        for (int x = box.bounds.left(); x <= box.bounds.right(); ++x)
            count += ink(x, y) ? 1 : 0;
        box.rows.push_back(count);
    }
    for (int x = box.bounds.left(); x <= box.bounds.right(); ++x) {
        int count = 0;
        for (int y = box.bounds.top(); y <= box.bounds.bottom(); ++y)
            count += ink(x, y) ? 1 : 0;
        box.columns.push_back(count);
    }
    return box;
}

// A circle cut at an edge loses its thin outer arc there: the last row or column left is a
// wide one, unlike the first on the other side, and the circle is no longer as tall as wide.
TEST_F(HighDpiTest, TheTitleCirclesAreWholeAtTheRatio)
{
    const qreal ratio = ExpectedRatio();
    ShowOnly(window, 1);
    window->show();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int expected = qRound(11 * ratio);
    for (const char* tag : { "-SL1", "-SL2", "-SL3", "-SL4" }) {
        SCOPED_TRACE(tag);
        auto* toggle = dynamic_cast<PimToggleButton*>(
            window->Page(1)->FindByTag(FieldTag(std::string_view(tag))));
        ASSERT_NE(toggle, nullptr);
        const QRect logical(toggle->mapTo(window, QPoint(0, 0)), toggle->size());
        const InkBox ink = InkAround(shot, Device(logical, ratio).adjusted(-4, -4, 4, 4));
        ASSERT_FALSE(ink.bounds.isEmpty());
        EXPECT_GE(ink.bounds.height(), expected - 1);
        EXPECT_LE(std::abs(ink.bounds.height() - ink.bounds.width()), 1);
        EXPECT_LE(std::abs(ink.rows.front() - ink.rows.back()), 1);
        EXPECT_LE(std::abs(ink.columns.front() - ink.columns.back()), 1);
        std::printf("[circle] ratio %.2f %s: %dx%d, rows %d..%d, columns %d..%d\n", ratio, tag,
            ink.bounds.width(), ink.bounds.height(), ink.rows.front(), ink.rows.back(),
            ink.columns.front(), ink.columns.back());
    }
}

} // namespace
