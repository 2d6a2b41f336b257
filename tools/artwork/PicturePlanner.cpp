/*
 * Works out where everything on a page picture goes and refuses a plan with any fault in it. Plan
 * lays out the fixed areas, finds the script page that shows the picture and collects that page's
 * controls. It then places the brand, title, labels, free texts and step marks, and last checks
 * the labels and free texts against the content area, the controls and each other. Positions are
 * page pixels. Faults are gathered rather than stopping at the first, except when no page shows
 * the picture, because the rest depends on that page.
 */
#include "artwork/PicturePlanner.h"

#include "artwork/ArtDescription.h"
#include "artwork/ScriptLayout.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace artwork {

namespace {

// Controls a text must keep clear of. Clear buttons are invisible click areas over the
// picture and boxes frame other controls, so texts may stand inside both.
bool IsVisibleControl(ElementKind kind)
{
    switch (kind) {
    case ElementKind::HoverButton:
    case ElementKind::ToggleButton:
    case ElementKind::Edit:
    case ElementKind::Popup:
    case ElementKind::Combo:
    case ElementKind::Caption:
    case ElementKind::CountryDialer:
    case ElementKind::PushButton:
    case ElementKind::CheckBox:
    case ElementKind::RadioButton:
    case ElementKind::HorizRule:
        return true;
    default:
        return false;
    }
}

// Blank pixels a text needs around it. A label gap set smaller than this makes a label fail
// against its own control when that control is a visible one.
constexpr int kClearance = 2;
constexpr int kStepSpacing = 14;
constexpr int kLineGap = 4;

} // namespace

// Only a reference is kept, so the description must outlive the planner.
PicturePlanner::PicturePlanner(const ArtDescription& description)
    : m_description(description)
{
}

// Measures one unwrapped line, placed at the origin for the caller to move. The height is the
// font's line height, so texts of one role are equally tall whatever their letters.
QRect PicturePlanner::TextBox(const QString& role, const QString& text) const
{
    QFontMetrics metrics(m_description.QtFont(role));
    return QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
}

