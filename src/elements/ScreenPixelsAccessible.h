#pragma once

#include <QAccessible>

class QObject;

namespace elements {

/// Qt's own interface for a widget that is not one of ours, reporting where it lies in the
/// screen's own pixels as ours do; everything else is Qt's. Asked for through the factory,
/// it takes Qt's interface over from the cache and deletes it with itself.
class ScreenPixelsAccessible : public QAccessibleInterface {
public:
    /// Qt's own interface for the object, wrapped; none when Qt has none.
    static QAccessibleInterface* Wrap(QObject* object);
    /// True while Qt's own interface is being made: the factory stands aside then.
    static bool MakingQtsOwn();

    ~ScreenPixelsAccessible() override;

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QColor foregroundColor() const override;
    QColor backgroundColor() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

private:
    explicit ScreenPixelsAccessible(QAccessibleInterface* qts);

    QAccessibleInterface* m_qts;
    QAccessible::Id m_qtsId;
};

} // namespace elements
