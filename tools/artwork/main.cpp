/*
 * Turns the command line into one artwork job and runs it. The exit code is 0 on success, 1 when
 * the job fails, with its errors on stderr, and 2 when the arguments are unusable.
 */
#include "artwork/ArtworkJob.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

void Usage()
{
    std::fprintf(stderr,
        "usage: brevant-artwork --resources <edition folder> --out <folder> "
        "[--preview <folder>] [--labels <file>] <description>...\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's font classes need the application object, so it is created before the job.
    QGuiApplication app(argc, argv);
    QString resources;
    QString output;
    QString previews;
    QString labels;
    QStringList descriptions;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // An option standing last has no value; it then matches none of the named cases, falls to
        // the "--" branch and ends in the usage text.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--resources" && hasValue)
            resources = args[++i];
        else if (arg == "--out" && hasValue)
            output = args[++i];
        else if (arg == "--preview" && hasValue)
            previews = args[++i];
        else if (arg == "--labels" && hasValue)
            labels = args[++i];
        else if (arg.startsWith("--")) {
            Usage();
            return 2;
        } else
            descriptions << arg;
    }
    if (resources.isEmpty() || output.isEmpty() || descriptions.isEmpty()) {
        Usage();
        return 2;
    }

    artwork::ArtworkJob job(resources, output);
    job.SetPreviewFolder(previews);
    job.SetLabelsFile(labels);
    if (!job.Run(descriptions)) {
        for (const QString& error : job.Errors())
            std::fprintf(stderr, "brevant-artwork: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
