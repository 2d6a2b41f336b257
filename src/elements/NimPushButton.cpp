#include "elements/NimPushButton.h"

#include "elements/ActivationKey.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"

#include <QKeyEvent>
#include <QMouseEvent>

NimPushButton::NimPushButton(const ElementLine& line, NimWind* parent)
    : NimPushButton(parent, kPush)
{
    TakeArguments(line);
}

NimPushButton::NimPushButton(NimWind* parent, int kind)
    : QPushButton(ParentWindow(parent))
    , NimControl(parent)
    , m_kind(kind)
{
    SetWindow(this);
    switch (kind) {
    case kPush:
        setFocusPolicy(Qt::StrongFocus);
        break;
    case kCheckBox:
    case kRadioButton:
        setCheckable(true);
        setAutoExclusive(kind == kRadioButton);
        setFocusPolicy(Qt::StrongFocus);
        break;
    default:
        setFocusPolicy(Qt::ClickFocus);
        break;
    }
    // Mouse and keyboard alike end in Qt's one click: a release over the pressed button, the
    // space bar, or Enter on the default button.
    connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
    if (parentWidget())
        show();
}

NimPushButton::~NimPushButton() = default;

void NimPushButton::TakeArguments(const ElementLine& line)
{
    SetTag(line.tag);
    SetControlID(line.controlId);
    SetCommand(line.command);
    SetText(line.text);
    AddFlags(static_cast<std::uint32_t>(line.flags));
    // A button without a command could send nothing.
    setEnabled(line.command != 0);
    SetBounds(line.rect);
}

void NimPushButton::Clicked()
{
    BroadcastEvent(GetCommand(), 0);
}

void NimPushButton::keyPressEvent(QKeyEvent* event)
{
    // Enter acts on the focused button, whichever is the page's default.
    const bool taken = elements::TakeActivationKey(*event, elements::ActivationKeys::Enter, [this] {
        if (isEnabled())
            click();
    });
    if (!taken)
        QPushButton::keyPressEvent(event);
}

void NimPushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}
