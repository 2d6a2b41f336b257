#pragma once

#include <QImage>
#include <QSize>

#include <string_view>

class QPainter;
class QWidget;

/// One device-independent bitmap from the program's resources, decoded once and drawn at its
/// own size. A resource may be a whole BMP file or a bare bitmap (header, colour table and
/// pixels) as resource compilers store them.
class CDIB {
public:
    CDIB();
    virtual ~CDIB();

    /// Drops the picture held so far; false when the resource is missing or cannot be decoded.
    bool LoadFromResource(std::string_view name);
    /// A resource known by number, as the print view names its pictures.
    bool LoadFromResource(int identifier);
    /// Draws the picture unscaled from the top-left corner, clipped to width x height.
    void PaintScaled(QPainter& painter, int width, int height) const;
    /// The picture's width and height; 0 x 0 without one.
    QSize GetSize() const;

    /// Displays here keep no hardware palette, so realizing one changes no colours.
    virtual int RealizePalette(QWidget* window, bool background);
    virtual void SetBackgroundPalette(bool on);

    bool IsLoaded() const { return !m_image.isNull(); }
    bool BackgroundPalette() const { return m_backgroundPalette; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
    bool m_backgroundPalette = false;
};
