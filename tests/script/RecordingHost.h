/*
 * Stands in for the real script host in tests: it makes no real elements, only nodes with a name
 * and a parent, and writes a line of text for nearly every call. The interpreter gets the address
 * of a node as if it were a window or element and passes it back later, when the host turns it
 * into a node again. The nodes live as long as the host, so a handle must not be used after it. A
 * test fills in the scripts before the run and reads the log afterwards.
 */
#pragma once

#include "record/FieldList.h"
#include "script/ElementLine.h"
#include "script/NimFont.h"
#include "script/NimStrStream.h"
#include "script/NimStringList.h"
#include "script/PageScriptMgr.h"
#include "script/ScriptHost.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

/// A script host that makes opaque stand-in elements and logs every call with the arguments
/// the interpreter read for it.
class RecordingHost : public ScriptHost {
public:
    // Lines stay in the order of the calls and are not cleared between runs. Tests compare them
    // word for word, so a change in the wording of an entry breaks those tests.
    std::vector<std::string> log;
    // The diagnostic log the application gave its window.
    const TextDisplayer* applicationLog = nullptr;
    // Script texts by name, for example "PAGESFR". They are looked up before the scripts the base
    // class knows.
    std::map<std::string, std::string> scripts;
    /// Counts DestroyWindow calls where the host itself may already be gone.
    int* destroyCount = nullptr;

    // Picks the lines that begin with prefix, in log order. A short prefix gathers several calls:
    // "SetCancel" matches both SetCancelTemplate and SetCancelCommand.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& line : log) {
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        }
        return out;
    }

    std::optional<std::string_view> FindScript(std::string_view name) override
    {
        auto it = scripts.find(std::string(name));
        if (it == scripts.end())
            return ScriptHost::FindScript(name);
        // The view points into the map's string, so the entry must not be changed or removed while
        // the interpreter is reading it.
        return std::string_view(it->second);
    }

    RegWind* CreateWindow(const ElementLine& line, PageScriptMgr&) override
    {
        const NimRect& r = line.rect;
        // No blank is added before line.text, because the text still has the one that followed the
        // flags in the script: "0" and " Title" give "0 Title".
        log.push_back("CreateWindow " + line.word + " " + std::to_string(r.left) + " "
            + std::to_string(r.top) + " " + std::to_string(r.Width()) + " "
            + std::to_string(r.Height()) + " " + std::to_string(line.flags) + line.text);
        // The window is the root of the tree and has no parent.
        m_window = New("window", nullptr);
        // An opaque handle: the element stands for the window and is only ever handed back.
        return static_cast<RegWind*>(static_cast<void*>(m_window));
    }
    NimWind* WindowElement(RegWind* window) override
    {
        // Undoes the cast made in CreateWindow, so pages and elements can use the window as their
        // container.
        return static_cast<NimWind*>(static_cast<void*>(window));
    }
    void ShowFirstPage(RegWind*) override { log.push_back("ShowFirstPage"); }
    void UseApplicationParts(RegWind*, TextDisplayer* given, channels::CPrintMeView*) override
    {
        // Keeps the log display for a test to look at and writes no line, so that the call does
        // not upset tests that compare the whole log.
        applicationLog = given;
    }
    void DestroyWindow(RegWind*) override
    {
        log.push_back("DestroyWindow");
        if (destroyCount)
            ++*destroyCount;
    }
    void SetFieldIn(RegWind*, char list, const FieldTag& tag, std::string_view text) override
    {
        log.push_back(
            std::string("SetFieldIn ") + list + " " + tag.ToString() + " " + std::string(text));
    }
    void SetMailOption(RegWind*, bool on) override
    {
        log.push_back(std::string("SetMailOption ") + (on ? "on" : "off"));
    }
    void SetCancelTemplate(RegWind*, int id) override
    {
        log.push_back("SetCancelTemplate " + std::to_string(id));
    }
    void SetSuccessPageTag(RegWind*, const FieldTag& tag) override
    {
        log.push_back("SetSuccessPageTag " + tag.ToString());
    }
    void SetCancelCommand(RegWind*, int command) override
    {
        log.push_back("SetCancelCommand " + std::to_string(command));
    }

    NimWind* CreatePage(PageKind kind, const ElementLine& line, PageScriptMgr& mgr) override
    {
        std::string tag = NameOf(line.tag);
        log.push_back("CreatePage " + std::to_string(static_cast<int>(kind)) + " " + tag);
        // A page hangs directly under the window, whatever page was current before.
        return New(tag, reinterpret_cast<Node*>(mgr.Window()));
    }
    void AddRule(NimWind* page, std::string_view rule) override
    {
        log.push_back("AddRule " + NodeOf(page)->name + " " + std::string(rule));
    }
    void SetPhoneNumbers(NimWind* page, std::string_view a, std::string_view b) override
    {
        log.push_back(
            "SetPhoneNumbers " + NodeOf(page)->name + " " + std::string(a) + " " + std::string(b));
    }
    void DefineConstraint(const ConstraintLine& line) override
    {
        log.push_back("DefineConstraint " + line.name + " " + std::to_string(line.flags) + " "
            + std::to_string(line.minimum) + " " + std::to_string(line.maximum));
    }
    void SetConstraint(RegWind*, NimWind*, const FieldTag& tag, std::string_view name) override
    {
        log.push_back("SetConstraint " + tag.ToString() + " " + std::string(name));
    }

    NimWind* CreateElement(const ElementLine& line, PageScriptMgr& mgr) override
    {
        // The container has to be read now, since it moves on as the script opens and closes
        // groups. Its name is what the "in" part of the entry shows.
        Node* parent = NodeOf(mgr.CurrentContainer());
        const std::string tag = NameOf(line.tag);
        std::string entry = "Create" + KindName(line.keyword) + " " + tag + " in "
            + (parent ? parent->name : "none");
        // The extra values are logged for the kinds that have them under test, which keeps the
        // other entries short. A popup's list is used without a check because the interpreter
        // drops a popup whose list is unknown, whereas a combo may arrive without one and logs
        // "none".
        if (line.keyword == Keyword::Edit)
            entry += " group=" + std::to_string(line.groupStart ? 1 : 0)
                + " flags=" + std::to_string(line.defaultFlags);
        if (line.keyword == Keyword::Popup)
            entry += " list=" + line.list->GetName() + "/" + std::to_string(line.list->Count());
        if (line.keyword == Keyword::Combo)
            entry += " list=" + (line.list ? line.list->GetName() : std::string("none"));
        log.push_back(entry);
        return New(tag, parent);
    }

    // Gives the container recorded when the element was made. The result is null for the window
    // and for a null element.
    NimWind* ParentOf(NimWind* element) override
    {
        Node* node = NodeOf(element);
        return node ? reinterpret_cast<NimWind*>(node->parent) : nullptr;
    }
    void EndGroup(NimWind* group) override { log.push_back("EndGroup " + NodeOf(group)->name); }
    void ApplyFont(NimWind* element, const NimFont& font) override
    {
        log.push_back("ApplyFont " + NodeOf(element)->name + " " + font.GetName());
    }

    /// The name the stand-in element was made with.
    static std::string NameOf(NimWind* element)
    {
        Node* node = NodeOf(element);
        return node ? node->name : std::string("none");
    }

