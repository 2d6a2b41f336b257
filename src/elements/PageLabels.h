#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class NimWind;

namespace elements {

/// What the pictures say, as tools/artwork drew it: each picture's title, guidance and texts,
/// the label beside each control by tag, the buttons' texts and the focus colours. Read from
/// the generated tables under ":/ACCESS/" the first time it is asked for.
class PageLabels {
public:
    struct Label {
        std::string tag;
        /// The rows of the control the label stands beside; a height of -1 is all of it.
        int bandTop = 0;
        int bandHeight = -1;
        QString text;
    };
    /// Where a control's label is drawn, in the page's coordinates.
    struct Area {
        std::string tag;
        QRect place;
    };
    struct Picture {
        QString title;
        QString guide;
        QStringList texts;
        std::vector<Label> labels;
        std::vector<Area> areas;
    };

    static const PageLabels& Shipped();
    /// Reads tables in the generated format; later lines win.
    void Read(const QString& table);

    const Picture* FindPicture(std::string_view name) const;
    QString ButtonText(std::string_view word) const;
    QColor Colour(const QString& name, const QColor& fallback) const;
    const QString& RequiredMark() const { return m_mark; }

    /// Gives the page, its picture and every control the page's picture labels the accessible
    /// name a sighted user reads beside it, and the label's area as the control's to click;
    /// the navigation buttons take their texts.
    void NamePage(NimWind& page) const;

private:
    std::map<std::string, Picture, std::less<>> m_pictures;
    std::map<std::string, QString, std::less<>> m_buttons;
    std::map<QString, QColor> m_colours;
    QString m_mark;
};

} // namespace elements
