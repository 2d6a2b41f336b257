#include "reminders/RegStatusWriter.h"

#include "platform/Clock.h"
#include "platform/Profile.h"

#include <QDateTime>

namespace {

constexpr std::size_t kCodeLength = 4;

} // namespace

RegStatusWriter::RegStatusWriter(std::string_view productCode)
    : m_productCode(productCode.substr(0, kCodeLength))
{
}

std::string RegStatusWriter::StatusKey(std::string_view productCode)
{
    return "RegStatus/" + std::string(productCode);
}

std::string RegStatusWriter::FormatStatus(char status, std::chrono::system_clock::time_point when)
{
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch());
    QDateTime local = QDateTime::fromSecsSinceEpoch(seconds.count()).toLocalTime();
    return std::string(1, status) + ' '
        + local.toString(QStringLiteral("yyMMddHHmm")).toStdString();
}

bool RegStatusWriter::WriteStatus(
    char status, std::optional<std::chrono::system_clock::time_point> when) const
{
    // The code names a value below "RegStatus"; a separator in it would put the status under
    // another key.
    if (m_productCode.empty() || m_productCode.find_first_of("/\\") != std::string::npos)
        return false;
    return platform::Profile::WriteString(
        StatusKey(m_productCode), FormatStatus(status, when.value_or(platform::Clock::Now())));
}

char RegStatusWriter::ReadStatus(std::string_view productCode)
{
    std::string code(productCode.substr(0, kCodeLength));
    // A reminder pads a short code (with blanks, or zeros when written by hand); the status is
    // stored under the code itself.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!code.empty()
            && code.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos) {
            std::string text = platform::Profile::ReadString(StatusKey(code));
            if (!text.empty())
                return text[0];
        }
        std::size_t end = code.find_last_not_of(std::string_view(" \0", 2));
        code.resize(end == std::string::npos ? 0 : end + 1);
    }
    return 0;
}
