#pragma once

#include "reminders/CancelRegMgr.h"

#include <optional>

namespace testsupport {

/// While this lives, the Cancel Registration dialog presses the button the test names; with
/// none named it waits for a person as usual.
class CancelAnswer final : public CancelRegMgr::Person {
public:
    explicit CancelAnswer(std::optional<CancelRegMgr::Choice> choice = std::nullopt)
        : m_choice(choice)
    {
    }
    void Set(std::optional<CancelRegMgr::Choice> choice) { m_choice = choice; }
    std::optional<CancelRegMgr::Choice> Answer() override { return m_choice; }

private:
    std::optional<CancelRegMgr::Choice> m_choice;
    platform::ScopedService<CancelRegMgr::Person> m_use { *this };
};

} // namespace testsupport
