#include "service/Accepting.h"

#include "service/Log.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTimer>

#include <memory>

namespace service {

namespace {

constexpr int kAcceptRetryMs = 100;
// While descriptors stay short the tries go on every tenth of a second; the log hears of it
// only this often.
constexpr int kWarnEveryMs = 10000;

} // namespace

void KeepAccepting(QTcpServer& server)
{
    auto quiet = std::make_shared<QDeadlineTimer>(0);
    QObject::connect(
        &server, &QTcpServer::acceptError, &server, [&server, quiet](QAbstractSocket::SocketError) {
            if (quiet->hasExpired()) {
                LogWarning(
                    QStringLiteral("cannot accept a connection: %1").arg(server.errorString()));
                quiet->setRemainingTime(kWarnEveryMs);
            }
            QTimer::singleShot(kAcceptRetryMs, &server, [&server] { server.resumeAccepting(); });
        });
}

} // namespace service
