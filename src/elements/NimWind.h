#pragma once

#include "record/FieldTag.h"
#include "script/NimFont.h"
#include "script/NimList.h"
#include "script/NimRect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Constraint;
class QWidget;

// Event codes; button commands travel the same path with their own numbers.
inline constexpr int evValueChanged = 1001;
inline constexpr int evChoiceMade = 1002;
inline constexpr int evGroupChanged = 1003;
inline constexpr int evFocusPrevious = 1004;
inline constexpr int evFocusNext = 1005;
inline constexpr int evEditLeft = 1007;

/// The base of every element, page and of the registration window: a tag binding it to a
/// record field, a place in the element tree, flag bits, an optional constraint, a value read
/// and written as text, and the path events climb. It is not itself a widget: each concrete
/// class derives from its Qt widget first and from NimWind second, and points m_window at
/// itself. Elements without a widget leave it empty, and every window operation then does
/// nothing or gives an empty result.
class NimWind {
public:
    // Flag bits, given by the script; the lowest ones mean different things to different
    // classes, hence several names for one bit.
    /// Group: its first member is switched on when the group ends.
    static constexpr std::uint32_t kFlagFirstChildOn = 0x0001;
    /// Toggle button: a click can switch it on but not off.
    static constexpr std::uint32_t kFlagSwitchOnOnly = 0x0001;
    /// Combo: has an edit field rather than a drop-down list.
    static constexpr std::uint32_t kFlagEditableCombo = 0x0001;
    /// The value is on or off, and its text is empty while off.
    static constexpr std::uint32_t kFlagBoolean = 0x0002;
    /// Popup: the caption does not show the first list item.
    static constexpr std::uint32_t kFlagKeepPopupCaption = 0x0004;
    /// Push button: the page's default button.
    static constexpr std::uint32_t kFlagDefaultButton = 0x0008;
    /// Only the element's own value is validated, recorded and filled, never its children's.
    static constexpr std::uint32_t kFlagRecordSelfOnly = 0x0100;
    /// Not filled from the record on its page's first visit.
    static constexpr std::uint32_t kFlagNoFirstFill = 0x0200;
    static constexpr std::uint32_t kFlagNoBorder = 0x2000;
    static constexpr std::uint32_t kFlagGroupStart = 0x4000;
    /// Filled on its page's first visit only when the window restores earlier values.
    static constexpr std::uint32_t kFlagFillOnRestoreOnly = 0x8000;

    /// Text buffers of the record protocol: a value is at most 255 bytes.
    static constexpr int kTextCapacity = 256;
    /// Numbers and validated values are read into a buffer of this size.
    static constexpr int kNumberCapacity = 100;

    virtual ~NimWind();
    NimWind(const NimWind&) = delete;
    NimWind& operator=(const NimWind&) = delete;

    virtual NimRect GetBounds() const;
    virtual void SetBounds(const NimRect& rect);
    virtual void OffsetBy(std::int32_t dx, std::int32_t dy);
    virtual void MoveTo(std::int32_t x, std::int32_t y);
    virtual void ResizeTo(std::int32_t width, std::int32_t height);
    [[nodiscard]] virtual bool IsShowable() const;
    /// Shows or hides the window; gives IsShowable().
    virtual bool Show(bool on);
    virtual FieldTag GetTag() const;
    virtual void SetTag(const FieldTag& tag);
    virtual void SetText(std::string_view text);
    /// The window text cut to capacity - 1 bytes.
    virtual std::string GetText(int capacity = kTextCapacity) const;
    virtual void SetValueText(std::string_view text);
    /// The value text read as a decimal number; 0 when it does not begin with one.
    [[nodiscard]] virtual std::int32_t GetValueNumber() const;
    /// The text split off at '^' if there was one, else the window text.
    virtual std::string GetValueText(int capacity = kTextCapacity) const;
    virtual void SetControlID(int id);
    [[nodiscard]] virtual int GetControlID() const;
    /// Passes the event on to the parent unchanged; 0 at the top.
    virtual int HandleEvent(NimWind* source, int code, std::intptr_t param);
    /// Unless quiet, HandleEvent on this element and then on each listener, as the source.
    virtual int BroadcastEvent(int code, std::intptr_t param);
    virtual void AddListener(NimWind* element);
    [[nodiscard]] virtual int CountChildren() const;
    /// Appends the element to the children and makes this element its parent.
    virtual void AddChild(NimWind* element);
    /// This element or the first descendant, depth-first, with the tag.
    virtual NimWind* FindByTag(const FieldTag& tag);
    /// The same search by window text, exactly; an empty text finds nothing.
    virtual NimWind* FindByText(std::string_view text);
    virtual const NimList<NimWind>& GetChildren() const;
    virtual std::uint32_t GetFlags() const;
    /// Gives the old flags.
    virtual std::uint32_t SetFlags(std::uint32_t flags);
    virtual void AddFlags(std::uint32_t flags);
    virtual void SetQuiet(bool quiet);
    virtual void SetConstraint(const Constraint* constraint);
    /// The constraint's check on the first 99 bytes of the value text; true without one.
    [[nodiscard]] virtual bool Validate() const;
    /// Focuses the window and selects bytes start to end of its edit text.
    virtual void SelectText(int start, int end);
    virtual void SetFont(const NimFont& font);
    virtual void ShowChild(const FieldTag& tag, bool on);
    virtual void SetStyleLetters(char first, char second);
    virtual void AddBorder();
    /// Cuts the window text at '^': the label stays on screen, the rest becomes the value.
    virtual void SplitValueText();

    void SetListName(std::string_view name);
    const std::string& GetListName() const { return m_listName; }
    QWidget* Window() const { return m_window; }
    NimWind* GetParent() const { return m_parent; }
    [[nodiscard]] bool IsQuiet() const { return m_quiet; }
    const Constraint* GetConstraint() const { return m_constraint; }
    const FontColor& TextColor() const { return m_textColor; }

    /// A decimal number with optional sign after optional white space, as the value texts
    /// write them; 0 when there is none.
    [[nodiscard]] static std::int32_t ReadDecimal(std::string_view text);

protected:
    NimWind();
    /// Joins the parent's children at once (parent may be none).
    explicit NimWind(NimWind* parent);

    /// Set by the concrete class once its widget exists.
    void SetWindow(QWidget* window) { m_window = window; }
    /// Takes the widget as this element's window, tagged, numbered and placed, and shows it
    /// when it sits in a parent window.
    void PlaceWindow(QWidget* window, const FieldTag& tag, const NimRect& rect, int controlId);

private:
    QWidget* m_window = nullptr;
    FieldTag m_tag;
    NimWind* m_parent = nullptr;
    NimList<NimWind> m_children;
    std::uint32_t m_flags = 0;
    bool m_quiet = false;
    const Constraint* m_constraint = nullptr;
    std::optional<std::string> m_altValue;
    std::string m_listName;
    NimList<NimWind> m_listeners;
    FontColor m_textColor;
};

/// The widget an element made for parent lives in; null when it has no parent.
inline QWidget* ParentWindow(NimWind* parent)
{
    return parent ? parent->Window() : nullptr;
}
