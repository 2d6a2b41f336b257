#pragma once

#include <QPointer>
#include <QWidget>

namespace elements {

/// The ring a page draws round whichever of its controls has the keyboard focus, in the
/// skin's focus colour; bitmap buttons and page pictures carry no focus look of their own.
/// A control refused by its constraint is ringed in the skin's warning colour until the
/// focus leaves it.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    explicit FocusRing(QWidget* page);

    QWidget* Target() const { return m_target; }
    [[nodiscard]] bool ShowsRefusal() const;

    /// Marks the control as refused; the ring shows it once the control has the focus.
    static void MarkRefused(QWidget* control);
    [[nodiscard]] static bool IsMarkedRefused(const QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow(QWidget* focused);
    void Place();

    QPointer<QWidget> m_target;
};

} // namespace elements