private:
    // What an element handle really points to. No code may call a member of NimWind or RegWind
    // through such a handle, as there is no such object behind it.
    struct Node {
        std::string name;
        Node* parent = nullptr;
    };

    static Node* NodeOf(NimWind* element) { return reinterpret_cast<Node*>(element); }

    NimWind* New(const std::string& name, Node* parent)
    {
        // The address of the new node is handed out and also stored as the parent of later nodes.
        // A deque does not move its items when one is added at the end, so these addresses stay
        // good, which would not hold for a vector.
        m_nodes.push_back(Node { name, parent });
        return reinterpret_cast<NimWind*>(&m_nodes.back());
    }

    /// A tag as the script wrote it: a short one takes the blank after it.
    static std::string NameOf(const FieldTag& tag)
    {
        std::string name = tag.ToString();
        // Takes off the filling, so that a tag of three letters logs as the script wrote it. A tag
        // made only of blanks ends up empty.
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        return name;
    }

    /// The keyword as the log names it: "CHECKBOX" is "CheckBox".
    static std::string KindName(Keyword keyword)
    {
        // Holds the keywords that make an element. The lookup with at() throws std::out_of_range
        // for one that is not listed, so a new element keyword needs an entry here before a test
        // can use it.
        static const std::map<Keyword, std::string> kNames = {
            { Keyword::Caption, "Caption" },
            { Keyword::CheckBox, "CheckBox" },
            { Keyword::RadioButton, "RadioButton" },
            { Keyword::PushButton, "PushButton" },
            { Keyword::Graphic, "Graphic" },
            { Keyword::HoverButton, "HoverButton" },
            { Keyword::ToggleButton, "ToggleButton" },
            { Keyword::BasicGroup, "BasicGroup" },
            { Keyword::Group, "Group" },
            { Keyword::MultiGroup, "MultiGroup" },
            { Keyword::Edit, "Edit" },
            { Keyword::Popup, "Popup" },
            { Keyword::Combo, "Combo" },
            { Keyword::CountryDialer, "CountryDialer" },
            { Keyword::DataHolder, "DataHolder" },
            { Keyword::ClearButton, "ClearButton" },
            { Keyword::HorizRule, "HorizRule" },
            { Keyword::Box, "Box" },
            { Keyword::ValueCaption, "ValueCaption" },
        };
        return kNames.at(keyword);
    }

    // Grows for the life of the host. DestroyWindow removes nothing, so handles from before it
    // still lead to their nodes.
    std::deque<Node> m_nodes;
    NimWind* m_window = nullptr;
};

} // namespace testsupport
