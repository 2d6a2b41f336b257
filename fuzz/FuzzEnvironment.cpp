#include "FuzzEnvironment.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

namespace {

QTemporaryDir& Root()
{
    static QTemporaryDir root;
    return root;
}

} // namespace

void PrepareProcess(bool widgets)
{
    if (!Root().isValid())
        std::abort();
    QDir root(Root().path());
    for (const char* folder : { "config", "data", "work", "runtime" })
        root.mkpath(folder);
    QFile::setPermissions(root.filePath("runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.filePath("data").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The runs are many and their complaints are expected.
    qputenv("QT_LOGGING_RULES", "*=false");
    QDir::setCurrent(root.filePath("work"));
    // Every wizard saves the status file as it goes; a read-only one is left alone, which
    // spares each run a synchronised write to disk.
    QFile status(root.filePath("data/Brevant.dat"));
    if (status.open(QIODevice::WriteOnly))
        status.close();
    QFile::setPermissions(status.fileName(), QFileDevice::ReadOwner);

    static int argc = 1;
    static char name[] = "brevant-fuzz";
    static char* argv[] = { name, nullptr };
    // Never destroyed: the run ends in exit(), after which Qt's own statics may be gone.
    static QCoreApplication* app
        = widgets ? new QApplication(argc, argv) : new QCoreApplication(argc, argv);
    (void)app;

    platform::MessageBox::InstallRecorder();
    // Nothing is opened or started: every address and program is refused.
    static testsupport::RecordingShell shell;
}

QString Folder()
{
    return Root().path();
}

bool WriteFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size))
        == static_cast<qint64>(size);
}

void Fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace fuzzsupport
