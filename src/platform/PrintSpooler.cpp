/*
 * Talks to CUPS through function pointers looked up at run time, which one shared table holds for
 * the life of the program. When the lookup fails, the public calls answer with false, zero, a
 * default status or the load error. Questions about a job or a queue go out as IPP requests built
 * by one helper, and the answers are copied into Qt strings before the response is freed. The id
 * from NewestJob, taken before a page is handed over, can serve as the lower bound for FindJob
 * afterwards.
 */
#include "platform/PrintSpooler.h"

#include <cups/cups.h>

#include <QLibrary>
#include <QStringList>

namespace platform {

namespace {

// The print system's library is loaded when a form is first printed, not at start: it brings
// its own encryption and authentication libraries, which a wizard that never prints would carry.
struct Cups {
    decltype(&ippNewRequest) newRequest = nullptr;
    decltype(&ippAddString) addString = nullptr;
    decltype(&ippAddStrings) addStrings = nullptr;
    decltype(&ippFindAttribute) findAttribute = nullptr;
    decltype(&ippGetString) getString = nullptr;
    decltype(&ippGetCount) getCount = nullptr;
    decltype(&ippGetInteger) getInteger = nullptr;
    decltype(&ippDelete) deleteIpp = nullptr;
    decltype(&cupsUser) user = nullptr;
    decltype(&cupsDoRequest) doRequest = nullptr;
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&cupsGetJobs2) getJobs = nullptr;
    decltype(&cupsFreeJobs) freeJobs = nullptr;
    decltype(&cupsCancelJob2) cancelJob = nullptr;
    // Stays empty when every function was found.
    QString failure;
};

// The pointer type is deduced from the field, which takes it from the CUPS header, so the cast
// follows the declared signature. A missing symbol stores null.
template <typename Function> bool Resolve(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

Cups LoadCups()
{
    Cups cups;
    // Asks for major version 2 of the library. The QLibrary object goes out of scope at the end,
    // but its destructor does not unload, so the pointers stay valid.
    QLibrary library(QStringLiteral("cups"), 2);
    if (!library.load()) {
        cups.failure = library.errorString();
        return cups;
    }
    // Every function or none: a library without one of them is not one we can speak to.
    const bool whole = Resolve(library, "ippNewRequest", cups.newRequest)
        && Resolve(library, "ippAddString", cups.addString)
        && Resolve(library, "ippAddStrings", cups.addStrings)
        && Resolve(library, "ippFindAttribute", cups.findAttribute)
        && Resolve(library, "ippGetString", cups.getString)
        && Resolve(library, "ippGetCount", cups.getCount)
        && Resolve(library, "ippGetInteger", cups.getInteger)
        && Resolve(library, "ippDelete", cups.deleteIpp) && Resolve(library, "cupsUser", cups.user)
        && Resolve(library, "cupsDoRequest", cups.doRequest)
        && Resolve(library, "cupsGetNamedDest", cups.getNamedDest)
        && Resolve(library, "cupsGetOption", cups.getOption)
        && Resolve(library, "cupsFreeDests", cups.freeDests)
        && Resolve(library, "cupsLastError", cups.lastError)
        && Resolve(library, "cupsLastErrorString", cups.lastErrorString)
        && Resolve(library, "cupsGetJobs2", cups.getJobs)
        && Resolve(library, "cupsFreeJobs", cups.freeJobs)
        && Resolve(library, "cupsCancelJob2", cups.cancelJob);
    // The chain stops at the first missing function, so the error text is about that one. The
    // pointers found before it are dropped too, which lets Loaded judge the whole set by
    // newRequest alone.
    if (!whole) {
        cups.failure = library.errorString();
        cups = Cups { .failure = cups.failure };
    }
    return cups;
}

// Loaded once; the library stays for the life of the program.
const Cups& Library()
{
    // A failed load is kept as well: later calls see the same failure and do not try again.
    static const Cups cups = LoadCups();
    return cups;
}

bool Loaded()
{
    return Library().newRequest != nullptr;
}

// Informational and redirection answers still mean the request was carried out.
bool Succeeded(ipp_status_t status)
{
    return status < IPP_STATUS_ERROR_BAD_REQUEST;
}

// A name with an instance ("queue/instance") is spooled to the queue itself.
QByteArray QueueName(const QString& queue)
{
    // "office/draft" becomes "office"; a name without a slash stays whole.
    return queue.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

// IPP_TAG_ZERO accepts a value of whatever type the answer carries. A missing attribute and a
// blank one both come back empty, so callers can test isEmpty to fall back on another source.
QString Text(ipp_t* response, const char* name)
{
    ipp_attribute_t* attribute = Library().findAttribute(response, name, IPP_TAG_ZERO);
    const char* text = attribute ? Library().getString(attribute, 0, nullptr) : nullptr;
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// The keywords that say why, without the one that says there is no reason.
QString Reasons(ipp_t* response, const char* name)
{
    ipp_attribute_t* attribute = Library().findAttribute(response, name, IPP_TAG_KEYWORD);
    QStringList reasons;
    // A missing attribute ends the loop at once and gives an empty string. The values
    // "media-empty" and "toner-low" give "media-empty, toner-low"; a lone "none" gives an empty
    // string.
    for (int i = 0; attribute && i < Library().getCount(attribute); ++i) {
        const char* reason = Library().getString(attribute, i, nullptr);
        if (reason && qstrcmp(reason, "none") != 0)
            reasons << QString::fromUtf8(reason);
    }
    return reasons.join(QStringLiteral(", "));
}

// The caller passes the result to doRequest, which frees it, so only the response is left to
// delete. The count must match the length of the attributes array, since that many pointers are
// read from it.
ipp_t* Request(ipp_op_t operation, const char* uriName, const QByteArray& uri,
    const char* const* attributes, int count)
{
    ipp_t* request = Library().newRequest(operation);
    Library().addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri.constData());
    Library().addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
        Library().user());
    if (attributes) {
        Library().addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
            count, nullptr, attributes);
    }
    return request;
}

QByteArray JobUri(int job)
{
    // Job ids are counted across all queues of the print system, so the URI names no queue.
    return "ipp://localhost/jobs/" + QByteArray::number(job);
}

PrintSpooler::JobState StateOf(int ippState)
{
    using State = PrintSpooler::JobState;
    switch (ippState) {
    case IPP_JSTATE_PENDING:
        return State::Pending;
    case IPP_JSTATE_HELD:
        return State::Held;
    case IPP_JSTATE_PROCESSING:
        return State::Processing;
    case IPP_JSTATE_STOPPED:
        return State::Stopped;
    case IPP_JSTATE_CANCELED:
        return State::Canceled;
    case IPP_JSTATE_ABORTED:
        return State::Aborted;
    case IPP_JSTATE_COMPLETED:
        return State::Completed;
    default:
        return State::Unknown;
    }
}

// Without a response the status keeps its defaults. An answer that lacks the job state leaves it
// Unknown, while the texts become empty.
void ReadJob(int job, PrintSpooler::JobStatus* status)
{
    static const char* const kWanted[]
        = { "job-state", "job-state-reasons", "job-state-message", "job-printer-state-message" };
    ipp_t* response = Library().doRequest(CUPS_HTTP_DEFAULT,
        Request(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", JobUri(job), kWanted, 4), "/");
    if (response == nullptr)
        return;
    if (ipp_attribute_t* state = Library().findAttribute(response, "job-state", IPP_TAG_ENUM))
        status->state = StateOf(Library().getInteger(state, 0));
    // The print system words what stopped a job as its printer's message for the job.
    status->reason = Text(response, "job-state-message");
    if (status->reason.isEmpty())
        status->reason = Text(response, "job-printer-state-message");
    status->reasons = Reasons(response, "job-state-reasons");
    Library().deleteIpp(response);
}

// Serves both Accepts, for the wording of a refusal, and Status. When the queue has no message of
// its own, its reason keywords stand in for it.
void ReadQueue(const QString& queue, PrintSpooler::JobStatus* status)
{
    static const char* const kWanted[]
        = { "printer-state", "printer-state-message", "printer-state-reasons" };
    const QByteArray uri = "ipp://localhost/printers/" + QueueName(queue);
    ipp_t* response = Library().doRequest(CUPS_HTTP_DEFAULT,
        Request(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", uri, kWanted, 3), "/");
    if (response == nullptr)
        return;
    ipp_attribute_t* state = Library().findAttribute(response, "printer-state", IPP_TAG_ENUM);
    status->queueStopped = state && Library().getInteger(state, 0) == IPP_PSTATE_STOPPED;
    status->queueMessage = Text(response, "printer-state-message");
    if (status->queueMessage.isEmpty())
        status->queueMessage = Reasons(response, "printer-state-reasons");
    Library().deleteIpp(response);
}

} // namespace

// Writes to why only when the answer is false.
bool PrintSpooler::Accepts(const QString& queue, QString* why)
{
    if (!Loaded()) {
        *why = QStringLiteral("the print system cannot be reached (%1)").arg(Library().failure);
        return false;
    }
    const QByteArray name = QueueName(queue);
    cups_dest_t* dest = name.isEmpty()
        ? nullptr
        : Library().getNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (dest == nullptr) {
        *why = QStringLiteral("no such print queue (%1)").arg(LastMessage());
        return false;
    }
    // The option strings belong to dest, so they must be used before freeDests below.
    const char* accepting
        = Library().getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // A queue that does not report the option counts as accepting; a value other than "true" is a
    // refusal.
    const bool accepts = accepting == nullptr || qstrcmp(accepting, "true") == 0;
    if (!accepts) {
        const char* state
            = Library().getOption("printer-state-message", dest->num_options, dest->options);
        *why = QStringLiteral("the queue is not accepting jobs");
        JobStatus queueState;
        ReadQueue(queue, &queueState);
        if (state != nullptr && *state != '\0')
            *why += QStringLiteral(": ") + QString::fromLocal8Bit(state);
        else if (!queueState.queueMessage.isEmpty())
            *why += QStringLiteral(": ") + queueState.queueMessage;
    }
    Library().freeDests(1, dest);
    return accepts;
}

// Read this before other calls here that send a request on the same thread, such as FindJob or
// Status: each request replaces the kept status.
bool PrintSpooler::LastJobTaken()
{
    // The library keeps the status of the thread's last request: the driver's job submission.
    return Loaded() && Succeeded(Library().lastError());
}

QString PrintSpooler::LastMessage()
{
    if (!Loaded())
        return Library().failure;
    const char* message = Library().lastErrorString();
    return message ? QString::fromLocal8Bit(message) : QString();
}

// An empty title matches every job and the bound 0 lets every positive id through, so the highest
// id wins.
int PrintSpooler::NewestJob(const QString& queue)
{
    return FindJob(queue, QString(), 0);
}

int PrintSpooler::FindJob(const QString& queue, const QString& title, int after)
{
    if (!Loaded())
        return 0;
    cups_job_t* jobs = nullptr;
    // The 1 limits the list to this user's jobs. Finished jobs are listed too, so one that printed
    // quickly can still be found.
    const int count = Library().getJobs(
        CUPS_HTTP_DEFAULT, &jobs, QueueName(queue).constData(), 1, CUPS_WHICHJOBS_ALL);
    const QByteArray wanted = title.toUtf8();
    int found = 0;
    for (int i = 0; i < count; ++i) {
        // A job without a title matches only when no title is asked for. With matching jobs 41, 43
        // and 45 and after set to 41, found goes to 43 and then 45, in whatever order they are
        // listed.
        const bool named = title.isEmpty() || (jobs[i].title && wanted == jobs[i].title);
        if (named && jobs[i].id > after && jobs[i].id > found)
            found = jobs[i].id;
    }
    Library().freeJobs(count, jobs);
    return found;
}

PrintSpooler::JobStatus PrintSpooler::Status(const QString& queue, int job)
{
    JobStatus status;
    if (!Loaded())
        return status;
    // Two separate requests, so the job and its queue may be seen at slightly different moments.
    // If one gets no response, the other still fills its part.
    ReadJob(job, &status);
    ReadQueue(queue, &status);
    return status;
}

bool PrintSpooler::Cancel(const QString& queue, int job)
{
    // The final 0 cancels the job without purging it from the print system's records.
    return Loaded()
        && Library().cancelJob(CUPS_HTTP_DEFAULT, QueueName(queue).constData(), job, 0)
        == IPP_STATUS_OK;
}

} // namespace platform
