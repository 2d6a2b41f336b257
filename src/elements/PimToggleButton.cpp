#include "elements/PimToggleButton.h"

#include "elements/ButtonArguments.h"
#include "script/NimStrStream.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kWordLimit = 100;
constexpr int kCaptionLimit = 99;

bool g_toggleMade = false;

QWidget* ParentWindow(NimWind* parent)
{
    return parent ? parent->Window() : nullptr;
}

} // namespace

PimToggleButton::PimToggleButton(NimStrStream& in, NimWind* parent)
    : QAbstractButton(ParentWindow(parent))
    , NimControl(parent)
{
    auto [tag, rect, controlId, command, flags] = elements::ReadButtonHead(in, elements::Position::Plain);
    SetTag(tag);
    std::string word;
    ReadWord(in, word, kWordLimit);
    std::string caption = elements::ReadButtonCaption(in, kCaptionLimit);

    SetWindow(this);
    SetControlID(controlId);
    SetCommand(command);
    SetText(caption);
    m_bitmaps = elements::BitmapPair(word);
    SetFlags(static_cast<std::uint32_t>(flags) | kFlagBoolean);
    if (!g_toggleMade) {
        g_toggleMade = true;
        setProperty(kGroupStartProperty, true);
    }
    // A click gives it the focus, which it hands on at once; Tab never stops here.
    setFocusPolicy(Qt::ClickFocus);
    SetBounds(rect);
    if (parentWidget())
        show();
}

PimToggleButton::~PimToggleButton() = default;

std::int32_t PimToggleButton::SetValue(std::int32_t value)
{
    std::int32_t old = NimControl::SetValue(value);
    setDown(value != 0);
    update();
    return old;
}

void PimToggleButton::SetValueText(std::string_view text)
{
    // What it recorded must refill it as on, or the next collection would record it empty.
    if (!text.empty() && text == NimWind::GetValueText(kTextCapacity)) {
        SetValue(1);
        return;
    }
    NimControl::SetValueText(text);
}

void PimToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // By the value as well: a keyboard click takes Qt's pressed look away from a button that
    // is on.
    m_bitmaps.Paint(painter, isDown() || GetValue() != 0);
}

void PimToggleButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    bool inside = rect().contains(event->position().toPoint());
    if (inside && (!(GetFlags() & kFlagSwitchOnOnly) || GetValue() == 0))
        SetValue(1 - GetValue());
    QAbstractButton::mouseReleaseEvent(event);
    // Qt's release leaves the pressed look; a button that is on shows it again.
    SetValue(GetValue());
}

void PimToggleButton::focusInEvent(QFocusEvent*)
{
    BroadcastEvent(evFocusNext, 0);
}

void PimToggleButton::focusOutEvent(QFocusEvent*) { }