std::optional<PicturePlan> PicturePlanner::Plan(
    const PictureEntry& picture, const ScriptLayout& layout, QStringList& errors) const
{
    // The list may already hold faults from elsewhere, so success is judged by whether it grew
    // during this call.
    const int errorsBefore = errors.size();
    const QString name = QString::fromStdString(picture.name);
    auto fail = [&](const QString& where, const QString& message) {
        errors << where + ": " + name + ": " + message;
    };

    const ArtDescription& d = m_description;
    const int width = d.Measure("page-width", 640);
    const int height = d.Measure("page-height", 460);
    const int bandHeight = d.Measure("band", 72);
    const int accent = d.Measure("accent", 3);
    const int barHeight = d.Measure("bar", 64);
    const int margin = d.Measure("margin", 24);
    const int logoSize = d.Measure("logo", 30);
    const int gapLeft = d.Measure("label-gap", 8);
    const int gapRight = d.Measure("label-gap-right", 6);
    const int gapAbove = d.Measure("label-gap-above", 3);

    PicturePlan plan;
    plan.name = picture.name;
    plan.page = QRect(0, 0, width, height);
    plan.band = QRect(0, 0, width, bandHeight);
    // What the band, the accent line and the bar leave over. With the numbers given above, it
    // starts at 75 and is 321 high, ending just where the bar begins at 396.
    plan.content = QRect(0, bandHeight + accent, width, height - barHeight - bandHeight - accent);
    plan.bar = QRect(0, height - barHeight, width, barHeight);

    const int page = layout.PageShowing(picture.name);
    if (page < 0) {
        fail(picture.where, QStringLiteral("no page of the script shows this picture"));
        return std::nullopt;
    }
    for (const LayoutElement* e : layout.OnPage(page)) {
        // Labels are placed by control positions on the page, which match the picture's pixels
        // only if the picture sits at the page's origin.
        if (e->kind == ElementKind::Graphic && e->word == picture.name
            && e->rect.topLeft() != QPoint(0, 0))
            fail(picture.where, QStringLiteral("the page shows it away from its top-left corner"));
        // The frame lies one pixel outside the edit: one at (100, 100) sized 200 by 20 gets a
        // frame at (99, 99) sized 202 by 22.
        if (e->kind == ElementKind::Edit && (e->flags & 0x2000) && e->rect.intersects(plan.page))
            plan.fieldFrames.push_back(e->rect.adjusted(-1, -1, 1, 1));
        if (IsVisibleControl(e->kind) && e->rect.intersects(plan.page))
            plan.controls.push_back(e->rect);
    }

    // The band: the brand at the right, the title and the guidance line beside it.
    plan.logo = QRect(width - margin - logoSize, (bandHeight - logoSize) / 2, logoSize, logoSize);
    QRect vendor = TextBox("brand-vendor", d.Vendor());
    QRect product = TextBox("brand-product", d.Product());
    const int brandTextHeight = vendor.height() + product.height();
    const int brandRight = plan.logo.left() - 10;
    // QRect's right edge is its last pixel, hence the -1. With the logo at 586 the text ends at
    // 575, leaving ten blank pixels.
    vendor.moveTopRight(QPoint(brandRight - 1, (bandHeight - brandTextHeight) / 2));
    product.moveTopRight(QPoint(brandRight - 1, vendor.bottom() + 1));
    plan.texts.push_back({ d.Vendor(), "brand-vendor", vendor, Qt::AlignRight | Qt::AlignVCenter });
    plan.texts.push_back(
        { d.Product(), "brand-product", product, Qt::AlignRight | Qt::AlignVCenter });
    plan.brand = vendor.united(product).united(plan.logo);

    QRect title = TextBox("title", picture.title);
    QRect guide = TextBox("guide", picture.guide);
    const int titleTop = (bandHeight - title.height() - kLineGap - guide.height()) / 2;
    // The title and guidance start at the margin and must end at least 20 pixels before the brand.
    const int available = plan.brand.left() - 20 - margin;
    if (picture.title.isEmpty())
        fail(picture.where, QStringLiteral("has no title"));
    if (title.width() > available || guide.width() > available)
        fail(picture.where, QStringLiteral("the title or the guidance runs into the brand"));
    title.moveTopLeft(QPoint(margin, titleTop));
    guide.moveTopLeft(QPoint(margin, title.bottom() + 1 + kLineGap));
    plan.texts.push_back({ picture.title, "title", title, Qt::AlignLeft | Qt::AlignVCenter });
    plan.texts.push_back({ picture.guide, "guide", guide, Qt::AlignLeft | Qt::AlignVCenter });
    // The brand, title and guidance lie in the band, outside the content area, so the checks at
    // the end start after them.
    const std::size_t firstChecked = plan.texts.size();

    for (const LabelEntry& label : picture.labels) {
        const LayoutElement* control = layout.FindOnPage(page, label.tag);
        const QString tag = QString::fromStdString(label.tag);
        // The tag may also match the page itself, which has no side to put a label on.
        if (!control || control->kind == ElementKind::Page) {
            fail(label.where, QStringLiteral("no control %1 on the page").arg(tag));
            continue;
        }
        if (!control->rect.intersects(plan.page)) {
            fail(label.where, QStringLiteral("control %1 is off the page").arg(tag));
            continue;
        }
        // A label that is not drawn still has its control checked above, so a wrong tag is
        // reported either way.
        if (!label.drawn)
            continue;
        QString text = label.text;
        if (layout.IsRequired(*control))
            text += d.RequiredMark();
        QRect box = TextBox("label", text);
        const QRect& r = control->rect;
        // The label is centred on a strip of the control, or on its full height when bandHeight is
        // negative. For a control at 100 that is 60 high and a label 16 high, a strip of 20 from
        // the top gives 102 and the full height gives 122. A label above its control ignores this.
        const int bandTop = r.top() + label.bandTop;
        const int band = label.bandHeight < 0 ? r.height() : label.bandHeight;
        const int centred = bandTop + (band - box.height()) / 2;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        switch (label.side) {
        case LabelSide::Left:
            // With the control at 200 and a gap of 8, the label's last pixel is 191 and 192 to 199
            // stay blank.
            box.moveTopRight(QPoint(r.left() - gapLeft - 1, centred));
            alignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        case LabelSide::Right:
            box.moveTopLeft(QPoint(r.left() + r.width() + gapRight, centred));
            break;
        case LabelSide::Above:
            box.moveBottomLeft(QPoint(r.left(), r.top() - gapAbove - 1));
            break;
        }
        plan.texts.push_back({ text, "label", box, alignment, false, label.tag });
    }

    for (const TextEntry& text : picture.texts) {
        if (!d.HasFont(text.style) || !d.HasColour(text.style)) {
            fail(text.where, QStringLiteral("no font and colour for the style %1").arg(text.style));
            continue;
        }
        // Lines break between words, never inside "e-mail".
        QString wrapped = text.text;
        // A hyphen between two word characters becomes the non-breaking one; a dash with spaces
        // round it stays. The plan carries the changed text, so what is drawn is what was
        // measured.
        wrapped.replace(
            QRegularExpression(QStringLiteral("(?<=\\w)-(?=\\w)")), QString(QChar(0x2011)));
        QFontMetrics metrics(d.QtFont(text.style));
        QRect used = metrics.boundingRect(
            text.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, wrapped);
        // Wrapping cannot split a single word, so the width can overflow as well as the height.
        if (used.height() > text.box.height() || used.width() > text.box.width())
            fail(text.where, QStringLiteral("the text does not fit its box"));
        used.setWidth(std::min(used.width(), text.box.width()));
        // The plan takes the space the lines fill, not the whole box described, so the overlap
        // checks ignore the unused rest.
        plan.texts.push_back({ wrapped, text.style, used, Qt::AlignLeft | Qt::AlignTop, true });
    }

    if (picture.steps > 0) {
        const int y = plan.bar.center().y();
        // Centres the row of marks on the page: four marks on a width of 640 start at 299 and end
        // at 341, evenly about 320.
        const int x0 = width / 2 - (picture.steps - 1) * kStepSpacing / 2;
        for (int i = 0; i < picture.steps; ++i)
            plan.stepDots.push_back(QPoint(x0 + i * kStepSpacing, y));
        plan.currentStep = picture.step;
        for (const QPoint& dot : plan.stepDots) {
            // Each mark claims a 12-pixel square, which at a spacing of 14 leaves two pixels
            // between neighbours.
            const QRect area(dot.x() - 6, dot.y() - 6, 12, 12);
            for (const QRect& control : plan.controls) {
                if (area.intersects(control))
                    fail(picture.where, QStringLiteral("the step marks fall on a control"));
            }
        }
    }

    const QRect inside = plan.content.adjusted(4, 4, -4, -4);
    for (std::size_t i = firstChecked; i < plan.texts.size(); ++i) {
        const PlannedText& t = plan.texts[i];
        // Only this text is widened, so two blank pixels towards a control or another text pass
        // and one does not.
        const QRect clear = t.box.adjusted(-kClearance, -kClearance, kClearance, kClearance);
        if (!inside.contains(t.box))
            fail(picture.where,
                QStringLiteral("\"%1\" falls outside the page's content").arg(t.text));
        for (const QRect& control : plan.controls) {
            if (clear.intersects(control)) {
                fail(picture.where, QStringLiteral("\"%1\" falls on a control").arg(t.text));
                break;
            }
        }
        // Looking only at earlier texts tests each pair once and never a text against itself.
        for (std::size_t j = firstChecked; j < i; ++j) {
            if (clear.intersects(plan.texts[j].box))
                fail(picture.where,
                    QStringLiteral("\"%1\" runs into \"%2\"").arg(t.text, plan.texts[j].text));
        }
    }

    if (errors.size() != errorsBefore)
        return std::nullopt;
    return plan;
}

} // namespace artwork
