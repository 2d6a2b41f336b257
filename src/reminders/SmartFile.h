#pragma once

#include <QString>

/// A file known by its full path, with a test for whether it may be written.
class SmartFile {
public:
    SmartFile() = default;
    virtual ~SmartFile() = default;

    /// Whether the file exists; also notes whether it may be written.
    [[nodiscard]] bool CheckStatus();

    const QString& Path() const { return m_path; }
    [[nodiscard]] bool IsWritable() const { return m_writable; }

protected:
    QString m_path;
    bool m_writable = true;
};
