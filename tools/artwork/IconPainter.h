#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QPainter;

namespace artwork {

/// The program's icon from its description (packaging/brevant.icon): one drawing, painted at
/// any size and as SVG, so every size shows the same clock.
class IconPainter {
public:
    /// Reads the description; false with the line and reason in error when it is wrong.
    [[nodiscard]] bool Load(const QString& path, QString& error);
    /// Paints on a square of side pixels.
    void Paint(QPainter& painter, int side) const;

    /// Writes <name>-<size>.png for each size and <name>.svg into folder.
    [[nodiscard]] bool Write(
        const QString& folder, const QString& name, const QList<int>& sizes, QString& error) const;

private:
    struct Hand {
        double angle = 0;
        double length = 0;
        double width = 0;
        QColor colour;
    };
    double m_x = 16, m_y = 16, m_radius = 13;
    QColor m_fill, m_ring, m_pin;
    double m_ringWidth = 2;
    double m_pinRadius = 0;
    QList<Hand> m_hands;
};

} // namespace artwork
