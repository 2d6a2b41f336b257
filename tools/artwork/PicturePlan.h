#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

namespace artwork {

/// A text placed on a picture: its role names both its font and its colour.
struct PlannedText {
    QString text;
    QString role;
    QRect box;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wrap = false;
    /// The control a label stands beside; empty for any other text.
    std::string tag {};
};

/// Everything a page picture shows, placed: the painter only draws what stands here.
struct PicturePlan {
    std::string name;
    QRect page;
    QRect band;
    QRect content;
    QRect bar;
    QRect brand;
    QRect logo;
    std::vector<PlannedText> texts;
    /// The frames drawn round edits that have no border of their own.
    std::vector<QRect> fieldFrames;
    /// The areas the controls cover; nothing is drawn there but the plain background.
    std::vector<QRect> controls;
    std::vector<QPoint> stepDots;
    int currentStep = 0;
};

} // namespace artwork
