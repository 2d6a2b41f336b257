#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <string>

namespace artwork {

/// One run of the generator: every picture, button and toggle the given descriptions name,
/// drawn into one folder.
class ArtworkJob {
public:
    /// resources: the edition's resource folder the descriptions' scripts are found in.
    ArtworkJob(QString resources, QString output);

    /// Also writes each image as a PNG into this folder, for looking at.
    void SetPreviewFolder(QString folder) { m_previews = std::move(folder); }

    /// Reads, places and draws everything first and writes only when all of it succeeded,
    /// so a fault never leaves a mix of old and new pictures.
    bool Run(const QStringList& descriptions);

    const QStringList& Errors() const { return m_errors; }
    const std::map<std::string, QImage>& Images() const { return m_images; }

private:
    void Draw(const QString& descriptionPath);
    void Keep(const std::string& name, const QImage& image, const QString& where);
    bool WriteAll();

    QString m_resources;
    QString m_output;
    QString m_previews;
    QStringList m_errors;
    std::map<std::string, QImage> m_images;
};

} // namespace artwork
