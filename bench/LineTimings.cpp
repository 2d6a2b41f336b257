// What a person waits for on the modem line, in real time on a pseudo-terminal with the
// simulated line, on whatever display the environment gives (Xvfb with the xcb platform for the
// figures of record). Two modes:
//  - "cancel RUNS": runs each phase of a call RUNS times and, when the phase's text is up,
//    prints "CLICK <phase>\t<window>\t<x>\t<y>": the progress dialog's X window and the
//    screen point of its Cancel button. bench/line-timings clicks there with xdotool and times
//    the dialog's window off the screen from the X server's own events. It also prints
//    "DISPLAY <seconds>", the program's own 3.5 s pause measured beside, the baseline.
//  - "holds RUNS": the hang-up hold, from "Hanging up" to the dialog gone, when the server hangs
//    up first, against the hold when the wizard hangs up itself; a whole call whose server
//    sends its start packet at once, against one that starts later. Medians against their
//    baselines measured beside; exits non-zero when a goal is missed.

#include "Goals.h"
#include "app/RegWind.h"
#include "app/WizardHost.h"
#include "comms/LineService.h"
#include "desktop/DesktopServices.h"
#include "peers/PeerProcess.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "progress/DialogControl.h"
#include "progress/DialogStaticDisplayer.h"
#include "progress/StatusDialog.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

constexpr const char* kTollFree = "1-800-555-0142";
constexpr const char* kAccessNumber = "+44 20 7946 0000";

double Seconds(Steady::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

StatusDialog* ProgressDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = dynamic_cast<StatusDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

std::string StatusOf(StatusDialog* dialog)
{
    auto* label = qobject_cast<QLabel*>(FindDialogControl(dialog, 2012));
    return label ? label->text().trimmed().toStdString() : std::string();
}

// Watches one call: when the status line first shows `at`, notes the time and, if asked, has
// Cancel clicked from outside; notes when the dialog is gone from the screen.
class CallWatch : public QObject {
public:
    CallWatch(std::string at, const char* clickName)
        : m_at(std::move(at))
        , m_clickName(clickName)
    {
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start(5);
    }

    void Written(std::string_view text)
    {
        if (!m_seen
            && QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed()
                == QString::fromStdString(m_at))
            m_seen = Steady::now();
    }
    void SessionEnded()
    {
        if (m_seen && !m_gone)
            m_gone = Steady::now();
    }

    std::optional<double> Elapsed() const
    {
        if (!m_seen || !m_gone)
            return std::nullopt;
        return Seconds(*m_gone - *m_seen);
    }

private:
    void Poll()
    {
        StatusDialog* dialog = ProgressDialog();
        if (dialog && !m_dialog)
            m_dialog = dialog;
        if (m_seen && !m_gone && (!m_dialog || !m_dialog->isVisible())) {
            m_gone = Steady::now();
            return;
        }
        if (!dialog || m_seen || StatusOf(dialog) != m_at)
            return;
        m_seen = Steady::now();
        if (!m_clickName)
            return;
        auto* cancel = qobject_cast<QAbstractButton*>(FindDialogControl(dialog, 2));
        if (!cancel)
            return;
        const QPoint point = cancel->mapToGlobal(cancel->rect().center());
        std::printf("CLICK %s\t%llu\t%d\t%d\n", m_clickName,
            static_cast<unsigned long long>(dialog->winId()), point.x(), point.y());
        std::fflush(stdout);
    }

    std::string m_at;
    const char* m_clickName;
    QTimer m_poll;
    QPointer<StatusDialog> m_dialog;
    std::optional<Steady::time_point> m_seen;
    std::optional<Steady::time_point> m_gone;
};

class Bench {
public:
    explicit Bench(RegWind* window)
        : m_window(window)
    {
    }

    // One call on a fresh simulated line; the seconds from `at` to the dialog gone.
    std::optional<double> Run(const QStringList& peerArgs, const char* number,
        const std::string& at, const char* clickName = nullptr)
    {
        peers::PeerProcess peer(QStringList { "--modem" } + peerArgs);
        if (!peer.Start())
            return std::nullopt;
        if (!platform::Profile::WriteString(LineService::kDeviceSetting, peer.SlavePath()))
            return std::nullopt;
        m_window->SetFieldIn('U', FieldTag(std::string_view("_CAL")), number);
        m_window->BuildProductPacket();
        FieldList record = m_window->UserFields();
        CallWatch watch(at, clickName);
        // A text the session puts up and takes down again without handling events in between
        // is seen as it is written; the dialog is gone at the latest when the session returns.
        if (!clickName)
            DialogStaticDisplayer::SetOutputObserver(
                [&watch](std::string_view text) { watch.Written(text); });
        m_window->RunModemSession(record);
        DialogStaticDisplayer::SetOutputObserver({});
        watch.SessionEnded();
        QApplication::processEvents();
        peer.Stop();
        return watch.Elapsed();
    }

    double Median(int runs, const QStringList& peerArgs, const char* number, const std::string& at)
    {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            if (const std::optional<double> t = Run(peerArgs, number, at))
                times.push_back(*t);
        }
        if (times.size() != static_cast<std::size_t>(runs))
            std::printf("  (%zu of %d runs measured)\n", times.size(), runs);
        return ::Median(times);
    }

    // A whole call, from the register press to the dialog gone.
    double CallMedian(int runs, const QStringList& peerArgs)
    {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            peers::PeerProcess peer(QStringList { "--modem" } + peerArgs);
            if (!peer.Start())
                continue;
            if (!platform::Profile::WriteString(LineService::kDeviceSetting, peer.SlavePath()))
                continue;
            m_window->SetFieldIn('U', FieldTag(std::string_view("_CAL")), kTollFree);
            m_window->BuildProductPacket();
            FieldList record = m_window->UserFields();
            const Steady::time_point start = Steady::now();
            if (m_window->RunModemSession(record))
                times.push_back(Seconds(Steady::now() - start));
            peer.Stop();
        }
        return ::Median(times);
    }

