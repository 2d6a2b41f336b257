#pragma once

#include "elements/PictureData.h"

#include <QImage>
#include <QSize>

#include <future>
#include <string>
#include <string_view>

class QPainter;
class QWidget;

/// One device-independent bitmap from the program's resources, drawn at its own size. Loading
/// reads only its header; the pixels are decoded when the picture is first drawn, so pages
/// not yet shown hold no pixels. A resource may be a PNG, a whole BMP file or a bare bitmap
/// (header, colour table and pixels) as resource compilers store them.
class CDIB {
public:
    CDIB();
    virtual ~CDIB();

    /// Drops the picture held so far; false when the resource is missing or its data is
    /// damaged (State tells which). The data is checked whole here, though decoded later.
    [[nodiscard]] bool LoadFromResource(std::string_view name);
    /// A resource known by number, as the print view names its pictures.
    [[nodiscard]] bool LoadFromResource(int identifier);
    /// Draws the picture unscaled from the top-left corner, clipped to width x height.
    void PaintScaled(QPainter& painter, int width, int height) const;
    /// The picture's width and height; 0 x 0 without one.
    QSize GetSize() const;

    /// Displays here keep no hardware palette, so realizing one changes no colours.
    virtual int RealizePalette(QWidget* window, bool background);
    virtual void SetBackgroundPalette(bool on);

    [[nodiscard]] bool IsLoaded() const { return !m_size.isEmpty(); }
    elements::PictureState State() const { return m_state; }
    [[nodiscard]] bool BackgroundPalette() const { return m_backgroundPalette; }
    /// The decoded picture; decoding happens here the first time, or is waited for when
    /// DecodeInBackground started it.
    const QImage& Image() const;
    /// Starts decoding on a thread of its own, for a picture needed soon while the program
    /// still has other work to do; a picture already decoded or decoding is left alone.
    void DecodeInBackground();
    /// Whether the pixels have been decoded yet.
    [[nodiscard]] bool IsDecoded() const { return m_decoded; }
    /// The resource name last loaded.
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    elements::PictureState m_state = elements::PictureState::Missing;
    QSize m_size;
    mutable QImage m_image;
    mutable bool m_decoded = false;
    mutable std::future<QImage> m_decoding;
    /// The device pixel ratio of the variant sized; 1 for the plain picture.
    qreal m_ratio = 1.0;
    bool m_backgroundPalette = false;
};
