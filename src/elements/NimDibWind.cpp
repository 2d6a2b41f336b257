#include "elements/NimDibWind.h"

#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

namespace {

constexpr const char* kControlIdProperty = "controlId";
// Bitmap names are at most 51 characters.

} // namespace

NimDibWind::NimDibWind(const ElementLine& line, NimWind* parent)
    : CDibWnd(ParentWindow(parent))
    , NimWind(parent)
{
    SetTag(line.tag);
    const std::int32_t flags = line.flags;
    SetFlags(static_cast<std::uint32_t>(flags));
    m_pictureName = line.word;

    // A missing or damaged picture keeps that state, which the checker reports; the window
    // keeps its place in the layout either way.
    (void)Dib().LoadFromResource(line.word);
    QSize size = Dib().GetSize();
    setGeometry(line.rect.left, line.rect.top, size.width(), size.height());
    setWindowTitle(QStringLiteral("BMap"));
    setProperty(kControlIdProperty, kControlId);
    setEnabled(false);
    // A disabled window is skipped when finding what lies under the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (flags != 0)
        SetBackgroundPalette(true);
    if (parentWidget())
        show();
}

NimDibWind::~NimDibWind() = default;