private:
    RegWind* m_window;
};

void RunCancels(Bench& bench, int runs)
{
    struct Phase {
        const char* name;
        QStringList peerArgs;
        const char* number;
        const char* at;
    };
    const Phase phases[] = {
        { "dialling", { "--dial-delay", "20000" }, kTollFree, "Dialing Call" },
        { "X.25 logon", { "--pad", "--pad-call-delay", "20000" }, kAccessNumber, "Connected" },
        { "sending at 300 bit/s", { "--line-rate", "300" }, kTollFree, "Sending your information" },
        { "receiving", { "--reply-delay", "20000" }, kTollFree, "Receiving information" },
        { "chattering line", { "--chatter", "--start-delay", "20000" }, kTollFree, "Connected" },
        { "modem ignoring +++", { "--reply-delay", "20000", "--ignore-escape" }, kTollFree,
            "Receiving information" },
    };
    for (const Phase& phase : phases) {
        for (int i = 0; i < runs; ++i)
            bench.Run(phase.peerArgs, phase.number, phase.at, phase.name);
    }
}

int RunHolds(Bench& bench, int runs)
{
    std::vector<bench::Figure> figures;
    const double itself = bench.Median(runs, {}, kTollFree, "Hanging up");
    const double serverFirst = bench.Median(runs, { "--drop-when-done" }, kTollFree, "Hanging up");
    figures.push_back(
        { "Hang-up hold, the server hanging up first", serverFirst, itself, "s", 1.0 });

    const double later = bench.CallMedian(runs, { "--start-delay", "1500" });
    const double atOnce = bench.CallMedian(runs, { "--start-delay", "0" });
    // No slower, within the runs' own spread; a swallowed start packet costs a resend, 3.5 s.
    figures.push_back({ "A call whose server starts at once", atOnce, later, "s", 1.02 });
    return bench::Report(figures);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::DesktopServices::Install();
    const bool cancel = argc > 1 && std::string(argv[1]) == "cancel";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());
    WizardHost host;
    NimStrStream in(host.FindScript("PAGES").value_or(std::string_view {}));
    PageScriptMgr mgr(&in, host);
    mgr.Run();
    RegWind* window = mgr.Window();
    if (!window) {
        std::fprintf(stderr, "the shipped script made no window\n");
        return 2;
    }
    window->show();
    for (auto [tag, value] :
        { std::pair { "FNAM", "Ada" }, { "LNAM", "Lovelace" }, { "ADD1", "12 St James's Square" },
            { "CITY", "London" }, { "CTRY", "United Kingdom" }, { ";MTH", ";MDR" } })
        window->SetFieldIn('U', FieldTag(std::string_view(tag)), value);

    Bench bench(window);
    int status = 0;
    if (cancel) {
        // The Part's display time of "Connection Cancelled", measured as the program pauses.
        const Steady::time_point held = Steady::now();
        platform::Pause::Milliseconds(3500);
        std::printf("DISPLAY %.3f\n", Seconds(Steady::now() - held));
        std::fflush(stdout);
        RunCancels(bench, runs);
    } else {
        status = RunHolds(bench, runs);
    }
    host.DestroyWindow(window);
    return status;
}
