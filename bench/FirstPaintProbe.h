#pragma once

#include <QObject>

class QEvent;
class QWidget;

/// Ends a start-up benchmark's program at the first paint of its window: prints when that
/// happened (steady clock, nanoseconds) and the resident memory then, and leaves at once, so
/// that what is timed is exec to first paint.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};
