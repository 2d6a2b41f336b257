/*
 * Draws the images of a list of descriptions and writes them out together with a text file of
 * labels. Run passes each description to Draw, which loads it, checks it and collects its results
 * in memory: plain images in m_images, high-density ones in m_scaled and label records in
 * m_labels. WriteAll runs only when m_errors is still empty after the last description, so a fault
 * in any of them leaves the output folder untouched.
 */
#include "artwork/ArtworkJob.h"

#include "artwork/ArtDescription.h"
#include "artwork/ArtPainter.h"
#include "artwork/PicturePlanner.h"
#include "artwork/PictureWriter.h"
#include "artwork/ScriptLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace artwork {

namespace {

// The device pixel ratios drawn besides 1: the usual steps of high-density screens.
constexpr qreal kRatios[] = { 1.5, 2.0 };

// The number is written in its shortest form: 1.5 gives "@1.5x" and 2.0 gives "@2x".
QString RatioSuffix(qreal ratio)
{
    return QStringLiteral("@%1x").arg(ratio);
}

// A tab or line break inside a text would shift the fields or split the record, so each becomes a
// space; a CRLF becomes two. The parameter is a copy, so the caller's text stays as it was.
QString Field(QString text)
{
    // One record a line, fields apart by tabs.
    return text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
}

} // namespace

ArtworkJob::ArtworkJob(QString resources, QString output)
    : m_resources(std::move(resources))
    , m_output(std::move(output))
{
}

// All descriptions are drawn even after one fails, so that their errors are gathered in one run.
bool ArtworkJob::Run(const QStringList& descriptions)
{
    for (const QString& path : descriptions)
        Draw(path);
    if (!m_errors.isEmpty())
        return false;
    return WriteAll();
}

// m_images spans all descriptions of the job, so this catches a name used in two of them, which
// the check inside a single description cannot see. The first image stays and the error keeps
// anything from being written.
void ArtworkJob::Keep(const std::string& name, const QImage& image, const QString& where)
{
    if (m_images.count(name)) {
        m_errors << where + ": " + QString::fromStdString(name) + " is drawn twice";
        return;
    }
    m_images[name] = image;
}

// Calls draw once per ratio, so each size is drawn anew and not enlarged from the plain image. It
// does not look for duplicates itself; Draw calls Keep with the same name first, and that reports
// them.
void ArtworkJob::KeepScaled(const std::string& name, const std::function<QImage(qreal)>& draw)
{
    for (qreal ratio : kRatios)
        m_scaled[name + RatioSuffix(ratio).toStdString()] = draw(ratio);
}

// The first field names the kind of record, and the order of the rest is fixed by the calls in
// Draw. Fields are cleaned before joining, so the only tabs left in the record are the separators.
void ArtworkJob::Describe(const QStringList& fields)
{
    QStringList cleaned;
    for (const QString& field : fields)
        cleaned << Field(field);
    m_labels << cleaned.join('\t');
}

