#include "service/Log.h"

#include <cstdio>
#include <mutex>

namespace service {

namespace {

void Write(const char* priority, const QString& text)
{
    static std::mutex mutex;
    const QByteArray line = priority + text.toUtf8() + '\n';
    // One write per line, so lines of different threads never mix.
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void LogInfo(const QString& text)
{
    Write("<6>", text);
}

void LogWarning(const QString& text)
{
    Write("<4>", text);
}

void LogError(const QString& text)
{
    Write("<3>", text);
}

} // namespace service
