// A whole registration over the internet: the shipped wizard, offscreen, from the click on
// Continue to the thank-you page, against brevant-service over loopback TLS. Real time and
// real pauses throughout; the median of several registrations.
//   - the click to the thank-you page, against the two seconds a customer may wait;
//   - the part of it that is line and processor, that is, without the pauses that hold each
//     status up to be read: against 50 ms, and against a bare client's TLS handshake and
//     exchange with the same service, run beside it;
//   - the processor time of the whole registration, against the same registration by modem.

#include "Goals.h"
#include "app/RegWind.h"
#include "app/WizardHost.h"
#include "brevant-load/LoadRun.h"
#include "comms/LineService.h"
#include "comms/tls/QtTlsLink.h"
#include "desktop/DesktopServices.h"
#include "peers/PeerProcess.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "reminders/RegStatusWriter.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"
#include "session/InternetSession.h"
#include "support/TestCertificates.h"
#include "support/WizardWalk.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr double kClickLimitMs = 2000;
constexpr double kLineAndCpuLimitMs = 50;
// The wizard's line and processor part may be this many bare exchanges: the record, the
// progress dialog and the pages come on top of the bytes.
constexpr double kBareExchangeRatio = 5;

using Steady = std::chrono::steady_clock;

double Ms(Steady::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double CpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Real pauses that add up how long the program spent in them.
class MeteredPauses final : public platform::PauseService {
public:
    void Sleep(std::int64_t ms) override
    {
        const auto start = Steady::now();
        platform::PauseService::Real().Sleep(ms);
        m_slept += Ms(Steady::now() - start);
    }
    std::int64_t Length(std::int64_t ms) override
    {
        return platform::PauseService::Real().Length(ms);
    }
    double TakeSlept() { return std::exchange(m_slept, 0.0); }

private:
    double m_slept = 0;
};

struct Click {
    bool ok = false;
    double wallMs = 0;
    double pausedMs = 0;
    double cpuMs = 0;
};

// A fresh wizard walked to the sending page, then the click on Continue by the method.
Click RegisterOnce(WizardHost& host, MeteredPauses& pauses, bool internet)
{
    NimStrStream in(host.FindScript("PAGES").value_or(std::string_view {}));
    PageScriptMgr mgr(&in, host);
    mgr.Run();
    RegWind* window = mgr.Window();
    Click click;
    if (!window)
        return click;
    window->show();
    std::string error = walk::GoToSendingPage(window);
    if (error.empty() && internet)
        error = walk::ChooseInternet(window);
    auto* next = walk::Current<CHoverButton>(window, "-CBT");
    if (error.empty() && next) {
        QCoreApplication::processEvents();
        pauses.TakeSlept();
        const double cpuStart = CpuMs();
        const auto start = Steady::now();
        QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(10, 10));
        // The thank-you page on screen.
        window->repaint();
        click.wallMs = Ms(Steady::now() - start);
        click.cpuMs = CpuMs() - cpuStart;
        click.pausedMs = pauses.TakeSlept();
        const char letter = internet ? RegStatusWriter::kInternet : RegStatusWriter::kModem;
        // The thank-you page is the script's last.
        click.ok = window->LastResult() == letter
            && window->CurrentPageIndex() == window->PageCount() - 1;
    }
    host.DestroyWindow(window);
    return click;
}

class Service {
public:
    bool Start(const testsupport::TestCertificates& certs, const QString& stateDir)
    {
        m_process.start(QStringLiteral(BREVANT_SERVICE_PROGRAM),
            { "serve", "--tls", certs.Certificate("good"), certs.Key("good"), "--tls-port", "0",
                "--tcp-port", "off", "--state-dir", stateDir, "--start-delay", "0" });
        QElapsedTimer clock;
        clock.start();
        while (
            m_port == 0 && clock.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(QLatin1String("LISTEN tls ")))
                    m_port = line.section(u':', -1).toUShort();
            }
        }
        return m_port != 0;
    }
    ~Service()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

struct Figures {
    std::vector<double> click, lineAndCpu, internetCpu, bare, modemCpu;
};

