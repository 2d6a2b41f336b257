// Many idle connections against a brevant-service process: it keeps serving another client,
// drops them after its idle time-out, and a lack of descriptors only delays new clients.

#include "ServiceChild.h"
#include "ServiceHarness.h"

#include <cerrno>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::ServiceChild;

/// Plain descriptors rather than Qt sockets: ten thousand of them cost the test's event loop
/// nothing.
class IdleClients {
public:
    ~IdleClients()
    {
        for (int fd : m_fds)
            ::close(fd);
    }

    /// Connects count clients that never send a byte; the number that connected.
    std::size_t Open(quint16 port, std::size_t count)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                break;
            }
            m_fds.push_back(fd);
        }
        return m_fds.size();
    }

    /// How many the service has closed: the start packet read, then the end of the stream.
    std::size_t ClosedByService() const
    {
        std::size_t closed = 0;
        for (int fd : m_fds) {
            char buffer[256];
            ssize_t got = 0;
            while ((got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) { }
            if (got == 0 || (got < 0 && errno == ECONNRESET))
                ++closed;
        }
        return closed;
    }

private:
    std::vector<int> m_fds;
};

/// Raises this process's limit of open files to at least the count, if it may.
bool AllowOpenFiles(rlim_t count)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= count)
        return true;
    limit.rlim_cur = std::max(count, limit.rlim_cur);
    limit.rlim_max = std::max(limit.rlim_max, limit.rlim_cur);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

qint64 Metric(const ServiceChild& service, const QByteArray& name)
{
    return testsupport::MetricValue(testsupport::HttpGet(service.statusPort(), "/metrics"), name);
}

load::LoadClient::Outcome RegisterThrough(const ServiceChild& service, qint64 serial)
{
    load::Target target;
    target.port = service.tcpPort();
    return load::RegisterOnce(target, load::RegistrationPayloads("IDLE", serial), 15000);
}

TEST(IdleConnectionsTest, TenThousandIdleOnesDoNotStopAnotherClientAndAreDroppedInTime)
{
    constexpr std::size_t kIdle = 10000;
    if (!AllowOpenFiles(kIdle + 512))
        GTEST_SKIP() << "this process may not hold " << kIdle << " connections";
    // Started with the usual soft limit of 1024: the service raises its own. The idle time
    // must outlast opening them all, which takes seconds on a loaded machine.
    ServiceChild service({ "--idle-timeout", "10s", "--workers", "2" }, 1024);
    ASSERT_TRUE(service.started());
    IdleClients idle;
    ASSERT_EQ(idle.Open(service.tcpPort(), kIdle), kIdle);
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] { return Metric(service, "brevant_connections_open") == qint64(kIdle); }, 20000))
        << testsupport::HttpGet(service.statusPort(), "/metrics").toStdString();

    const auto served = RegisterThrough(service, 1);
    EXPECT_TRUE(served.ok) << served.error.toStdString();

    ASSERT_TRUE(testsupport::SpinUntil(
        [&] { return Metric(service, "brevant_connections_open") == 0; }, 30000));
    EXPECT_EQ(Metric(service, "brevant_connection_failures_total{reason=\"idle\"}"), qint64(kIdle));
    EXPECT_EQ(idle.ClosedByService(), kIdle);
    EXPECT_TRUE(RegisterThrough(service, 2).ok);
}

TEST(IdleConnectionsTest, AtItsLimitOfOpenFilesTheServiceWaitsQuietlyAndServesOnceRoomIsMade)
{
    // A hard limit the service cannot raise leaves room for 128 clients, fewer than come.
    ServiceChild service({ "--idle-timeout", "2s", "--workers", "2" }, 256, 256);
    ASSERT_TRUE(service.started());
    IdleClients idle;
    ASSERT_EQ(idle.Open(service.tcpPort(), 300), 300u);
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] { return Metric(service, "brevant_connections_open") == 128; }, 10000))
        << testsupport::HttpGet(service.statusPort(), "/metrics").toStdString();
    // The rest wait in the queue, or were turned away, without the listener spinning on them.
    const double before = testsupport::ProcessorSeconds(service.pid());
    QElapsedTimer second;
    second.start();
    testsupport::SpinUntil([] { return false; }, 1000);
    const double used = testsupport::ProcessorSeconds(service.pid()) - before;
    EXPECT_LT(used, 0.25 * second.elapsed() / 1000.0) << "processor seconds while waiting";
    EXPECT_EQ(Metric(service, "brevant_connections_open"), 128);

    // A client turned away as busy tries again, as a wizard's user does.
    load::LoadClient::Outcome served;
    for (int attempt = 0; attempt < 10 && !served.ok; ++attempt)
        served = RegisterThrough(service, 3);
    EXPECT_TRUE(served.ok) << served.error.toStdString();
    EXPECT_TRUE(testsupport::SpinUntil([&] { return idle.ClosedByService() == 300; }, 20000));
    EXPECT_TRUE(RegisterThrough(service, 4).ok);
}

} // namespace
