// brevant-load: plays many wizards at once against a registration service, over TCP or TLS,
// and prints what it measured on one line.

#include "brevant-load/LoadRun.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    load::RunSettings settings;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString& option = args[i];
        const QString& value = args[i + 1];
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
        else {
            std::fprintf(stderr,
                "usage: brevant-load --port N [--host H] [--tls CA] [--clients N] [--count N] "
                "[--seconds N] [--rate PER_SECOND] [--first SERIAL] [--retries N] [--threads N]\n");
            return 2;
        }
    }
    if (settings.target.port == 0 || settings.clients < 1) {
        std::fprintf(stderr, "brevant-load: --port and at least one client are needed\n");
        return 2;
    }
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
