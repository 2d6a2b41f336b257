#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <vector>

namespace testsupport {

/// A running process as /proc shows it.
struct ProcessInfo {
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 group = 0;
    /// Ended, though perhaps not yet collected by its parent.
    bool ended = false;
};

inline bool ReadProcess(const QString& pid, ProcessInfo* info)
{
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name in brackets may hold blanks; the fields after it do not.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 3)
        return false;
    info->pid = pid.toLongLong();
    info->ended = fields[0] == "Z" || fields[0] == "X";
    info->parent = fields[1].toLongLong();
    info->group = fields[2].toLongLong();
    return true;
}

/// Every process that has not ended.
inline std::vector<ProcessInfo> LiveProcesses()
{
    std::vector<ProcessInfo> processes;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        ProcessInfo info;
        bool number = false;
        entry.toLongLong(&number);
        if (number && ReadProcess(entry, &info) && !info.ended)
            processes.push_back(info);
    }
    return processes;
}

/// Whether the process runs still.
inline bool Lives(qint64 pid)
{
    ProcessInfo info;
    return ReadProcess(QString::number(pid), &info) && !info.ended;
}

} // namespace testsupport
