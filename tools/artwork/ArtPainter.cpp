/*
 * Paints the page backgrounds, button faces and toggle marks from an ArtDescription, with the page
 * layout supplied by a PicturePlan. Problems is the check to make before painting, since the
 * lookups used here quietly fall back when a colour or font is missing. For buttons, ButtonPixels
 * first finds one text size for the whole set, and Button then draws each face with it. Pages and
 * buttons are painted in logical coordinates on a canvas scaled by the ratio, while toggles are
 * painted large and shrunk.
 */
#include "artwork/ArtPainter.h"

#include "artwork/ArtDescription.h"
#include "artwork/PicturePlan.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace artwork {

namespace {

// Every fixed colour name used by the painting below belongs in this list. One that is left out is
// not checked by Problems and would be painted magenta if the description lacks it.
const char* const kColours[] = {
    "band-top",
    "band-bottom",
    "band-line",
    "paper",
    "bar",
    "bar-line",
    "title",
    "guide",
    "brand-vendor",
    "brand-product",
    "label",
    "frame",
    "field",
    "logo",
    "logo-mark",
    "step-on",
    "step-off",
    "button-top",
    "button-bottom",
    "button-border",
    "button-text",
    "lit-top",
    "lit-bottom",
    "lit-border",
    "lit-text",
    "lit-glow",
    "toggle-face",
    "toggle-border",
};
// Apart from "button", these roles also name the colour their text is drawn in.
const char* const kFonts[] = {
    "title",
    "guide",
    "brand-vendor",
    "brand-product",
    "label",
    "button",
};

// Toggles are drawn this many times larger and scaled down, so an 11-pixel circle is round.
constexpr int kToggleScale = 8;
// ButtonPixels gives up below this size rather than return a smaller one.
constexpr int kSmallestButtonText = 9;
// The lit image's glow fills the margin round the face.
constexpr int kButtonInset = 2;

} // namespace

ArtPainter::ArtPainter(const ArtDescription& description)
    : m_description(description)
{
}

// Collects all complaints instead of stopping at the first; an empty list means that nothing was
// found missing.
QStringList ArtPainter::Problems() const
{
    QStringList problems;
    for (const char* name : kColours) {
        if (!m_description.HasColour(name))
            problems << QStringLiteral("the description has no colour %1").arg(name);
    }
    for (const char* role : kFonts) {
        if (!m_description.HasFont(role))
            problems << QStringLiteral("the description has no font %1").arg(role);
    }
    for (const ToggleEntry& toggle : m_description.Toggles()) {
        if (!m_description.HasColour(toggle.colour))
            problems << toggle.where + QStringLiteral(": no colour %1").arg(toggle.colour);
    }
    for (const char* role : kFonts) {
        const FontStyle style = m_description.Font(role);
        // A role without a font was already reported above, and an empty family cannot be
        // compared.
        if (style.family.isEmpty())
            continue;
        // QFontInfo names the family Qt really picked. Qt substitutes another font silently, which
        // would change the widths and the look of the text.
        const QString found = QFontInfo(m_description.QtFont(role)).family();
        if (found.compare(style.family, Qt::CaseInsensitive) != 0)
            problems << QStringLiteral("the font %1 is not installed (scripts/install-deps "
                                       "installs it); %2 would stand in")
                            .arg(style.family, found);
    }
    return problems;
}

namespace {

// Drawn in the page's own coordinates onto as many device pixels as the ratio asks, so
// text and lines are laid out as at ratio 1 and drawn sharp at every ratio.
QImage Canvas(QSize logical, qreal ratio)
{
    // A 66 by 46 button at ratio 1.5 becomes 99 by 69 device pixels. The new pixels are
    // uninitialised, so callers must paint the whole ground first.
    QImage image(QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)),
        QImage::Format_RGB32);
    // From here on a QPainter on this image takes logical coordinates and scales them itself.
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

