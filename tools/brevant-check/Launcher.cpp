// brevant-check: runs the checker of the edition that --edition names (intl by default),
// installed beside it, with the same arguments.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString edition = QStringLiteral("intl");
    // Only the first --edition counts here. If it is the last argument and has no value, intl
    // stands, and the checker that is started reports the missing value.
    int at = args.indexOf(QStringLiteral("--edition"));
    if (at >= 0 && at + 1 < args.size())
        edition = args.at(at + 1);
    if (edition != QLatin1String("intl") && edition != QLatin1String("us")) {
        std::fprintf(stderr, "brevant-check: unknown edition %s (intl or us)\n",
            edition.toLocal8Bit().constData());
        return 2;
    }
    QString program = app.applicationDirPath() + QStringLiteral("/brevant-check-") + edition;
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "brevant-check: %s is missing\n", program.toLocal8Bit().constData());
        return 2;
    }
    QProcess checker;
    // The child uses this process's own streams, so its output needs no copying.
    checker.setProcessChannelMode(QProcess::ForwardedChannels);
    checker.setInputChannelMode(QProcess::ForwardedInputChannel);
    checker.start(program, args);
    // No time limit, since the default would give up after 30 seconds. A checker that cannot start
    // or that crashes gives 2, the same status as an unreadable file.
    if (!checker.waitForFinished(-1) || checker.exitStatus() != QProcess::NormalExit)
        return 2;
    return checker.exitCode();
}
