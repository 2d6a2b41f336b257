#pragma once

#include "desktop/FileDialogs.h"
#include "desktop/PrintDialog.h"

#include <functional>
#include <optional>
#include <utility>

namespace testsupport {

/// While this lives, the print dialog is answered by the test's function, which may set the
/// printer up as the person would; without one every dialog is cancelled.
class PrintDialogAnswer final : public platform::PrintDialog {
public:
    using Answer = std::function<bool(QPrinter& printer)>;
    explicit PrintDialogAnswer(Answer answer = {})
        : m_answer(std::move(answer))
    {
    }
    void Set(Answer answer) { m_answer = std::move(answer); }
    bool Ask(QPrinter& printer, QWidget*) override { return m_answer && m_answer(printer); }

private:
    Answer m_answer;
    platform::ScopedService<platform::PrintDialog> m_use { *this };
};

/// While this lives, the Save As dialog is answered by the test's function, given the
/// suggested name; without one every dialog is cancelled.
class SaveAsAnswer final : public platform::FileDialogs {
public:
    using Answer = std::function<std::optional<QString>(const QString& suggestedName)>;
    explicit SaveAsAnswer(Answer answer = {})
        : m_answer(std::move(answer))
    {
    }
    void Set(Answer answer) { m_answer = std::move(answer); }
    std::optional<QString> AskSaveFileName(
        QWidget*, const QString& suggestedName, const QString&) override
    {
        return m_answer ? m_answer(suggestedName) : std::nullopt;
    }

private:
    Answer m_answer;
    platform::ScopedService<platform::FileDialogs> m_use { *this };
};

} // namespace testsupport
