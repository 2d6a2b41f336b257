#pragma once

#include <QByteArray>

#include <optional>
#include <string>

namespace testsupport {

/// Sets one environment variable, or unsets it when given no value, for its lifetime, and
/// then puts back what was there before, unset included.
class ScopedEnv {
public:
    explicit ScopedEnv(
        const char* name, std::optional<QByteArray> value = std::nullopt, bool change = true)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (!change)
            return;
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name.c_str(), m_old);
        else
            qunsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    /// Keeps the variable as it is now, to be put back afterwards however a test changes it.
    static ScopedEnv Keep(const char* name) { return ScopedEnv(name, std::nullopt, false); }

private:
    std::string m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace testsupport
