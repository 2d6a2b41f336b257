#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class FieldTag;
struct ConstraintLine;
class NimWind;

/// A rule a field's value must satisfy before its page may be left forward: whether it is
/// required, how short and how long it may be, and whether it must look like an e-mail
/// address or hold only digits. Constraints live in the program-wide constraint list, which
/// owns them; elements only point at them.
class Constraint {
public:
    static constexpr std::uint32_t kFlagRequired = 0x0001;
    static constexpr std::uint32_t kFlagEmailAddress = 0x0008;
    static constexpr std::uint32_t kFlagDigitsOnly = 0x0010;
    /// The greatest length when the script gives no positive one.
    static constexpr std::int32_t kDefaultMaximum = 32767;

    /// No name and no rule beyond the default greatest length; for rules of other kinds.
    Constraint();
    /// A minimum of 0 means none; a maximum that is not positive means kDefaultMaximum.
    Constraint(std::string name, std::uint32_t flags, std::int32_t minimum, std::int32_t maximum);
    virtual ~Constraint();

    /// Tells the user about the first rule the text breaks, and gives false; true when it
    /// breaks none.
    [[nodiscard]] virtual bool Check(std::string_view text) const;
    virtual std::uint32_t GetFlags() const;

    const std::string& GetName() const { return m_name; }
    [[nodiscard]] std::int32_t GetMinimum() const { return m_minimum; }
    [[nodiscard]] std::int32_t GetMaximum() const { return m_maximum; }

private:
    std::string m_name;
    std::uint32_t m_flags = 0;
    std::int32_t m_maximum = kDefaultMaximum;
    std::int32_t m_minimum = 0;
};

/// Appends the constraint CONSTRAINT describes to the list.
Constraint* DefineConstraint(const ConstraintLine& line);
/// The first constraint whose name equals the text exactly, or none.
Constraint* FindConstraint(std::string_view name);
/// Gives the named constraint to the first element with the tag in the whole window and to
/// the one in page (either may be none). False, changing nothing, when no constraint has
/// the name.
[[nodiscard]] bool AttachConstraint(
    NimWind* window, NimWind* page, const FieldTag& tag, std::string_view name);
/// Destroys every constraint; the elements that point at them must be gone by then.
void ClearConstraints();
