#pragma once

#include "artwork/PicturePlan.h"

#include <QStringList>

#include <optional>

namespace artwork {

class ArtDescription;
struct PictureEntry;
struct ScriptLayout;

/// Places a picture's texts. Labels go beside the control that has their tag on the page
/// whose GRAPHIC shows the picture, so a picture follows its script. A text that would fall
/// on a control, on another text or off the page is an error, as is a label whose control is
/// not there.
class PicturePlanner {
public:
    explicit PicturePlanner(const ArtDescription& description);

    [[nodiscard]] std::optional<PicturePlan> Plan(
        const PictureEntry& picture, const ScriptLayout& layout, QStringList& errors) const;

private:
    QRect TextBox(const QString& role, const QString& text) const;

    const ArtDescription& m_description;
};

} // namespace artwork
