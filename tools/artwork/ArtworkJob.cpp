#include "artwork/ArtworkJob.h"

#include "artwork/ArtDescription.h"
#include "artwork/ArtPainter.h"
#include "artwork/BmpWriter.h"
#include "artwork/PicturePlanner.h"
#include "artwork/ScriptLayout.h"

#include <QDir>
#include <QFile>

namespace artwork {

ArtworkJob::ArtworkJob(QString resources, QString output)
    : m_resources(std::move(resources))
    , m_output(std::move(output))
{
}

bool ArtworkJob::Run(const QStringList& descriptions)
{
    for (const QString& path : descriptions)
        Draw(path);
    if (!m_errors.isEmpty())
        return false;
    return WriteAll();
}

void ArtworkJob::Keep(const std::string& name, const QImage& image, const QString& where)
{
    if (m_images.count(name)) {
        m_errors << where + ": " + QString::fromStdString(name) + " is drawn twice";
        return;
    }
    m_images[name] = image;
}

void ArtworkJob::Draw(const QString& descriptionPath)
{
    ArtDescription description;
    if (!description.Load(descriptionPath)) {
        m_errors << description.Errors();
        return;
    }
    ArtPainter painter(description);
    const QStringList problems = painter.Problems();
    if (!problems.isEmpty()) {
        for (const QString& problem : problems)
            m_errors << descriptionPath + ": " + problem;
        return;
    }

    if (!description.Pictures().empty()) {
        if (description.ScriptPath().isEmpty()) {
            m_errors << descriptionPath + ": pictures are placed by a script; name it";
            return;
        }
        const QString scriptPath = QDir(m_resources).filePath(description.ScriptPath());
        QFile file(scriptPath);
        if (!file.open(QIODevice::ReadOnly)) {
            m_errors << descriptionPath + ": cannot read " + scriptPath + ": " + file.errorString();
            return;
        }
        const QByteArray bytes = file.readAll();
        const ScriptLayout layout
            = ScriptLayout::Read(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (!layout.readToEnd) {
            m_errors << scriptPath
                    + ": the script stops before its end; its pages would be "
                      "missing elements";
            return;
        }
        PicturePlanner planner(description);
        for (const PictureEntry& picture : description.Pictures()) {
            if (auto plan = planner.Plan(picture, layout, m_errors))
                Keep(picture.name, painter.Page(*plan), picture.where);
        }
    }

    const int buttonPixels = painter.ButtonPixels(description.Buttons());
    for (const ButtonEntry& button : description.Buttons()) {
        const QImage normal = painter.Button(button, false, buttonPixels);
        const QImage lit = painter.Button(button, true, buttonPixels);
        if (normal.isNull() || lit.isNull()) {
            m_errors << button.where + ": the text of " + QString::fromStdString(button.name)
                    + " does not fit the button";
            continue;
        }
        Keep(button.name + 'U', normal, button.where);
        Keep(button.name + 'D', lit, button.where);
    }
    for (const ToggleEntry& toggle : description.Toggles()) {
        Keep(toggle.name + 'U', painter.Toggle(toggle, false), toggle.where);
        Keep(toggle.name + 'D', painter.Toggle(toggle, true), toggle.where);
    }
}

bool ArtworkJob::WriteAll()
{
    if (!QDir().mkpath(m_output)) {
        m_errors << m_output + ": cannot be made";
        return false;
    }
    if (!m_previews.isEmpty() && !QDir().mkpath(m_previews)) {
        m_errors << m_previews + ": cannot be made";
        return false;
    }
    for (const auto& [name, image] : m_images) {
        // Resource names carry no extension.
        const QString file = QString::fromStdString(name);
        QString error;
        if (!BmpWriter::Write(image, QDir(m_output).filePath(file), &error))
            m_errors << error;
        if (!m_previews.isEmpty() && !image.save(QDir(m_previews).filePath(file + ".png"), "PNG"))
            m_errors << QDir(m_previews).filePath(file + ".png") + ": cannot be written";
    }
    return m_errors.isEmpty();
}

} // namespace artwork
