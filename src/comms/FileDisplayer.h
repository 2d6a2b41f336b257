#pragma once

#include "comms/Displayer.h"

#include <memory>
#include <string_view>

class QFile;

/// Writes the raw bytes of every write to a file, such as a diagnostic log.
class FileDisplayer : public Displayer {
public:
    FileDisplayer();
    ~FileDisplayer() override;

    /// Closes any open file, then creates or truncates the named one (a path in the ANSI code
    /// page). On failure no file is open and later writes go nowhere.
    [[nodiscard]] virtual bool OpenFile(std::string_view name);
    [[nodiscard]] bool IsOpen() const;

    /// A log is never cleared.
    void Clear() override;
    void Output(const char* text, std::size_t length) override;

private:
    std::unique_ptr<QFile> m_file;
};