bool WriteSetting(std::string_view key, const std::string& value)
{
    if (platform::Profile::WriteString(key, value))
        return true;
    std::fprintf(stderr, "internet_bench: the settings file could not be written\n");
    return false;
}

bool MeasureInternet(WizardHost& host, MeteredPauses& pauses, Figures& figures)
{
    const testsupport::TestCertificates& certs = testsupport::TestCertificates::Shared();
    QTemporaryDir state;
    Service service;
    if (!certs.Ok() || !service.Start(certs, state.path())) {
        std::fprintf(stderr, "internet_bench: the service did not start\n");
        return false;
    }
    if (!WriteSetting(InternetSession::kCaFileSetting, certs.Authority().toStdString()))
        return false;
    if (!WriteSetting(
            InternetSession::kServerSetting, "localhost:" + std::to_string(service.port())))
        return false;
    load::Target target;
    target.port = service.port();
    target.tls = true;
    target.caPath = certs.Authority();
    for (int i = 0; i < kRuns; ++i) {
        const Click click = RegisterOnce(host, pauses, true);
        if (!click.ok) {
            std::fprintf(stderr, "internet_bench: registration %d over the internet failed\n", i);
            return false;
        }
        figures.click.push_back(click.wallMs);
        figures.lineAndCpu.push_back(click.wallMs - click.pausedMs);
        figures.internetCpu.push_back(click.cpuMs);
        const double bareCpu = CpuMs();
        const auto start = Steady::now();
        if (!load::RegisterOnce(target, load::RegistrationPayloads("LDGL", 1000 + i), 10000).ok) {
            std::fprintf(stderr, "internet_bench: the bare exchange %d failed\n", i);
            return false;
        }
        figures.bare.push_back(Ms(Steady::now() - start));
        std::printf("run %d: click %.1f ms, paused %.1f ms, cpu %.1f ms; bare exchange %.1f ms, "
                    "cpu %.1f ms\n",
            i, click.wallMs, click.pausedMs, click.cpuMs, figures.bare.back(), CpuMs() - bareCpu);
    }
    if (!WriteSetting(InternetSession::kServerSetting, ""))
        return false;
    return true;
}

bool MeasureModem(WizardHost& host, MeteredPauses& pauses, Figures& figures)
{
    for (int i = 0; i < 3; ++i) {
        peers::PeerProcess peer({ "--modem" });
        if (!peer.Start()) {
            std::fprintf(stderr, "internet_bench: the simulated modem did not start\n");
            return false;
        }
        if (!WriteSetting(LineService::kDeviceSetting, peer.SlavePath()))
            return false;
        const Click click = RegisterOnce(host, pauses, false);
        if (!click.ok) {
            std::fprintf(stderr, "internet_bench: registration %d by modem failed\n", i);
            return false;
        }
        figures.modemCpu.push_back(click.cpuMs);
        std::printf("modem run %d: click %.1f ms, cpu %.1f ms\n", i, click.wallMs, click.cpuMs);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    platform::DesktopServices::Install();
    platform::MessageBox::InstallRecorder();
    // The network module's code is linked in, as in the tests.
    platform::ScopedService<TlsLinks> useLinks(QtTlsLinks());
    MeteredPauses pauses;
    platform::ScopedService<platform::PauseService> usePauses(pauses);

    WizardHost host;
    Figures figures;
    const bool measured
        = MeasureInternet(host, pauses, figures) && MeasureModem(host, pauses, figures);
    if (!measured)
        return bench::Report({});
    const double lineAndCpu = Median(figures.lineAndCpu);
    return bench::Report({
        { "internet: click to thank-you page (median)", Median(figures.click), kClickLimitMs, "ms",
            1 },
        { "internet: line + cpu of the click, vs 50 ms", lineAndCpu, kLineAndCpuLimitMs, "ms", 1 },
        { "internet: line + cpu, vs bare TLS exchange", lineAndCpu, Median(figures.bare), "ms",
            kBareExchangeRatio },
        { "internet: cpu of a registration, vs modem", Median(figures.internetCpu),
            Median(figures.modemCpu), "ms", 1 },
    });
}
