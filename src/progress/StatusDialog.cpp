#include "progress/StatusDialog.h"

#include "desktop/DialogTemplate.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/Resources.h"
#include "progress/DialogControl.h"
#include "progress/DialogStaticDisplayer.h"
#include "script/NimStringTable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QByteArray>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <memory>
#include <optional>

namespace {

constexpr int kCancelButtonId = 2;
constexpr const char* kTable = "STAT";
constexpr int kCancelLabelEntry = 2;
constexpr int kCancelledEntry = 1;
constexpr std::int64_t kAnimationStepMilliseconds = 2000;
constexpr qint64 kExposeWaitMilliseconds = 2000;
constexpr int kExposePollMilliseconds = 20;
// Set on an icon control by the template, and kept up to date by SetIcon.
constexpr const char* kIconIdProperty = DialogTemplate::kIconIdProperty;
constexpr const char* kAlertProperty = DialogStaticDisplayer::kAlertProperty;
constexpr int kTitlePadding = 4;

/// The status line, read out by a screen reader whenever it changes; a failure is an alert.
class StatusAccessible : public QAccessibleWidget {
public:
    explicit StatusAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StatusBar)
    {
    }
    QAccessible::Role role() const override
    {
        return widget()->property(kAlertProperty).toBool() ? QAccessible::AlertMessage
                                                           : QAccessible::StatusBar;
    }
    QString text(QAccessible::Text t) const override
    {
        // Without the line end the status was written with.
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text().trimmed();
        return QAccessibleWidget::text(t);
    }
};

} // namespace

// The base class gets no Qt parent, so the parent does not delete this dialog. The guarded
// m_parent turns null if the parent is destroyed first.
StatusDialog::StatusDialog(int templateId, QWidget* parent)
    : QDialog(nullptr)
    , m_templateId(templateId)
    , m_parent(parent)
{
}

StatusDialog::~StatusDialog()
{
    if (m_parent)
        m_parent->setEnabled(true);
}

bool StatusDialog::LoadTemplate()
{
    return DialogTemplate::Apply(m_templateId, *this);
}

bool StatusDialog::CreateDialog()
{
    if (!LoadTemplate())
        return false;
    // Known by the window it reports on when its template gives it no title.
    if (windowTitle().isEmpty() && m_parent && !m_parent->window()->windowTitle().isEmpty())
        setWindowTitle(m_parent->window()->windowTitle());
    DrawOwnFrame();
    if (auto* cancel = qobject_cast<QAbstractButton*>(FindDialogControl(this, kCancelButtonId))) {
        cancel->setText(platform::FromAnsi(LookupString("Cancel", kCancelLabelEntry, kTable)));
        // Enter must neither close the dialog nor cancel the call.
        if (auto* push = qobject_cast<QPushButton*>(cancel)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    }
    PlaceOverParent();
    show();
    WaitUntilOnScreen();
    return true;
}

void StatusDialog::WaitUntilOnScreen()
{
    // Until the window system has put the window up, nothing drawn in it is seen, and the
    // session that follows handles no events in its fixed waits. Input waits for later.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed()
        && waited.elapsed() < kExposeWaitMilliseconds) {
        // WaitForMoreEvents sleeps until something happens. This timer ends the sleep after 20 ms,
        // so the 2 second limit is checked even when no event comes.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(kExposePollMilliseconds);
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    repaint();
}

void StatusDialog::PlaceOverParent()
{
    QWidget* owner = m_parent ? m_parent->window() : nullptr;
    if (!owner)
        return;
    // Stays above the wizard as its transient window without becoming its Qt child, whose
    // disabling would disable Cancel too.
    winId();
    // winId() has made the native window, without which windowHandle() would still be null before
    // show().
    if (QWindow* handle = windowHandle()) {
        if (owner->windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }
    QRect frame(QPoint(0, 0), size());
    // A 300 by 100 dialog over a parent centred at (500, 400) goes to (351, 351), as QRect halves
    // 299 and 99 and rounds down.
    frame.moveCenter(owner->frameGeometry().center());
    move(frame.topLeft());
}

void StatusDialog::DrawOwnFrame()
{
    // Without a window manager a dialog has no frame and no title; it draws its own, as the
    // wizard does, and looks the same with one.
    setWindowFlag(Qt::FramelessWindowHint, true);
    QFont bold = font();
    bold.setBold(true);
    m_titleHeight = QFontMetrics(bold).height() + 2 * kTitlePadding;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->move(child->x(), child->y() + m_titleHeight);
    const QSize grown(width(), height() + m_titleHeight);
    if (minimumSize() == maximumSize())
        setFixedSize(grown);
    else
        resize(grown);
}

void StatusDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QRect title(0, 0, width(), m_titleHeight);
    painter.fillRect(title, palette().color(QPalette::Highlight));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::HighlightedText));
    const QRect text = title.adjusted(2 * kTitlePadding, 0, -2 * kTitlePadding, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(bold).elidedText(windowTitle(), Qt::ElideRight, text.width()));
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

