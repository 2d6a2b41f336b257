#pragma once

#include "elements/ChoiceGroup.h"
#include "elements/DialerControl.h"
#include "elements/NimControl.h"
#include "elements/NimWind.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Small element classes for the tests: the real element classes of buttons, edits and groups
// are built elsewhere on the same two bases.
namespace elementtest {

inline QWidget* WindowOf(NimWind* parent)
{
    return parent ? parent->Window() : nullptr;
}

/// An element with no window, as the data holders are.
class BareControl : public NimControl {
public:
    explicit BareControl(NimWind* parent = nullptr, std::string_view tag = "????")
        : NimControl(parent)
    {
        SetTag(FieldTag(tag));
    }
    using NimControl::ReadDecimal;
};

struct Event {
    std::string at;
    NimWind* source = nullptr;
    int code = 0;
    std::intptr_t param = 0;
    bool operator==(const Event&) const = default;
};

/// A windowless element that writes every event it handles to a shared log, then passes it
/// on to its own parent.
class EventLog : public NimControl {
public:
    EventLog(std::vector<Event>& log, std::string name, NimWind* parent = nullptr, int result = 0)
        : NimControl(parent)
        , m_log(log)
        , m_name(std::move(name))
        , m_result(result)
    {
    }

    int HandleEvent(NimWind* source, int code, std::intptr_t param) override
    {
        m_log.push_back({ m_name, source, code, param });
        int passed = NimControl::HandleEvent(source, code, param);
        return m_result ? m_result : passed;
    }

private:
    std::vector<Event>& m_log;
    std::string m_name;
    int m_result;
};

/// A top-level window element to hang pages in.
class TestWindow : public QWidget, public NimWind {
public:
    TestWindow()
    {
        SetWindow(this);
        resize(640, 460);
    }
    int rightPresses = 0;
    int leftPresses = 0;
    int contextMenus = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class TestButton : public QPushButton, public NimControl {
public:
    TestButton(NimWind* parent, std::string_view tag, int controlId, std::string_view text = {})
        : QPushButton(WindowOf(parent))
        , NimControl(parent)
    {
        SetTag(FieldTag(tag));
        SetWindow(this);
        SetControlID(controlId);
        SetText(text);
        if (parentWidget())
            show();
    }
};

/// A text widget of any kind as an element.
template <typename Widget> class TestTextElement : public Widget, public NimWind {
public:
    TestTextElement(NimWind* parent, std::string_view tag, std::string_view text = {})
        : Widget(WindowOf(parent))
        , NimWind(parent)
    {
        SetTag(FieldTag(tag));
        SetWindow(this);
        SetText(text);
        if (this->parentWidget())
            this->show();
    }
};

using TestEdit = TestTextElement<QLineEdit>;
using TestLabel = TestTextElement<QLabel>;

/// Stands in for the method group: its choice is set by the test.
class TestChoiceGroup : public QWidget, public NimWind, public ChoiceGroup {
public:
    TestChoiceGroup(NimWind* parent, std::string_view tag)
        : QWidget(WindowOf(parent))
        , NimWind(parent)
    {
        SetTag(FieldTag(tag));
        SetWindow(this);
    }
    NimWind* CurrentChoice() const override { return choice; }
    NimWind* choice = nullptr;
};

/// Stands in for the country dialer: remembers what it was told.
class TestDialer : public QWidget, public NimWind, public DialerControl {
public:
    TestDialer(NimWind* parent, std::string_view tag)
        : QWidget(WindowOf(parent))
        , NimWind(parent)
    {
        SetTag(FieldTag(tag));
        SetWindow(this);
    }
    void EnableDialer(bool on) override { calls.push_back(on); }
    std::vector<bool> calls;
};

/// A window element that keeps every event that reaches it.
class EventWindow : public TestWindow {
public:
    int HandleEvent(NimWind* source, int code, std::intptr_t param) override
    {
        events.push_back({ "window", source, code, param });
        return 0;
    }
    std::vector<Event> events;
};

/// One element line read as the interpreter reads it, the keyword already read. Rectangles
/// build on the one read before by any test of the program, as they do in a script. The word
/// after the line, when asked for, shows where the reading stopped.
inline ElementLine LineOf(Keyword keyword, std::string_view text, std::string* next = nullptr,
    const NimStringList* list = nullptr)
{
    static LineReader reader;
    NimStrStream in(text);
    ElementLine line = reader.Read(keyword, in);
    line.list = list;
    if (next)
        ReadWord(in, *next);
    return line;
}

/// The keyword each element class is made by.
template <typename T> struct KeywordOf;
#define ELEMENT_KEYWORD(Class, Word)                                                               \
    template <> struct KeywordOf<Class> {                                                          \
        static constexpr Keyword value = Keyword::Word;                                            \
    }
ELEMENT_KEYWORD(class NimCaption, Caption);
ELEMENT_KEYWORD(class NimValueCaption, ValueCaption);
ELEMENT_KEYWORD(class NimStateButton, CheckBox);
ELEMENT_KEYWORD(class NimPushButton, PushButton);
ELEMENT_KEYWORD(class NimDibWind, Graphic);
ELEMENT_KEYWORD(class CHoverButton, HoverButton);
ELEMENT_KEYWORD(class PimToggleButton, ToggleButton);
ELEMENT_KEYWORD(class NimBasicGroup, BasicGroup);
ELEMENT_KEYWORD(class NimGroupWindow, Group);
ELEMENT_KEYWORD(class NimMultiGroup, MultiGroup);
ELEMENT_KEYWORD(class NimBasicWindow, HorizRule);
ELEMENT_KEYWORD(class NimHorizRule, HorizRule);
ELEMENT_KEYWORD(class NimEdit, Edit);
ELEMENT_KEYWORD(class NimCombo, Combo);
ELEMENT_KEYWORD(class CtryDialerWind, CountryDialer);
ELEMENT_KEYWORD(class NimDataHolder, DataHolder);
ELEMENT_KEYWORD(class NimClearButton, ClearButton);
ELEMENT_KEYWORD(class NimBox, Box);
ELEMENT_KEYWORD(class NimRegPage, Page);
ELEMENT_KEYWORD(class MethodPage, MethodPage);
ELEMENT_KEYWORD(class ModemPage, ModemPage);
#undef ELEMENT_KEYWORD

/// Makes an element of class T from one script line, the keyword already read.
template <typename T, typename... Extra>
T* MakeElement(const std::string& text, NimWind* parent, Extra... extra)
{
    return new T(LineOf(KeywordOf<T>::value, text), parent, extra...);
}

/// A list as LIST reads it; text stands after the keyword.
inline std::unique_ptr<NimStringList> ReadList(const std::string& text)
{
    NimStrStream in(text);
    return std::make_unique<NimStringList>(in);
}

} // namespace elementtest
