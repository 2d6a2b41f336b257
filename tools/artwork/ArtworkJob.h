#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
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
    /// Also writes what the pictures say (titles, texts, labels by tag, button texts) as a
    /// table the wizard reads for its accessible names: one record a line, fields apart by
    /// tabs.
    void SetLabelsFile(QString file) { m_labelsFile = std::move(file); }

    /// Reads, places and draws everything first and writes only when all of it succeeded,
    /// so a fault never leaves a mix of old and new pictures.
    [[nodiscard]] bool Run(const QStringList& descriptions);

    const QStringList& Errors() const { return m_errors; }
    const std::map<std::string, QImage>& Images() const { return m_images; }
    /// The same at the higher ratios, named "<name>@1.5x" and "<name>@2x".
    const std::map<std::string, QImage>& ScaledImages() const { return m_scaled; }
    const QStringList& Labels() const { return m_labels; }

private:
    void Draw(const QString& descriptionPath);
    void Keep(const std::string& name, const QImage& image, const QString& where);
    void KeepScaled(const std::string& name, const std::function<QImage(qreal)>& draw);
    void Describe(const QStringList& fields);
    [[nodiscard]] bool WriteAll();

    QString m_resources;
    QString m_output;
    QString m_previews;
    QString m_labelsFile;
    QStringList m_labels;
    std::map<std::string, QImage> m_scaled;
    QStringList m_errors;
    std::map<std::string, QImage> m_images;
};

} // namespace artwork