// Errors in loading, in the painter's check or in the script end the work on this description. A
// single picture or button that fails is skipped and the rest go on, to report more faults in one
// run.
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
        // Only pictures need a script; a description with nothing but buttons and toggles may
        // leave it out.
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
        // The array is kept in a variable because the string_view passed to Read only points into
        // it and does not own the data.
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
            // A picture without a plan adds no images or records. The planner is handed m_errors,
            // the same list that decides in Run whether anything is written.
            auto plan = planner.Plan(picture, layout, m_errors);
            if (!plan)
                continue;
            Keep(picture.name, painter.Page(*plan), picture.where);
            // The same plan is used for every ratio, so the texts keep their places on the page
            // and only the density changes.
            KeepScaled(picture.name, [&](qreal ratio) { return painter.Page(*plan, ratio); });
            const QString name = QString::fromStdString(picture.name);
            Describe({ "title", name, picture.title });
            Describe({ "guide", name, picture.guide });
            for (const TextEntry& text : picture.texts)
                Describe({ "text", name, text.text });
            // Entries meant only for a screen reader are in this list too and are written like the
            // rest. A label without a band is recorded with top 0 and height -1.
            for (const LabelEntry& label : picture.labels) {
                Describe({ "label", name, QString::fromStdString(label.tag),
                    QString::number(label.bandTop), QString::number(label.bandHeight),
                    label.text });
            }
            // Where each label is drawn: a click there is a click on its control.
            for (const PlannedText& text : plan->texts) {
                // A planned text without a tag belongs to no control, so there is nothing a click
                // on it could stand for.
                if (text.tag.empty())
                    continue;
                const QRect& box = text.box;
                Describe({ "area", name, QString::fromStdString(text.tag), QString::number(box.x()),
                    QString::number(box.y()), QString::number(box.width()),
                    QString::number(box.height()) });
            }
        }
    }

    // One size is worked out for all buttons of this description, and both states at every ratio
    // use it. It is 0 when no size suits them all.
    const int buttonPixels = painter.ButtonPixels(description.Buttons());
    for (const ButtonEntry& button : description.Buttons()) {
        const QImage normal = painter.Button(button, false, buttonPixels);
        const QImage lit = painter.Button(button, true, buttonPixels);
        if (normal.isNull() || lit.isNull()) {
            m_errors << button.where + ": the text of " + QString::fromStdString(button.name)
                    + " does not fit the button";
            continue;
        }
        // U is the normal state and D the lit one. The loop below repeats this pairing for the
        // scaled images, with false for U and true for D.
        Keep(button.name + 'U', normal, button.where);
        Keep(button.name + 'D', lit, button.where);
        for (bool on : { false, true }) {
            KeepScaled(button.name + (on ? 'D' : 'U'),
                [&](qreal ratio) { return painter.Button(button, on, buttonPixels, ratio); });
        }
        Describe({ "button", QString::fromStdString(button.name), button.text });
    }
    for (const ToggleEntry& toggle : description.Toggles()) {
        Keep(toggle.name + 'U', painter.Toggle(toggle, false), toggle.where);
        Keep(toggle.name + 'D', painter.Toggle(toggle, true), toggle.where);
        for (bool on : { false, true }) {
            KeepScaled(toggle.name + (on ? 'D' : 'U'),
                [&](qreal ratio) { return painter.Toggle(toggle, on, ratio); });
        }
    }
    // These two colours are passed on as #rrggbb text for use outside the images. Either is left
    // out when the description does not define it.
    for (const char* colour : { "focus", "refused" }) {
        if (description.HasColour(colour))
            Describe({ "colour", colour, description.Colour(colour).name() });
    }
    if (!description.RequiredMark().isEmpty())
        Describe({ "mark", description.RequiredMark() });
}

// A folder that cannot be made ends the work at once. A file that cannot be written is only noted,
// so the others are still tried and the result is false at the end.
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
    // The scaled pictures are PNG: 2x is four times the pixels, and the resources keep them
    // as they are.
    for (const auto& [name, image] : m_scaled) {
        const QString file = QDir(m_output).filePath(QString::fromStdString(name));
        // The format is named because the file name does not tell it: a name ending in "@1.5x" has
        // "5x" as its suffix.
        if (!image.save(file, "PNG"))
            m_errors << file + ": cannot be written";
    }
    if (!m_labelsFile.isEmpty()) {
        QDir().mkpath(QFileInfo(m_labelsFile).absolutePath());
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier labels
        // file as it was.
        QSaveFile labels(m_labelsFile);
        // Several descriptions can yield the same colour or mark record; the first is kept and the
        // order of the rest does not change.
        m_labels.removeDuplicates();
        if (!labels.open(QIODevice::WriteOnly)
            || labels.write((m_labels.join('\n') + '\n').toUtf8()) < 0 || !labels.commit())
            m_errors << m_labelsFile + ": cannot be written";
    }
    for (const auto& [name, image] : m_images) {
        // Resource names carry no extension.
        const QString file = QString::fromStdString(name);
        QString error;
        if (!PictureWriter::Write(image, QDir(m_output).filePath(file), &error))
            m_errors << error;
        // Previews are optional and do get the .png extension, unlike the resource written just
        // before from the same image.
        if (!m_previews.isEmpty() && !image.save(QDir(m_previews).filePath(file + ".png"), "PNG"))
            m_errors << QDir(m_previews).filePath(file + ".png") + ": cannot be written";
    }
    return m_errors.isEmpty();
}

} // namespace artwork
