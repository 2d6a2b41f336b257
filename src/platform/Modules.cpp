#include "platform/Modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>

namespace platform {

namespace {

// Where an installed module lies, from the executable's folder; set by the build.
#ifndef BREVANT_MODULE_DIR
#define BREVANT_MODULE_DIR "../lib/brevant"
#endif

#ifdef Q_OS_WIN
constexpr const char* kSuffix = ".dll";
#else
constexpr const char* kSuffix = ".so";
#endif

QString Find(const QStringList& folders, const QString& file)
{
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(file));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return {};
}

} // namespace

void* Modules::Entry(std::string_view module, const char* entry, std::string& why)
{
    const QDir programs(QCoreApplication::applicationDirPath());
    return EntryIn({ programs.path(), programs.filePath(QStringLiteral(BREVANT_MODULE_DIR)) },
        module, entry, why);
}

void* Modules::EntryIn(
    const QStringList& folders, std::string_view module, const char* entry, std::string& why)
{
    const QString name = QString::fromUtf8(module.data(), static_cast<qsizetype>(module.size()))
        + QLatin1String(kSuffix);
    const QString path = Find(folders, name);
    if (path.isEmpty()) {
        why = name.toStdString() + " is not installed";
        return nullptr;
    }
    // Never unloaded: what it made may live as long as the program.
    QLibrary library(path);
    if (!library.load()) {
        why = library.errorString().toStdString();
        return nullptr;
    }
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(library.resolve("brevant_module_version"));
    // A module of another build may disagree on every interface it offers.
    if (version == nullptr || std::strcmp(version(), BREVANT_VERSION) != 0) {
        why = path.toStdString() + " is not of version " BREVANT_VERSION;
        return nullptr;
    }
    void* function = reinterpret_cast<void*>(library.resolve(entry));
    if (function == nullptr)
        why = path.toStdString() + " has no " + entry;
    return function;
}

} // namespace platform
