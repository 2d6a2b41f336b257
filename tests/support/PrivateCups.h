#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace testsupport {

/// A print server of the test's own: cupsd in a temporary folder, listening on a socket there
/// and nowhere else. Its queues: "accepting" writes the PDF it gets to a file in the folder;
/// "rejecting" refuses jobs as a queue after cupsreject does; "stopped" takes jobs and keeps
/// them, as a queue after cupsdisable does; "broken" fails every job, its output file being in
/// a folder that does not exist; "stalled" sends its jobs to a printer that never finishes
/// taking them, so they stay printing. While it runs, this process's print system talks to it.
class PrivateCups {
public:
    static constexpr const char* kAccepting = "accepting";
    static constexpr const char* kRejecting = "rejecting";
    static constexpr const char* kStopped = "stopped";
    static constexpr const char* kBroken = "broken";
    static constexpr const char* kStalled = "stalled";
    /// The state message of the stopped queue.
    static constexpr const char* kStoppedMessage = "Paused by the test";

    PrivateCups();
    /// Ends the server and points the print system back where it was.
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    /// Starts the server and waits until it answers. False, with the reason, when it did not.
    bool Start(std::string* why);
    /// Ends the server, if it runs.
    void Stop();
    /// Whether a cupsd program is installed at all.
    static bool Installed();

    /// The file a queue's jobs are written to.
    QString OutputFile(const char* queue) const;
    /// Waits until the server has finished every job it took; false when one is still pending
    /// after a generous time.
    bool WaitForJobs() const;
    /// The titles of the jobs the queue took, oldest first.
    std::vector<std::string> JobTitles(const char* queue) const;
    /// The ids of the jobs the queue took, oldest first.
    std::vector<int> JobIds(const char* queue) const;

private:
    bool ListenAsPrinter();
    bool WriteConfiguration() const;
    QByteArray FileUri(const char* queue) const;
    std::string ErrorLog() const;

    QTemporaryDir m_dir;
    // The stalled queue's printer: a listening socket that lets connections in and never
    // reads or closes them.
    int m_printer = -1;
    int m_printerPort = 0;
    QProcess m_server;
    QByteArray m_oldServer;
    bool m_hadServer = false;
};

} // namespace testsupport
