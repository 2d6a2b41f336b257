#include "comms/FileDisplayer.h"

#include "platform/Ansi.h"

#include <QFile>

FileDisplayer::FileDisplayer() = default;

FileDisplayer::~FileDisplayer() = default;

bool FileDisplayer::OpenFile(std::string_view name)
{
    m_file.reset();
    if (name.empty())
        return false;
    auto file = std::make_unique<QFile>(platform::FromAnsi(name));
    // The log shows the user's entries and the call: readable by the user alone, whatever
    // the umask or an older file's mode. Unbuffered, so it holds everything up to a crash.
    const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, kPrivate)
        || !file->setPermissions(kPrivate))
        return false;
    m_file = std::move(file);
    return true;
}

bool FileDisplayer::IsOpen() const
{
    return m_file != nullptr;
}

void FileDisplayer::Clear() { }

void FileDisplayer::Output(const char* text, std::size_t length)
{
    if (m_file && length > 0)
        m_file->write(text, static_cast<qint64>(length));
}
