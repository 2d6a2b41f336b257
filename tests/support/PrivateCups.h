#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace testsupport {

/// A print server of the test's own: cupsd in a temporary folder, listening on a socket there
/// and nowhere else, with two queues that write the PDF they get to a file in the folder:
/// "accepting" takes jobs, "rejecting" refuses them as a queue stopped with cupsreject does.
/// While it runs, this process's print system talks to it.
class PrivateCups {
public:
    static constexpr const char* kAccepting = "accepting";
    static constexpr const char* kRejecting = "rejecting";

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

private:
    bool WriteConfiguration() const;
    std::string ErrorLog() const;

    QTemporaryDir m_dir;
    QProcess m_server;
    QByteArray m_oldServer;
    bool m_hadServer = false;
};

} // namespace testsupport
