/*
 * Gives the controls of a page the names and descriptions that assistive technology reads, taken
 * from tab-separated tables in the Qt resources. Shipped reads the tables once into lookups by
 * picture name and button word. NamePage then walks the element tree, names the buttons, and uses
 * the first picture with an entry to name the page, its controls and their label areas. Controls
 * are found by tag, so the page's elements must be in place before NamePage is called.
 */
#include "elements/PageLabels.h"

#include "elements/Accessibility.h"
#include "elements/CHoverButton.h"
#include "elements/Constraint.h"
#include "elements/FocusChain.h"
#include "elements/LabelArea.h"
#include "elements/NavigationShortcut.h"
#include "elements/NimDibWind.h"
#include "elements/NimEdit.h"
#include "elements/NimWind.h"
#include "platform/Ansi.h"
#include "script/NimStringTable.h"

#include <QDirIterator>
#include <QFile>
#include <QWidget>

#include <functional>

namespace elements {

namespace {

void Visit(NimWind& element, const std::function<void(NimWind&)>& visit)
{
    // A parent comes before its children and these in list order, which settles which picture
    // NamePage meets first.
    visit(element);
    for (NimWind* child : element.GetChildren()) {
        if (child)
            Visit(*child, visit);
    }
}

void Name(QWidget* widget, const QString& name)
{
    // PartInBand gives null when no part lies in the band, and its result is passed here
    // unchecked.
    if (!widget)
        return;
    widget->setAccessibleName(name);
    // An edit is reached through the editor it forwards the focus to.
    if (QWidget* proxy = widget->focusProxy())
        proxy->setAccessibleName(name);
}

// A label with a band names the part of a compound control (the country dialer's lists)
// that lies in those rows.
QWidget* PartInBand(QWidget& control, int top, int height)
{
    // The middle of the band decides, in the control's own coordinates: top 20 and height 20 give
    // 30, which hits a part covering rows 24 to 43. The first hit in tab order is taken.
    const int middle = top + height / 2;
    for (QWidget* part : TabOrder(control)) {
        const QRect place(part->mapTo(&control, QPoint(0, 0)), part->size());
        if (place.top() <= middle && middle <= place.bottom())
            return part;
    }
    return nullptr;
}

} // namespace

const PageLabels& PageLabels::Shipped()
{
    // Built on the first call and kept for the life of the program; later calls get the same
    // object without reading again.
    static const PageLabels labels = [] {
        PageLabels read;
        QDirIterator tables(QStringLiteral(":/ACCESS"), QDir::Files);
        QStringList paths;
        while (tables.hasNext())
            paths << tables.next();
        // The common set first, so an edition's own table wins.
        paths.sort();
        // Stable, so the remaining tables keep their sorted order. A later table replaces titles,
        // guides, button texts, colours and the mark, but its texts, labels and areas are added to
        // those already read.
        std::stable_partition(paths.begin(), paths.end(),
            [](const QString& path) { return path.endsWith(QStringLiteral("/common")); });
        for (const QString& path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                read.Read(QString::fromUtf8(file.readAll()));
        }
        return read;
    }();
    return labels;
}

void PageLabels::Read(const QString& table)
{
    for (const QString& line : table.split('\n', Qt::SkipEmptyParts)) {
        // Empty columns are kept, unlike empty lines, so that a blank field does not shift the
        // ones after it.
        const QStringList f = line.split('\t');
        const QString& kind = f.value(0);
        const std::string key = f.value(1).toStdString();
        // Each kind checks its number of columns before indexing them; a row that is too short or
        // of an unknown kind is passed over. value() above gives an empty string for a missing
        // column.
        if (kind == "title" && f.size() >= 3)
            m_pictures[key].title = f[2];
        else if (kind == "guide" && f.size() >= 3)
            m_pictures[key].guide = f[2];
        else if (kind == "text" && f.size() >= 3)
            m_pictures[key].texts << f[2];
        else if (kind == "label" && f.size() >= 6)
            m_pictures[key].labels.push_back(
                { f[2].toStdString(), f[3].toInt(), f[4].toInt(), f[5] });
        else if (kind == "area" && f.size() >= 7)
            m_pictures[key].areas.push_back({ f[2].toStdString(),
                QRect(f[3].toInt(), f[4].toInt(), f[5].toInt(), f[6].toInt()) });
        else if (kind == "button" && f.size() >= 3)
            m_buttons[key] = f[2];
        else if (kind == "colour" && f.size() >= 3)
            m_colours[f[1]] = QColor(f[2]);
        else if (kind == "mark" && f.size() >= 2)
            m_mark = f[1];
    }
}

const PageLabels::Picture* PageLabels::FindPicture(std::string_view name) const
{
    auto found = m_pictures.find(name);
    // The pointer leads into this object's own map and must not be used after the object is gone.
    return found == m_pictures.end() ? nullptr : &found->second;
}

QString PageLabels::ButtonText(std::string_view word) const
{
    auto found = m_buttons.find(word);
    return found == m_buttons.end() ? QString() : found->second;
}

QColor PageLabels::Colour(const QString& name, const QColor& fallback) const
{
    auto found = m_colours.find(name);
    // A colour text that Qt cannot read is stored as an invalid QColor and counts as missing here.
    return found == m_colours.end() || !found->second.isValid() ? fallback : found->second;
}

void PageLabels::NamePage(NimWind& page) const
{
    const Picture* picture = nullptr;
    // Qt's accessibility has no state for it; a required field says so in its description.
    // A table's text keeps the blank after its number; a description has no use for it.
    const QString required = platform::FromAnsi(LookupString("Required", 2, "CNST")).trimmed();
    if (page.Window())
        RefreshAccessibility(page.Window()->parentWidget());
    Visit(page, [&](NimWind& element) {
        RefreshAccessibility(element.Window());
        const Constraint* constraint = element.GetConstraint();
        if (constraint && (constraint->GetFlags() & Constraint::kFlagRequired)
            && element.Window()) {
            element.Window()->setAccessibleDescription(required);
            if (QWidget* proxy = element.Window()->focusProxy())
                proxy->setAccessibleDescription(required);
        }
        if (auto* button = dynamic_cast<CHoverButton*>(&element)) {
            const QString text = ButtonText(button->BitmapWord());
            // A word without an entry leaves the button's name and shortcut as they were.
            if (!text.isEmpty()) {
                Name(button, text);
                SetNavigationShortcut(*button, text);
            }
        }
        if (auto* graphic = dynamic_cast<NimDibWind*>(&element)) {
            RefreshAccessibility(graphic);
            // Only the first picture with an entry counts; a later one is refreshed but gets no
            // name and does not replace the page's labels.
            if (const Picture* found = FindPicture(graphic->PictureName()); found && !picture) {
                picture = found;
                graphic->setAccessibleName(found->title);
                graphic->setAccessibleDescription(found->texts.join('\n'));
            }
        }
    });
    // Button names and the descriptions of required fields are already set by now, so a page
    // without a known picture still has those.
    if (!picture)
        return;
    if (QWidget* window = page.Window()) {
        window->setAccessibleName(picture->title);
        window->setAccessibleDescription(picture->guide);
    }
    for (const Label& label : picture->labels) {
        NimWind* control = page.FindByTag(FieldTag(std::string_view(label.tag)));
        // FindByTag starts at the page itself; without this test a label with the page's own tag
        // would overwrite the title just set.
        if (!control || control == &page || !control->Window())
            continue;
        // A negative height marks a label for the whole control; zero or more picks one part of
        // it. Labels apply in table order, so the last one for a control stays.
        if (label.bandHeight < 0)
            Name(control->Window(), label.text);
        else
            Name(PartInBand(*control->Window(), label.bandTop, label.bandHeight), label.text);
    }
    for (const Area& area : picture->areas) {
        NimWind* control = page.FindByTag(FieldTag(std::string_view(area.tag)));
        // The same tests as for labels: an area is set on a control inside the page that has a
        // widget, and otherwise skipped.
        if (control && control != &page && control->Window())
            SetLabelArea(*control->Window(), area.place);
    }
}

} // namespace elements
