/*
 * Puts a bitmap on the page as a disabled child widget. The script line gives only a position and
 * a name, so the constructor loads the picture first and takes the widget's size from it. Geometry
 * and control identifier are set on the widget directly, as the element is not given the widget
 * through SetWindow.
 */
#include "elements/NimDibWind.h"

#include "script/NimStrStream.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

namespace {

constexpr const char* kControlIdProperty = "controlId";
// Bitmap names are at most 51 characters.
constexpr int kNameLimit = 52;

QWidget* ParentWindow(NimWind* parent)
{
    return parent ? parent->Window() : nullptr;
}

} // namespace

NimDibWind::NimDibWind(NimStrStream& in, NimWind* parent)
    : CDibWnd(ParentWindow(parent))
    , NimWind(parent)
{
    SkipWhite(in);
    std::string tagText;
    if (ReadTagText(in, tagText))
        SetTag(FieldTag(tagText));
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t flags = 0;
    ReadInt(in, x);
    ReadInt(in, y);
    ReadInt(in, flags);
    std::string name;
    ReadWord(in, name, kNameLimit);
    SetFlags(static_cast<std::uint32_t>(flags));
    m_pictureName = name;

    Dib().LoadFromResource(name);
    QSize size = Dib().GetSize();
    setGeometry(x, y, size.width(), size.height());
    setWindowTitle(QStringLiteral("BMap"));
    setProperty(kControlIdProperty, kControlId);
    setEnabled(false);
    // A disabled window is skipped when finding what lies under the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Any nonzero flags value asks for the background palette, whichever bits are set.
    if (flags != 0)
        SetBackgroundPalette(true);
    if (parentWidget())
        show();
}

NimDibWind::~NimDibWind() = default;
