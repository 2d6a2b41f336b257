// brevant-load: plays many wizards at once against a registration service, over TCP or TLS,
// and prints what it measured on one line. With --retry its clients try again until answered;
// with --kills it also runs the service itself and kills it again and again; --audit then
// checks the database against what the clients were told.

#include "brevant-load/Audit.h"
#include "brevant-load/KillLoop.h"
#include "brevant-load/LoadRun.h"
#include "brevant-load/RetryingLoad.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {

const char* const kUsage
    = "usage: brevant-load --port N [--host H] [--tls CA] [--clients N] [--count N] "
      "[--seconds N] [--rate PER_SECOND] [--first SERIAL] [--retries N] [--threads N]\n"
      "       brevant-load --retry --port N [--clients N] [--seconds N] [--audit DATABASE]\n"
      "       brevant-load --kills N [--clients N] [--audit DATABASE] -- SERVICE [ARGUMENTS]\n";

struct Options {
    load::RunSettings run;
    bool retry = false;
    int kills = 0;
    QString audit;
    QStringList service;
};

bool Parse(const QStringList& args, Options& options)
{
    load::RunSettings& settings = options.run;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option == QLatin1String("--retry")) {
            options.retry = true;
            continue;
        }
        if (option == QLatin1String("--")) {
            options.service = args.mid(i + 1);
            return !options.service.isEmpty();
        }
        if (i + 1 >= args.size())
            return false;
        const QString& value = args[++i];
        if (option == QLatin1String("--port"))
            settings.target.port = static_cast<quint16>(value.toUInt());
        else if (option == QLatin1String("--host"))
            settings.target.host = value;
        else if (option == QLatin1String("--tls")) {
            settings.target.tls = true;
            settings.target.caPath = value;
        } else if (option == QLatin1String("--clients"))
            settings.clients = value.toInt();
        else if (option == QLatin1String("--count"))
            settings.count = value.toLongLong();
        else if (option == QLatin1String("--seconds"))
            settings.limitMs = value.toInt() * 1000;
        else if (option == QLatin1String("--rate"))
            settings.rate = value.toDouble();
        else if (option == QLatin1String("--first"))
            settings.firstSerial = value.toLongLong();
        else if (option == QLatin1String("--retries"))
            settings.retries = value.toInt();
        else if (option == QLatin1String("--threads"))
            settings.threads = value.toInt();
        else if (option == QLatin1String("--kills"))
            options.kills = value.toInt();
        else if (option == QLatin1String("--audit"))
            options.audit = value;
        else
            return false;
    }
    return true;
}

load::RetryingLoad::Settings RetrySettings(const load::RunSettings& run)
{
    load::RetryingLoad::Settings settings;
    settings.target = run.target;
    settings.clients = run.clients;
    // A serial base of its own per run, so that runs on one database do not meet.
    settings.firstSerial
        = run.firstSerial > 0 ? run.firstSerial : QDateTime::currentMSecsSinceEpoch() * 1000;
    return settings;
}

/// Prints the run's line and the audit's; the exit code says whether all was sound.
int Report(const QString& line, bool finished, const Options& options,
    const std::vector<load::Acknowledged>& acknowledged)
{
    std::printf("%s\n", line.toUtf8().constData());
    bool sound = finished;
    if (!options.audit.isEmpty()) {
        const load::AuditCounts counts = load::AuditDatabase(
            options.audit, load::RetryingLoad::Settings().product, acknowledged);
        std::printf("%s\n", counts.Line().toUtf8().constData());
        sound = sound && counts.Sound();
    }
    return sound ? 0 : 1;
}

int Kills(const Options& options)
{
    load::KillLoop::Settings kills;
    kills.program = options.service.first();
    kills.arguments = options.service.mid(1);
    kills.kills = options.kills;
    kills.seed = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
    std::printf("kill loop seed %u\n", kills.seed);
    const load::KillRunResult run
        = load::RunKillsUnderLoad(kills, RetrySettings(options.run), options.run.limitMs);
    if (!run.error.isEmpty())
        std::fprintf(stderr, "brevant-load: %s\n", run.error.toUtf8().constData());
    return Report(run.line, run.finished && run.error.isEmpty(), options, run.acknowledged);
}

int Retry(const Options& options)
{
    load::RetryingLoad clients(RetrySettings(options.run));
    QEventLoop wait;
    QObject::connect(&clients, &load::RetryingLoad::Drained, &wait, &QEventLoop::quit);
    clients.Start();
    // The run's time, then as long again at most for the last retries to be answered.
    QTimer::singleShot(options.run.limitMs, &clients, &load::RetryingLoad::Drain);
    QTimer::singleShot(2 * options.run.limitMs, &wait, &QEventLoop::quit);
    wait.exec();
    return Report(clients.Line(), clients.drained(), options, clients.acknowledged());
}

int Plain(const load::RunSettings& settings)
{
    const load::RunResult result = load::RunLoad(settings);
    std::printf(
        "completed %lld failed %lld retried %lld seconds %.3f rate %.1f p50_us %lld p99_us %lld\n",
        static_cast<long long>(result.completed), static_cast<long long>(result.failed),
        static_cast<long long>(result.retried), result.seconds, result.Rate(),
        static_cast<long long>(result.Percentile(0.5)),
        static_cast<long long>(result.Percentile(0.99)));
    if (!result.firstError.isEmpty())
        std::fprintf(
            stderr, "brevant-load: first failure: %s\n", result.firstError.toUtf8().constData());
    return result.failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's own event loop costs fewer system calls per socket event than the GLib one.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    Options options;
    if (!Parse(app.arguments().mid(1), options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.run.clients < 1) {
        std::fprintf(stderr, "brevant-load: at least one client is needed\n");
        return 2;
    }
    if (options.kills > 0) {
        if (options.service.isEmpty()) {
            std::fprintf(stderr, "brevant-load: --kills needs the service after --\n");
            return 2;
        }
        return Kills(options);
    }
    if (options.run.target.port == 0) {
        std::fprintf(stderr, "brevant-load: --port is needed\n");
        return 2;
    }
    return options.retry ? Retry(options) : Plain(options.run);
}
