// A program that sends one message through the configured mail program from inside its event
// loop, as the wizard does, and reports how the send and the loop ended.
#include "platform/MailSystem.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::TerminationSignals::Install();
    QTimer::singleShot(0, [] {
        const QByteArray message = "To: register@verimont.example\nSubject: Smith Registration\n"
                                   "\n>BeginFields\nLNAM:Smith\n>EndFields\n";
        const auto result = platform::MailSystem::Send(message);
        std::printf("sent %d\n", static_cast<int>(result));
        std::fflush(stdout);
    });
    const int status = app.exec();
    std::printf("loop %d requested %d\n", status, platform::TerminationSignals::Requested());
    return status;
}
