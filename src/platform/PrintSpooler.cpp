#include "platform/PrintSpooler.h"

#include <cups/cups.h>

namespace platform {

namespace {

// Informational and redirection answers still mean the request was carried out.
bool Succeeded(ipp_status_t status)
{
    return status < IPP_STATUS_ERROR_BAD_REQUEST;
}

} // namespace

bool PrintSpooler::Accepts(const QString& queue, QString* why)
{
    // A name with an instance ("queue/instance") is spooled to the queue itself.
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    cups_dest_t* dest
        = name.isEmpty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (dest == nullptr) {
        *why = QStringLiteral("no such print queue (%1)").arg(LastMessage());
        return false;
    }
    const char* accepting
        = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool accepts = accepting == nullptr || qstrcmp(accepting, "true") == 0;
    if (!accepts) {
        const char* state
            = cupsGetOption("printer-state-message", dest->num_options, dest->options);
        *why = QStringLiteral("the queue is not accepting jobs");
        if (state != nullptr && *state != '\0')
            *why += QStringLiteral(": ") + QString::fromLocal8Bit(state);
    }
    cupsFreeDests(1, dest);
    return accepts;
}

bool PrintSpooler::LastJobTaken()
{
    // The library keeps the status of the thread's last request: the driver's job submission.
    return Succeeded(cupsLastError());
}

QString PrintSpooler::LastMessage()
{
    const char* message = cupsLastErrorString();
    return message ? QString::fromLocal8Bit(message) : QString();
}

} // namespace platform
