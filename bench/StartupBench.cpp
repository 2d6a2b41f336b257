// Start-up and memory of the wizard against its baselines: a QWizard of six pages of ordinary
// widgets, and the least Qt program showing one 640 x 460 frameless picture with one line of
// text. Each is a whole process on an X server of the benchmark's own, watched from outside:
// exec to the moment its window first shows what it settles on, as a grab of the window's
// pixels after each change (damage) finds it. The programs are taken in turn so that a drift
// of the machine touches each alike.
#include "Goals.h"
#include "support/XFrames.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// First paint at most as late as the QWizard's and 1.3 times the picture with text; resident
// memory at most 1.1 times the QWizard's.
constexpr double kTimeAgainstQWizard = 1.0;
constexpr double kTimeAgainstPicture = 1.3;
constexpr double kMemoryAgainstQWizard = 1.1;
constexpr int kRounds = 15;

struct Series {
    const char* name;
    QString program;
    QStringList arguments;
    std::vector<double> paintedMs, mappedMs, residentMb;
    int stale = 0;
};

// Takes its own copy, so sorting leaves the caller's samples in order. With 21 values it returns
// index 10, the middle one; with an even count, the upper of the middle two.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Run(const QString& display, const QProcessEnvironment& environment, Series& series)
{
    QString why;
    std::optional<xframes::FirstFrames> seen
        = xframes::Watch(display, series.program, series.arguments, environment, &why);
    if (!seen) {
        std::fprintf(stderr, "%s: %s\n", series.name, why.toLocal8Bit().constData());
        return false;
    }
    series.paintedMs.push_back(seen->paintedMs);
    series.mappedMs.push_back(seen->mappedMs);
    series.residentMb.push_back(seen->residentMb);
    series.stale += seen->firstFrameIsPage ? 0 : 1;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    xframes::PrivateDisplay display;
    if (display.Name().isEmpty()) {
        std::fprintf(stderr, "no X server of our own (Xvfb) could be started\n");
        return bench::Report({ { "first paint against the QWizard", 0, 0, "ms", 1 } });
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home.path());

    // Another build's wizard may be measured against the same baselines: --wizard PROGRAM.
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype given = arguments.indexOf(QStringLiteral("--wizard"));
    const QString wizardProgram = given > 0 && given + 1 < arguments.size()
        ? arguments[given + 1]
        : QStringLiteral(BREVANT_WIZARD);
    std::vector<Series> all { { "wizard", wizardProgram, {}, {}, {}, {} },
        { "picture and text", BREVANT_BARE_PROBE, { "--caption" }, {}, {}, {} },
        { "bare picture", BREVANT_BARE_PROBE, {}, {}, {}, {} },
        { "QWizard", BREVANT_QWIZARD_PROBE, {}, {}, {}, {} } };
    bool whole = true;
    for (int round = 0; round < kRounds && whole; ++round) {
        for (Series& series : all)
            whole = whole && Run(display.Name(), environment, series);
    }
    std::printf("%-18s %12s %12s %10s %s\n", "program", "mapped ms", "painted ms", "RSS MB",
        "runs whose first mapped frame was not the page");
    for (const Series& s : all) {
        std::printf("%-18s %12.1f %12.1f %10.1f %d of %zu\n", s.name, Median(s.mappedMs),
            Median(s.paintedMs), Median(s.residentMb), s.stale, s.paintedMs.size());
    }
    const Series& wizard = all[0];
    const double wizardMs = whole ? Median(wizard.paintedMs) : 0;
    return bench::Report({
        { "first paint against the QWizard", wizardMs, Median(all[3].paintedMs), "ms",
            kTimeAgainstQWizard },
        { "first paint against picture and text", wizardMs, Median(all[1].paintedMs), "ms",
            kTimeAgainstPicture },
        { "resident memory at first paint vs QWizard", whole ? Median(wizard.residentMb) : 0,
            Median(all[3].residentMb), "MB", kMemoryAgainstQWizard },
        // Every run shows its page from the moment it is mapped: no stale pixels, no page half
        // drawn.
        { "wizard runs against runs mapped with the page", double(wizard.paintedMs.size()),
            double(int(wizard.paintedMs.size()) - wizard.stale), "runs", 1.0 },
    });
}