// Paints from back to front: paper, band and bar, then the mark, the field frames, the texts and
// the step dots. Later parts cover earlier ones, so the order matters.
QImage ArtPainter::Page(const PicturePlan& plan, qreal ratio) const
{
    const ArtDescription& d = m_description;
    QImage image = Canvas(plan.page.size(), ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.fillRect(plan.page, d.Colour("paper"));

    QLinearGradient band(0, plan.band.top(), 0, plan.band.bottom());
    band.setColorAt(0, d.Colour("band-top"));
    band.setColorAt(1, d.Colour("band-bottom"));
    p.fillRect(plan.band, band);
    // QRect::bottom() is the last row inside the band, hence the + 1 and - 1. With a band ending
    // at row 59 and content starting at 61, the line fills row 60 with height 1.
    p.fillRect(QRect(0, plan.band.bottom() + 1, plan.page.width(),
                   plan.content.top() - plan.band.bottom() - 1),
        d.Colour("band-line"));

    p.fillRect(plan.bar, d.Colour("bar"));
    p.fillRect(QRect(plan.bar.left(), plan.bar.top(), plan.bar.width(), 1), d.Colour("bar-line"));

    // The mark: a ledger page of three ruled lines and a tick.
    const QRectF logo = QRectF(plan.logo).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(d.Colour("logo"));
    p.drawRoundedRect(logo, 6, 6);
    QPen rule(d.Colour("logo-mark"), 2.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(rule);
    const qreal left = logo.left() + logo.width() * 0.24;
    const qreal right = logo.right() - logo.width() * 0.24;
    // The rules lie at 0.32, 0.50 and 0.68 of the height. The last one stops at 45 percent of the
    // line's width, because the tick starts at 58 percent.
    for (int i = 0; i < 3; ++i) {
        const qreal y = logo.top() + logo.height() * (0.32 + 0.18 * i);
        p.drawLine(QPointF(left, y), QPointF(i == 2 ? left + (right - left) * 0.45 : right, y));
    }
    QPainterPath tick;
    tick.moveTo(left + (right - left) * 0.58, logo.top() + logo.height() * 0.70);
    tick.lineTo(left + (right - left) * 0.74, logo.top() + logo.height() * 0.80);
    tick.lineTo(right, logo.top() + logo.height() * 0.58);
    // drawPath also fills with the current brush, which would close the open tick into a solid
    // shape.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);

    for (const QRect& frame : plan.fieldFrames) {
        // The border is what remains of the outer fill after the inner one, one pixel on each
        // side.
        p.fillRect(frame, d.Colour("frame"));
        p.fillRect(frame.adjusted(1, 1, -1, -1), d.Colour("field"));
    }

    for (const PlannedText& text : plan.texts) {
        // The role is looked up twice, as a font and as a colour, so both must be described under
        // the same name.
        p.setFont(d.QtFont(text.role));
        p.setPen(d.Colour(text.role));
        const int flags = int(text.alignment) | (text.wrap ? int(Qt::TextWordWrap) : 0);
        p.drawText(text.box, flags, text.text);
    }

    for (std::size_t i = 0; i < plan.stepDots.size(); ++i) {
        // Steps count from 1 and the dots from 0. A currentStep of 0 therefore highlights no dot.
        const bool current = static_cast<int>(i) + 1 == plan.currentStep;
        p.setPen(Qt::NoPen);
        p.setBrush(d.Colour(current ? "step-on" : "step-off"));
        const qreal radius = current ? 4.5 : 3.5;
        // The half pixel moves the centre from the pixel's corner to its middle, so the small
        // circle comes out even.
        p.drawEllipse(QPointF(plan.stepDots[i]) + QPointF(0.5, 0.5), radius, radius);
    }
    p.end();
    return image;
}

// With the default 66 by 46 the room starts at 5, 4 and measures 56 by 38. Measuring and drawing
// both use this rectangle, so a text that was found to fit is drawn in the same space.
QRect ArtPainter::ButtonTextRoom() const
{
    const int width = m_description.Measure("button-width", 66);
    const int height = m_description.Measure("button-height", 46);
    // Inside the glow and the face's border, with a little air at the sides.
    return QRect(0, 0, width, height)
        .adjusted(kButtonInset + 3, kButtonInset + 2, -kButtonInset - 3, -kButtonInset - 2);
}

// Tells whether the text fits at this size, which overrides the size of the "button" role. One
// line is tried first and judged by width alone.
bool ArtPainter::FitsButton(const QString& text, int pixels, bool twoLines) const
{
    QFont font = m_description.QtFont("button");
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    const QRect room = ButtonTextRoom();
    if (metrics.horizontalAdvance(text) <= room.width())
        return true;
    if (!twoLines || !text.contains(' '))
        return false;
    // Wrapping happens between words, so a single word wider than the room still shows up as too
    // wide here.
    const QRect used = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text);
    return used.width() <= room.width() && used.height() <= room.height();
}

// Finds the largest size at which every text fits, so that all buttons share it. All one-line
// sizes are tried before wrapping: with 12 as the largest it tests 12, 11, 10 and 9 on one line,
// then the same again wrapped. A small single line thus wins over a larger wrapped text. The
// result is 0 when nothing fits.
int ArtPainter::ButtonPixels(const std::vector<ButtonEntry>& buttons) const
{
    const int largest = m_description.Font("button").pixels;
    for (bool twoLines : { false, true }) {
        for (int pixels = largest; pixels >= kSmallestButtonText; --pixels) {
            bool all = true;
            for (const ButtonEntry& button : buttons)
                all = all && FitsButton(button.text, pixels, twoLines);
            if (all)
                return pixels;
        }
    }
    return 0;
}

QImage ArtPainter::Button(const ButtonEntry& button, bool lit, int pixels, qreal ratio) const
{
    const ArtDescription& d = m_description;
    // The 0 from ButtonPixels ends here as a null image, which the caller has to test for.
    if (pixels <= 0 || !FitsButton(button.text, pixels, true))
        return QImage();
    const QSize size(d.Measure("button-width", 66), d.Measure("button-height", 46));
    QImage image = Canvas(size, ratio);
    // The corners outside the rounded face stay in this colour and so blend into the bar.
    image.fill(d.Colour("bar"));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Half a pixel inwards, so that a one-pixel outline on such an edge covers whole pixels
    // instead of blurring over two.
    const QRectF outer = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF face = outer.adjusted(kButtonInset, kButtonInset, -kButtonInset, -kButtonInset);
    if (lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(d.Colour("lit-glow"));
        p.drawRoundedRect(outer, 8, 8);
    }
    QLinearGradient fill(0, face.top(), 0, face.bottom());
    fill.setColorAt(0, d.Colour(lit ? "lit-top" : "button-top"));
    fill.setColorAt(1, d.Colour(lit ? "lit-bottom" : "button-bottom"));
    p.setPen(QPen(d.Colour(lit ? "lit-border" : "button-border"), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(face, 6, 6);

    QFont font = d.QtFont("button");
    font.setPixelSize(pixels);
    p.setFont(font);
    p.setPen(d.Colour(lit ? "lit-text" : "button-text"));
    p.drawText(ButtonTextRoom(), Qt::AlignCenter | Qt::TextWordWrap, button.text);
    p.end();
    return image;
}

QImage ArtPainter::Toggle(const ToggleEntry& toggle, bool on, qreal ratio) const
{
    const ArtDescription& d = m_description;
    const int size = d.Measure("toggle-size", 11);
    // Size 11 at ratio 1.5 gives 17 device pixels, rounded from 16.5, while the drawing itself is
    // 88 pixels wide at every ratio.
    const int device = qRound(size * ratio);
    const int big = size * kToggleScale;
    QImage image(big, big, QImage::Format_RGB32);
    image.fill(d.Colour("paper"));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // One logical pixel in the enlarged drawing. A stroke runs half on each side of its path, so
    // the box is drawn in by half a line to keep the outline inside the image.
    const qreal line = kToggleScale;
    const QRectF box = QRectF(0, 0, big, big).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const QColor mark = d.Colour(toggle.colour);
    const bool round = toggle.shape == ToggleShape::Round || toggle.shape == ToggleShape::Ring;
    // When on, a square or ring takes the mark's colour as its face and gets a white sign on it.
    // The other two keep the plain face and draw the sign itself in the mark's colour.
    const bool filled
        = on && (toggle.shape == ToggleShape::Square || toggle.shape == ToggleShape::Ring);

    p.setPen(QPen(filled ? mark.darker(130) : d.Colour("toggle-border"), line));
    p.setBrush(filled ? mark : d.Colour("toggle-face"));
    if (round)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, line, line);

    if (on) {
        const QPointF centre(big / 2.0, big / 2.0);
        // The points are fractions of the enlarged size, so the tick follows the "toggle-size"
        // measure. Square and Check share it.
        QPainterPath check;
        check.moveTo(big * 0.24, big * 0.52);
        check.lineTo(big * 0.43, big * 0.71);
        check.lineTo(big * 0.77, big * 0.30);
        switch (toggle.shape) {
        case ToggleShape::Square:
            p.setPen(QPen(Qt::white, line * 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
            break;
        case ToggleShape::Check:
            p.setPen(QPen(mark, line * 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
            break;
        case ToggleShape::Round:
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawEllipse(centre, big * 0.25, big * 0.25);
            break;
        case ToggleShape::Ring:
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(centre, big * 0.16, big * 0.16);
            break;
        }
    }
    // Painting must be finished before the image is read for scaling.
    p.end();
    QImage small = image.scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Set after scaling, which works in device pixels; it makes the result appear at its logical
    // size.
    small.setDevicePixelRatio(ratio);
    return small;
}

} // namespace artwork
