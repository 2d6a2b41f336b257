/*
 * Runs a cupsd of the test's own, with its files in a temporary folder and five queues that each
 * behave differently. Start opens the listening socket for the stalled queue, writes the
 * configuration with that socket's port in it, launches the server, and points libcups at it
 * through CUPS_SERVER and cupsSetServer. It returns once all the queues can be seen. Tests then
 * print, wait with WaitForJobs and look at output files, job ids or titles. The destructor stops
 * the server and puts the old CUPS_SERVER back.
 */
#include "support/PrivateCups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace testsupport {

namespace {

constexpr const char* kCupsd = "cupsd";
// Tried when the search path has no cupsd, since /usr/sbin is often missing from an ordinary
// user's path.
constexpr const char* kSystemCupsd = "/usr/sbin/cupsd";
// The machine may be busy: the server gets its time to start and to work off a job.
constexpr int kStartMs = 30000;
constexpr int kJobMs = 30000;
constexpr int kPollMs = 50;
// Must equal the number of entries in the queues table of WriteConfiguration: Start waits for
// exactly this count and would otherwise run into its deadline.
constexpr int kQueues = 5;

// A queue that passes the PDF it gets through unchanged: a queue without a driver would
// never write its file, and this filter only copies what it is given.
constexpr const char* kDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFFILE.PPD"
*Manufacturer: "Test"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "18 18 594 774"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
)ppd";

QString Program()
{
    const QString found = QStandardPaths::findExecutable(kCupsd);
    if (!found.isEmpty())
        return found;
    return QFileInfo(kSystemCupsd).isExecutable() ? QString(kSystemCupsd) : QString();
}

// A file already there is replaced. A short write counts as a failure, just as a failed open does.
bool WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Whether CUPS_SERVER was set is kept apart from its value, so that the destructor can tell an
// empty setting from none.
PrivateCups::PrivateCups()
    : m_oldServer(qgetenv("CUPS_SERVER"))
    , m_hadServer(qEnvironmentVariableIsSet("CUPS_SERVER"))
{
    if (!m_dir.isValid())
        std::abort();
    // The server's filters run as its own user and must reach the spooled files.
    QFile::setPermissions(m_dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);
}

PrivateCups::~PrivateCups()
{
    Stop();
    if (m_hadServer)
        qputenv("CUPS_SERVER", m_oldServer);
    else
        qunsetenv("CUPS_SERVER");
    // Forgets the server and the connection to it, so the next user reads the setting again.
    cupsSetServer(nullptr);
}

// Can be called more than once: the socket is marked closed with -1, and a server that is not
// running is left alone. A server that does not end within 30 seconds of the polite request is
// killed, and the last wait has no limit, so the process is gone on return.
void PrivateCups::Stop()
{
    if (m_printer >= 0) {
        ::close(m_printer);
        m_printer = -1;
    }
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(kStartMs)) {
        m_server.kill();
        m_server.waitForFinished(-1);
    }
}

bool PrivateCups::Installed()
{
    return !Program().isEmpty();
}

QString PrivateCups::OutputFile(const char* queue) const
{
    return m_dir.filePath(QString(queue) + ".pdf");
}

// Needs the port from ListenAsPrinter, which goes into the stalled queue's address.
bool PrivateCups::WriteConfiguration() const
{
    const QDir dir(m_dir.path());
    for (const char* sub : { "etc/ppd", "spool", "cache", "state", "log" }) {
        if (!dir.mkpath(sub))
            return false;
    }
    const QByteArray root = m_dir.path().toLocal8Bit();
    // The server listens only on a socket file in the test's folder, not on a network port. The
    // open policy lets the test submit and query jobs without a password.
    const QByteArray server = "Listen " + root
        + "/cups.sock\n"
          "Browsing No\n"
          "WebInterface No\n"
          "LogLevel info\n"
          "DefaultAuthType None\n"
          "<Location />\nOrder allow,deny\nAllow all\n"
          "</Location>\n"
          "<Policy default>\n<Limit All>\n"
          "Order allow,deny\nAllow all\n</Limit>\n"
          "</Policy>\n";
    // The folders are the test's; a file: device may write into one of them.
    const QByteArray files = "ServerRoot " + root + "/etc\nRequestRoot " + root + "/spool\nTempDir "
        + root + "/spool\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nErrorLog "
        + root + "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " + root
        + "/log/page_log\nFileDevice Yes\n";
    const QByteArray stalled = "socket://127.0.0.1:" + QByteArray::number(m_printerPort);
    struct Queue {
        const char* name;
        QByteArray settings;
    };
    // The stopped queue takes jobs but does not print them. The broken one points into a folder
    // that is not created above, and abort-job makes the server give up such a job instead of
    // trying again. The stalled one connects to a socket on which nothing here accepts or reads.
    const Queue queues[] = {
        { kAccepting, "State Idle\nAccepting Yes\nDeviceURI file://" + FileUri(kAccepting) },
        { kRejecting,
            "State Idle\nAccepting No\nStateMessage Rejecting jobs\nDeviceURI file://"
                + FileUri(kRejecting) },
        { kStopped,
            QByteArray("State Stopped\nAccepting Yes\nStateMessage ") + kStoppedMessage
                + "\nDeviceURI file://" + FileUri(kStopped) },
        { kBroken,
            "State Idle\nAccepting Yes\nErrorPolicy abort-job\nDeviceURI file://" + root
                + "/missing/broken.pdf" },
        { kStalled, "State Idle\nAccepting Yes\nDeviceURI " + stalled },
    };
    QByteArray printers;
    for (const Queue& queue : queues) {
        printers
            += QByteArray("<Printer ") + queue.name + ">\n" + queue.settings + "\n</Printer>\n";
        // The server looks for a queue's driver under the queue's own name, so each queue gets a
        // copy.
        if (!WriteFile(dir.filePath(QString("etc/ppd/") + queue.name + ".ppd"), kDriver))
            return false;
    }
    return WriteFile(dir.filePath("etc/cupsd.conf"), server)
        && WriteFile(dir.filePath("etc/cups-files.conf"), files)
        && WriteFile(dir.filePath("etc/printers.conf"), printers);
}

