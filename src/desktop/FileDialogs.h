#pragma once

#include "platform/Service.h"

#include <QString>

#include <optional>

class QWidget;

namespace platform {

/// The common file dialogs (Service<FileDialogs>); tests put one in place that answers,
/// given the suggested name, for the dialog and the person.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    /// The Save As dialog, opened in the working folder on the suggested name, with no filter
    /// and no default extension; it asks before an existing file is replaced. The absolute path
    /// chosen, or nothing when the person cancelled.
    [[nodiscard]] static std::optional<QString> GetSaveFileName(
        QWidget* parent, const QString& suggestedName, const QString& caption = {})
    {
        return Service<FileDialogs>::Get().AskSaveFileName(parent, suggestedName, caption);
    }

    [[nodiscard]] virtual std::optional<QString> AskSaveFileName(
        QWidget* parent, const QString& suggestedName, const QString& caption)
        = 0;
    /// The dialogs that wait for the person.
    static FileDialogs& Real();
};

} // namespace platform
