// brevant-service: receives the wizards' registrations over TLS and plain TCP, stores each one
// durably, and answers with the vendor's commands. Also exports and counts what it stored.

#include "platform/QuitSignals.h"
#include "service/CommandLine.h"
#include "service/Log.h"
#include "service/RegistrationStore.h"
#include "service/Service.h"

#include <QCoreApplication>

#include <cstdio>

#ifndef BREVANT_VERSION
// Stands in only when the build defines no version of its own.
#define BREVANT_VERSION "0.0.0"
#endif

namespace {

// Runs the export and stats commands straight on the database, with no Service and no event loop.
// The data goes to standard output, and the exit code is 0 on success and 1 when the opening or
// the query fails.
int Report(const service::Invocation& invocation)
{
    service::RegistrationStore store(QStringLiteral("brevant-service-report"));
    QString error;
    if (!store.Open(invocation.config.database, invocation.config.stateDir, error)) {
        service::LogError(QStringLiteral("cannot open the database: %1").arg(error));
        return 1;
    }
    bool ok = false;
    // Everything except Stats is treated as an export, so main sends only those two commands here.
    if (invocation.command == service::Invocation::Command::Stats) {
        ok = store.Stats(stdout, error);
    } else {
        qint64 rows = 0;
        // Only the exact text "csv" selects CSV; any other value gives JSON Lines.
        const auto format = invocation.format == QLatin1String("csv")
            ? service::RegistrationStore::Format::Csv
            : service::RegistrationStore::Format::JsonLines;
        ok = store.Export(format, invocation.since, invocation.product, stdout, rows, error);
    }
    if (!ok)
        service::LogError(error);
    return ok ? 0 : 1;
}

} // namespace

// Exits with 2 for a wrong command line, 1 when the service cannot start, and otherwise with the
// code of the event loop.
int main(int argc, char** argv)
{
    // Qt's own event loop costs fewer system calls per socket event than the GLib one, and the
    // service uses nothing of GLib's.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Qt chooses its event dispatcher while this object is built, so the variable must be set by
    // now; a value already in the environment is kept.
    QCoreApplication app(argc, argv);
    QString error;
    const std::optional<service::Invocation> invocation
        = service::ParseCommandLine(app.arguments().mid(1), error);
    if (!invocation) {
        std::fprintf(
            stderr, "brevant-service: %s\n%s", error.toUtf8().constData(), service::Usage());
        return 2;
    }
    switch (invocation->command) {
    case service::Invocation::Command::Help:
        std::fputs(service::Usage(), stdout);
        return 0;
    case service::Invocation::Command::Version:
        std::printf("brevant-service %s\n", BREVANT_VERSION);
        return 0;
    case service::Invocation::Command::Export:
    case service::Invocation::Command::Stats:
        return Report(*invocation);
    case service::Invocation::Command::Serve:
        break;
    }
    // Comes before the service is built, so a failure here leaves nothing to undo.
    if (!platform::QuitOnSignals()) {
        service::LogError(QStringLiteral("cannot catch the quit signals"));
        return 1;
    }
    // Every client connection takes a descriptor, so the limit is raised before the first one can
    // be accepted.
    const quint64 openFiles = service::RaiseOpenFileLimit();
    service::LogInfo(QStringLiteral("open files limit %1").arg(openFiles));
    service::Service running(invocation->config);
    if (!running.Start(error)) {
        service::LogError(error);
        return 1;
    }
    service::LogInfo(QStringLiteral("brevant-service %1 running").arg(BREVANT_VERSION));
    // Blocks until the application is told to quit.
    const int code = app.exec();
    // The event loop has ended, but the application object still exists: declared after it, the
    // service is also destroyed before it.
    running.Stop();
    service::LogInfo(QStringLiteral("brevant-service stopped"));
    return code;
}
