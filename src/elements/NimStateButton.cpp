#include "elements/NimStateButton.h"

#include "elements/ActivationKey.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include <algorithm>

NimStateButton::NimStateButton(const ElementLine& line, NimWind* parent, int kind)
    : QAbstractButton(ParentWindow(parent))
    , NimControl(parent)
    , m_kind(static_cast<std::int16_t>(kind == kRadioButton ? kRadioButton : kCheckBox))
{
    SetTag(line.tag);
    SetWindow(this);
    SetControlID(line.controlId);
    SetCommand(line.command);
    SetText(line.text);
    setCheckable(true);
    // Qt makes radio buttons exclusive among the buttons of one parent widget, as the
    // platform does among the buttons of one window: radio buttons of different groups never
    // uncheck each other.
    setAutoExclusive(m_kind == kRadioButton);
    setFocusPolicy(Qt::StrongFocus);
    // The page picture shows behind the caption.
    setAutoFillBackground(false);
    AddFlags(static_cast<std::uint32_t>(line.flags));
    SplitValueText();
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { CheckMarkToggled(on); });
    SetBounds(line.rect);
    if (parentWidget())
        show();
}

NimStateButton::~NimStateButton() = default;

std::int32_t NimStateButton::SetValue(std::int32_t value)
{
    std::int32_t old = NimControl::SetValue(value);
    SetCheckMark(value != 0);
    return old;
}

void NimStateButton::SetValueText(std::string_view text)
{
    SetValue(!text.empty() && text.front() != '0' ? 1 : 0);
}

std::string NimStateButton::GetValueText(int capacity) const
{
    if (GetValue() == 0 || capacity <= 1)
        return {};
    if (GetFlags() & kFlagBoolean)
        return NimWind::GetValueText(capacity);
    return "1";
}

void NimStateButton::SetStyleLetters(char, char second)
{
    if (second == 'T') {
        m_captionAtTop = true;
        update();
    }
}

bool NimStateButton::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Enter acts on a focused button as the space bar does.
        auto* key = static_cast<QKeyEvent*>(event);
        if (elements::TakeActivationKey(*key, elements::ActivationKeys::Enter, [this] {
                if (isEnabled())
                    click();
            }))
            return true;
    }
    // Radio buttons take Tab themselves, so that a group can move the focus past all of its
    // members at once.
    if (m_kind == kRadioButton && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            bool backward = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            // Outside a group nobody moves the focus on; Tab then works as it does elsewhere.
            if (BroadcastEvent(backward ? evFocusPrevious : evFocusNext, 0) == 0)
                focusNextPrevChild(!backward);
            key->accept();
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void NimStateButton::paintEvent(QPaintEvent*)
{
    const bool radio = m_kind == kRadioButton;
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (isDown())
        option.state |= QStyle::State_Sunken;

    QStyle* s = style();
    QRect indicator = s->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, this);
    QRect contents = s->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, this);
    int alignment = Qt::AlignLeft | Qt::TextShowMnemonic;
    alignment |= m_captionAtTop ? Qt::AlignTop : Qt::AlignVCenter;
    if (!radio)
        alignment |= Qt::TextWordWrap;
    if (m_captionAtTop)
        indicator.moveTop(std::max(0, (fontMetrics().height() - indicator.height()) / 2));

    QStyleOptionButton mark = option;
    mark.rect = indicator;
    s->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &mark,
        &painter, this);
    s->drawItemText(
        &painter, contents, alignment, palette(), isEnabled(), text(), QPalette::WindowText);

    if (hasFocus() && !text().isEmpty()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = s->itemTextRect(fontMetrics(), contents, alignment, isEnabled(), text())
                         .intersected(contents);
        s->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void NimStateButton::SetCheckMark(bool on)
{
    if (isChecked() == on)
        return;
    // Qt refuses to uncheck the checked button of an exclusive set, and checking one would
    // uncheck the others; a value set by the program changes this button alone.
    bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(on);
    setAutoExclusive(exclusive);
}

void NimStateButton::CheckMarkToggled(bool on)
{
    if (on != (GetValue() != 0))
        SetValue(on ? 1 : 0);
}