DialogStaticDisplayer* StatusDialog::CreateStatusDisplayer(int controlId)
{
    if (controlId == 0)
        return nullptr;
    m_statusDisplayer = std::make_unique<DialogStaticDisplayer>(this, controlId);
    MakeStatusLive();
    return m_statusDisplayer.get();
}

void StatusDialog::MakeStatusLive()
{
    auto* label = qobject_cast<QLabel*>(FindDialogControl(this, m_statusDisplayer->ControlId()));
    if (!label)
        return;
    label->setProperty(kAlertProperty, false);
    if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(label);
        cached && !dynamic_cast<StatusAccessible*>(cached))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    if (!dynamic_cast<StatusAccessible*>(QAccessible::queryAccessibleInterface(label)))
        QAccessible::registerAccessibleInterface(new StatusAccessible(label));
}

void StatusDialog::ShowFailure(std::string_view text)
{
    if (!m_statusDisplayer)
        return;
    m_statusDisplayer->WriteString(text, false);
    AnnounceFailure();
}

void StatusDialog::AnnounceFailure()
{
    if (!m_statusDisplayer)
        return;
    auto* label = qobject_cast<QLabel*>(FindDialogControl(this, m_statusDisplayer->ControlId()));
    if (!label)
        return;
    label->setProperty(kAlertProperty, true);
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // Readers that listen for no alerts hear the name of a line that became an alert.
    QAccessibleEvent renamed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

void StatusDialog::SetIcon(int controlId, int iconId)
{
    auto* control = qobject_cast<QLabel*>(FindDialogControl(this, controlId));
    if (!control)
        return;
    const std::optional<QByteArray> bytes = platform::Resources::Icon(iconId);
    if (!bytes)
        return;
    QPixmap picture;
    // Data that is no picture leaves both the old image and its iconId property, so the two stay
    // in step.
    if (!picture.loadFromData(*bytes))
        return;
    control->setPixmap(picture);
    control->setProperty(kIconIdProperty, iconId);
    control->repaint();
}

// The flag must outlive its use here; null detaches it.
void StatusDialog::SetCancelFlag(bool* flag)
{
    m_cancelFlag = flag;
}

void StatusDialog::StartAnimation(int controlId, int firstIcon, int lastIcon)
{
    m_animationControl = controlId;
    m_firstIcon = firstIcon;
    m_lastIcon = lastIcon;
    m_currentIcon = firstIcon;
    SetIcon(m_animationControl, m_currentIcon);
    m_lastStep = platform::Clock::Milliseconds();
}

void StatusDialog::StopAnimation(int iconId)
{
    // A first icon of 0 marks "no animation" for Animate and IsAnimating. The control id is kept,
    // as the closing icon below needs it.
    m_firstIcon = 0;
    m_lastIcon = 0;
    if (iconId != 0)
        SetIcon(m_animationControl, iconId);
}

void StatusDialog::Animate()
{
    if (m_firstIcon == 0)
        return;
    const std::int64_t now = platform::Clock::Milliseconds();
    if (now - m_lastStep < kAnimationStepMilliseconds)
        return;
    // With icons 5 to 7 the order is 5, 6, 7, 5. A current icon outside the range also returns to
    // the first.
    m_currentIcon = (m_currentIcon >= m_lastIcon || m_currentIcon < m_firstIcon)
        ? m_firstIcon
        : m_currentIcon + 1;
    SetIcon(m_animationControl, m_currentIcon);
    // Counted from now, so a late call moves one icon and does not catch up on missed steps.
    m_lastStep = now;
}

void StatusDialog::OnCancel()
{
    if (!m_cancelTime)
        m_cancelTime = platform::Clock::Milliseconds();
    // The press is answered at once: the status line's interval is for the session's own texts.
    if (m_statusDisplayer)
        m_statusDisplayer->WriteNow(LookupString("Cancelled", kCancelledEntry, kTable), true);
    if (m_cancelFlag)
        *m_cancelFlag = true;
}

void StatusDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would press the default button on Enter, so the key is swallowed here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void StatusDialog::closeEvent(QCloseEvent* event)
{
    // The caption's close box cancels like the button does; the owner closes the window.
    event->ignore();
    OnCancel();
}

void StatusDialog::reject()
{
    OnCancel();
}

// Left empty so that accepting does not close the dialog.
void StatusDialog::accept() { }