// A socket that is already open is kept, and its port with it.
bool PrivateCups::ListenAsPrinter()
{
    if (m_printer >= 0)
        return true;
    // Close-on-exec keeps the server process from inheriting the socket; otherwise closing it in
    // Stop would not end it.
    m_printer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one, and getsockname reads back which it
    // was.
    socklen_t length = sizeof address;
    if (m_printer < 0 || ::bind(m_printer, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_printer, 16) != 0
        || ::getsockname(m_printer, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    m_printerPort = ntohs(address.sin_port);
    return true;
}

QByteArray PrivateCups::FileUri(const char* queue) const
{
    return OutputFile(queue).toLocal8Bit();
}

// Gives only the last 4000 bytes, or an empty string if the log cannot be opened.
std::string PrivateCups::ErrorLog() const
{
    QFile file(m_dir.filePath("log/error_log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().right(4000).toStdString() : "";
}

// The text in why is set only on failure, and why must not be null. A server that started but did
// not come up in time is left running for Stop or the destructor to end.
bool PrivateCups::Start(std::string* why)
{
    const QString program = Program();
    if (program.isEmpty()) {
        *why = "cupsd is not installed";
        return false;
    }
    if (!ListenAsPrinter()) {
        *why = "cannot listen for the stalled queue";
        return false;
    }
    if (!WriteConfiguration()) {
        *why = "cannot write the server's configuration in " + m_dir.path().toStdString();
        return false;
    }
    const QString socket = m_dir.filePath("cups.sock");
    m_server.setProgram(program);
    // With -f the server stays in the foreground, so m_server remains the process to watch and
    // stop. The other two options name the files just written, in place of the system's own.
    m_server.setArguments({ "-f", "-c", m_dir.filePath("etc/cupsd.conf"), "-s",
        m_dir.filePath("etc/cups-files.conf") });
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start();
    if (!m_server.waitForStarted(kStartMs)) {
        *why = "cupsd would not start: " + m_server.errorString().toStdString();
        return false;
    }

    // The environment variable also reaches child processes, while cupsSetServer takes effect for
    // libcups in this thread at once. A name that starts with a slash is taken as a socket file.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    cupsSetServer(socket.toLocal8Bit().constData());
    const QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
        if (m_server.state() == QProcess::NotRunning)
            break;
        // The socket file alone does not show that the queues can be used, so the server is also
        // asked for them until all five are listed.
        if (QFileInfo::exists(socket)) {
            cups_dest_t* dests = nullptr;
            const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
            cupsFreeDests(count, dests);
            if (count == kQueues)
                return true;
        }
        QThread::msleep(kPollMs);
    }
    // Takes in output that has already arrived, without waiting for more, so that readAll has it
    // for the message.
    m_server.waitForReadyRead(0);
    *why = "cupsd did not come up: " + m_server.readAll().toStdString() + ErrorLog();
    return false;
}

// Looks at the jobs of every queue and every user. Pending and held jobs count as active too, so a
// job in the stopped or stalled queue makes this return false after 30 seconds. A failed query
// gives -1, not 0, and is simply tried again.
bool PrivateCups::WaitForJobs() const
{
    const QDeadlineTimer deadline(kJobMs);
    while (!deadline.hasExpired()) {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(count, jobs);
        if (count == 0)
            return true;
        QThread::msleep(kPollMs);
    }
    return false;
}

// Includes finished jobs, in ascending order of id. A failed query gives an empty list, the same
// as a queue without jobs.
std::vector<int> PrivateCups::JobIds(const char* queue) const
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(jobs[i].id);
    cupsFreeJobs(count, jobs);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The titles come in the order of their job ids, so they line up with JobIds for the same set of
// jobs. A job without a title gives an empty string, which keeps its place in the list.
std::vector<std::string> PrivateCups::JobTitles(const char* queue) const
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    std::vector<std::pair<int, std::string>> byId;
    // The titles are copied here because cupsFreeJobs releases the originals.
    for (int i = 0; i < count; ++i)
        byId.emplace_back(jobs[i].id, jobs[i].title ? jobs[i].title : "");
    cupsFreeJobs(count, jobs);
    std::sort(byId.begin(), byId.end());
    std::vector<std::string> titles;
    for (auto& [id, title] : byId)
        titles.push_back(std::move(title));
    return titles;
}

} // namespace testsupport
