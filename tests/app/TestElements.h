#pragma once

#include "app/RegWind.h"
#include "app/WizardHost.h"
#include "elements/NimControl.h"
#include "elements/NimWind.h"
#include "platform/Ansi.h"
#include "script/ElementLine.h"
#include "script/NimStrStream.h"
#include "script/PageScriptMgr.h"

#include <QCheckBox>
#include <QLineEdit>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Small real widgets standing for the edit and toggle controls, so the window's record
// handling can be driven before those controls exist. They take an EDIT and a CHECKBOX line.
inline void TakeTestElement(const ElementLine& line, NimWind& element)
{
    element.SetTag(line.tag);
    element.SetBounds(line.rect);
}

class TestEdit : public QLineEdit, public NimWind {
public:
    TestEdit(const ElementLine& line, NimWind* parent)
        : QLineEdit(parent ? parent->Window() : nullptr)
        , NimWind(parent)
    {
        SetWindow(this);
        SetFlags(line.defaultFlags);
        TakeTestElement(line, *this);
        setText(platform::FromAnsi(line.text).trimmed());
        show();
    }
};

class TestToggle : public QCheckBox, public NimControl {
public:
    TestToggle(const ElementLine& line, NimWind* parent)
        : QCheckBox(parent ? parent->Window() : nullptr)
        , NimControl(parent)
    {
        SetWindow(this);
        AddFlags(kFlagBoolean);
        TakeTestElement(line, *this);
        setText(platform::FromAnsi(line.text));
        connect(this, &QCheckBox::toggled, [this](bool on) { SetValue(on ? 1 : 0); });
        show();
    }
    // Records "T" while on, as the toggle buttons of a group's hidden copy are refilled.
    std::string GetValueText(int) const override { return GetValue() ? "T" : ""; }
    std::int32_t SetValue(std::int32_t value) override
    {
        std::int32_t old = NimControl::SetValue(value);
        QSignalBlocker block(this);
        setChecked(value != 0);
        return old;
    }
};

/// The registration window with its channels answering as a test says, noting each call and
/// whether the window was kept above the others while the channel ran.
class ChannelWindow : public RegWind {
public:
    using RegWind::RegWind;
    std::vector<std::string> calls;
    bool answer = false;
    bool serverMoves = false;
    bool topmostDuringCall = false;
    Delivery emailDelivery = Delivery::Sent;
    FieldList modemRecord;

    bool RunModemSession(FieldList& record) override
    {
        Note("modem");
        modemRecord = record;
        if (serverMoves)
            SetServerMovedPage(true);
        return answer;
    }
    bool RunInternetSession(FieldList& record) override
    {
        Note("internet");
        modemRecord = record;
        if (serverMoves)
            SetServerMovedPage(true);
        return answer;
    }
    Delivery SendByEmail(bool skipPrivate) override
    {
        Note(skipPrivate ? "email" : "email with private fields");
        return answer ? emailDelivery : Delivery::NotSent;
    }
    bool PrintForm(bool mailInCard) override
    {
        Note(mailInCard ? "print card" : "print fax");
        return answer;
    }

private:
    void Note(const char* call)
    {
        calls.push_back(call);
        topmostDuringCall = windowFlags() & Qt::WindowStaysOnTopHint;
    }
};

/// The real host, with scripts from a table, the test controls for EDIT and CHECKBOX, and
/// a window whose channels a test controls.
class TestWizardHost : public WizardHost {
public:
    RegWind* CreateWindow(const ElementLine& line, PageScriptMgr& mgr) override
    {
        return new ChannelWindow(line, &mgr);
    }

    std::map<std::string, std::string> scripts;
    int constraintClears = 0;

    std::optional<std::string_view> FindScript(std::string_view name) override
    {
        auto it = scripts.find(std::string(name));
        if (it == scripts.end())
            return std::nullopt;
        return std::string_view(it->second);
    }
    NimWind* CreateElement(const ElementLine& line, PageScriptMgr& mgr) override
    {
        if (line.keyword == Keyword::Edit)
            return new TestEdit(line, mgr.CurrentContainer());
        if (line.keyword == Keyword::CheckBox)
            return new TestToggle(line, mgr.CurrentContainer());
        return WizardHost::CreateElement(line, mgr);
    }
    void ClearConstraints() override { ++constraintClears; }
};

} // namespace testsupport
