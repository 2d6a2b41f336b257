#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

/// The common file dialogs.
class FileDialogs {
public:
    /// The Save As dialog, opened in the working folder on the suggested name, with no filter
    /// and no default extension; it asks before an existing file is replaced. The absolute path
    /// chosen, or nothing when the person cancelled.
    static std::optional<QString> GetSaveFileName(
        QWidget* parent, const QString& suggestedName, const QString& caption = {});

    /// Test hook: while set, it answers each dialog, given the suggested name, in place of the
    /// dialog and the person.
    using StandIn = std::function<std::optional<QString>(const QString& suggestedName)>;
    static void SetStandIn(StandIn standIn);
};

} // namespace platform
