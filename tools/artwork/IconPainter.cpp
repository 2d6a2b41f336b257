/*
 * Turns a small text description into icon files. Load reads one statement a line into the
 * members, Paint draws those members on a grid of fixed size scaled to the wanted side, and Write
 * calls Paint once for each PNG size and once more for the SVG. Load has to succeed before the
 * other two give a meaningful picture.
 */
#include "artwork/IconPainter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <QTextStream>
#include <QtMath>

namespace artwork {

namespace {

// Units along each side of the square the description is written in. At a side of 256 the scale is
// 8, so a radius of 13 becomes 104 pixels.
constexpr double kGrid = 32.0;

} // namespace

// Values go straight into the members as they are read and hands are appended, so a failed or
// repeated Load leaves earlier ones behind; start with a new painter instead.
bool IconPainter::Load(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = path + ": " + file.errorString();
        return false;
    }
    QTextStream in(&file);
    int number = 0;
    bool haveFace = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Counted before blank and comment lines are skipped, so that the number in a message
        // matches the one in an editor.
        ++number;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Runs of spaces count as one separator, so columns may be aligned, but tabs do not
        // separate. The line is trimmed and not empty, so there is at least one word.
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        auto fail = [&](const QString& reason) {
            error = QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(reason);
            return false;
        };
        auto numberAt = [&](int index, double& out) {
            bool ok = false;
            out = words.value(index).toDouble(&ok);
            return ok;
        };
        auto colourAt = [&](int index, QColor& out) {
            out = QColor(words.value(index));
            return out.isValid();
        };
        // A statement with the wrong number of words matches no branch and ends as unknown. A
        // second face replaces the first, while hands add up and are painted in the order of their
        // lines.
        if (words[0] == "face" && words.size() == 7) {
            if (!numberAt(1, m_x) || !numberAt(2, m_y) || !numberAt(3, m_radius)
                || !colourAt(4, m_fill) || !colourAt(5, m_ring) || !numberAt(6, m_ringWidth))
                return fail("face <x> <y> <radius> <fill> <ring> <ring width>");
            haveFace = true;
        } else if (words[0] == "hand" && words.size() == 5) {
            Hand hand;
            if (!numberAt(1, hand.angle) || !numberAt(2, hand.length) || !numberAt(3, hand.width)
                || !colourAt(4, hand.colour))
                return fail("hand <angle> <length> <width> <colour>");
            m_hands.append(hand);
        } else if (words[0] == "pin" && words.size() == 3) {
            if (!numberAt(1, m_pinRadius) || !colourAt(2, m_pin))
                return fail("pin <radius> <colour>");
        } else {
            return fail("unknown statement: " + line);
        }
    }
    if (!haveFace) {
        error = path + ": no face";
        return false;
    }
    return true;
}

void IconPainter::Paint(QPainter& painter, int side) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / kGrid, side / kGrid);
    painter.setPen(QPen(m_ring, m_ringWidth));
    painter.setBrush(m_fill);
    painter.drawEllipse(QPointF(m_x, m_y), m_radius, m_radius);
    for (const Hand& hand : m_hands) {
        const double radians = qDegreesToRadians(hand.angle);
        // Angles run clockwise from twelve o'clock. The cosine is subtracted because y grows
        // downwards: from centre (16, 16) with length 8, angle 0 ends at (16, 8) and angle 90 at
        // (24, 16).
        const QPointF tip(
            m_x + hand.length * std::sin(radians), m_y - hand.length * std::cos(radians));
        painter.setPen(QPen(hand.colour, hand.width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(m_x, m_y), tip);
    }
    // Painted last to cover the point where the hands meet. The radius stays 0 without a pin
    // statement, and then nothing is drawn.
    if (m_pinRadius > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_pin);
        painter.drawEllipse(QPointF(m_x, m_y), m_pinRadius, m_pinRadius);
    }
    painter.restore();
}

bool IconPainter::Write(
    const QString& folder, const QString& name, const QList<int>& sizes, QString& error) const
{
    if (!QDir().mkpath(folder)) {
        error = "cannot make " + folder;
        return false;
    }
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the area around the face has to be cleared
        // first.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Paint(painter, size);
        // Painting must be finished before the image is saved.
        painter.end();
        const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, name).arg(size);
        if (!image.save(path, "PNG")) {
            error = "cannot write " + path;
            return false;
        }
    }
    const QString svgPath = QStringLiteral("%1/%2.svg").arg(folder, name);
    QSvgGenerator svg;
    svg.setFileName(svgPath);
    // The side equals the grid, so Paint scales by 1 and the SVG carries the description's own
    // coordinates.
    svg.setSize(QSize(int(kGrid), int(kGrid)));
    svg.setViewBox(QRectF(0, 0, kGrid, kGrid));
    svg.setTitle(name);
    QPainter painter;
    // The PNG files are already in the folder when this fails.
    if (!painter.begin(&svg)) {
        error = "cannot write " + svgPath;
        return false;
    }
    Paint(painter, int(kGrid));
    painter.end();
    return true;
}

} // namespace artwork
