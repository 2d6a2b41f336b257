#pragma once

#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/VendorSettings.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <utility>

namespace testsupport {

/// While this lives, addresses and programs go to the test's recorder instead of the
/// desktop (an address with no arguments); it reports what the recorder returns.
class RecordingShell final : public platform::ShellService {
public:
    using Recorder = std::function<bool(const QString& what, const QStringList& args)>;
    explicit RecordingShell(Recorder recorder = {})
        : m_recorder(std::move(recorder))
    {
    }
    void Set(Recorder recorder) { m_recorder = std::move(recorder); }

    bool OpenUrl(const QUrl& url) override { return m_recorder && m_recorder(url.toString(), {}); }
    bool StartProgram(const QString& path, const QStringList& args) override
    {
        return m_recorder && m_recorder(path, args);
    }

private:
    Recorder m_recorder;
    platform::ScopedService<platform::ShellService> m_use { *this };
};

/// A screen of the given resolution while this lives.
class FixedDpi final : public platform::ScreenService {
public:
    explicit FixedDpi(int dpi)
        : m_dpi(dpi)
    {
    }
    void Set(int dpi) { m_dpi = dpi; }
    int LogicalDpiY() override { return m_dpi; }

private:
    int m_dpi;
    platform::ScopedService<platform::ScreenService> m_use { *this };
};

/// The program runs as the given edition while this lives, whatever its resources say.
class AsEdition final : public platform::EditionService {
public:
    explicit AsEdition(platform::Edition edition)
        : m_edition(edition)
    {
    }
    void Set(platform::Edition edition) { m_edition = edition; }
    platform::Edition Current() override { return m_edition; }

private:
    platform::Edition m_edition;
    platform::ScopedService<platform::EditionService> m_use { *this };
};

} // namespace testsupport
