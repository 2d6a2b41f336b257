// brevant-icons: draws the program's icon from its description at the desktop's sizes.

#include "artwork/IconPainter.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The program's own name counts as an argument, so three operands make four.
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: brevant-icons <description> <folder> <name>\n");
        return 2;
    }
    artwork::IconPainter icon;
    QString error;
    // The second call is skipped when Load fails, so error holds the message of the step that
    // failed.
    if (!icon.Load(args[1], error)
        || !icon.Write(args[2], args[3], { 16, 32, 48, 64, 128, 256 }, error)) {
        std::fprintf(stderr, "brevant-icons: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
