/*
 * Keeps a plain-text record of what a page script asks its host to do, so a test can compare lines
 * instead of looking at windows. Requests that create elements read their arguments from the
 * stream, add a line to log and return the address of a small Node in m_nodes, cast to the type
 * the interface wants. NodeOf casts it back, so these pointers are handles only and must not be
 * used as real windows. Scripts are looked up in the scripts map before the base class is asked.
 */
#pragma once

#include "record/FieldList.h"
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

/// A script host that makes opaque stand-in elements, reads element arguments the way the
/// real elements do (a tag word, four numbers, the rest of the line), and logs every call.
class RecordingHost : public ScriptHost {
public:
    // One line per recorded call, oldest first. Lookups such as FindScript, WindowElement and
    // ParentOf add nothing, and CreateEdit, CreatePopup and CreateCombo extend the last line after
    // it is pushed.
    std::vector<std::string> log;
    std::map<std::string, std::string> scripts;
    // When false, ReadElementArgs leaves the stream where it is and answers "?" as the tag, so the
    // interpreter meets the unread arguments itself. CreateWindow and DefineConstraint read theirs
    // either way.
    bool readArguments = true;
    /// Counts DestroyWindow calls where the host itself may already be gone.
    int* destroyCount = nullptr;

    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& line : log) {
            // Searching backwards from position 0 can match only at the start of the line, so
            // "CreateGr" finds CreateGraphic and CreateGroup lines but not CreateMultiGroup. An
            // empty prefix matches every line.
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
        // The view points into the map's own string, so it holds only until that entry is changed
        // or erased. Adding other scripts does not move it.
        return std::string_view(it->second);
    }

    RegWind* CreateWindow(NimStrStream& in, PageScriptMgr&) override
    {
        std::string rest;
        ReadLine(in, rest, 1000);
        log.push_back("CreateWindow " + rest);
        // The window is the one node made without a page or container above it, so a climb through
        // ParentOf ends here.
        m_window = New("window", nullptr);
        return reinterpret_cast<RegWind*>(m_window);
    }
    NimWind* WindowElement(RegWind* window) override { return reinterpret_cast<NimWind*>(window); }
    void ShowFirstPage(RegWind*) override { log.push_back("ShowFirstPage"); }
    void DestroyWindow(RegWind*) override
    {
        log.push_back("DestroyWindow");
        if (destroyCount)
            ++*destroyCount;
    }
    void SetFieldIn(RegWind*, char list, const FieldTag& tag, std::string_view text) override
    {
        // Starting from a std::string makes the plus append list as one character; added to a bare
        // literal it would shift the pointer instead.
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

    NimWind* CreatePage(PageKind kind, NimStrStream& in, PageScriptMgr& mgr) override
    {
        std::string tag = ReadElementArgs(in);
        log.push_back("CreatePage " + std::to_string(static_cast<int>(kind)) + " " + tag);
        // A page hangs under the manager's window, not under the current container, and its log
        // line names no parent.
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
    void DefineConstraint(NimStrStream& in) override
    {
        std::string name;
        // Zero to begin with, so the logged numbers are defined even if a read stores nothing.
        std::int32_t flags = 0, minimum = 0, maximum = 0;
        ReadWord(in, name);
        ReadInt(in, flags);
        ReadInt(in, minimum);
        ReadInt(in, maximum);
        log.push_back("DefineConstraint " + name + " " + std::to_string(flags) + " "
            + std::to_string(minimum) + " " + std::to_string(maximum));
    }
    void SetConstraint(RegWind*, NimWind*, const FieldTag& tag, std::string_view name) override
    {
        log.push_back("SetConstraint " + tag.ToString() + " " + std::string(name));
    }

    NimWind* CreateCaption(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("Caption", in, m);
    }
    NimWind* CreateCheckBox(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("CheckBox", in, m);
    }
    NimWind* CreateRadioButton(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("RadioButton", in, m);
    }
    NimWind* CreatePushButton(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("PushButton", in, m);
    }
    NimWind* CreateGraphic(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("Graphic", in, m, 3); // x, y and flags; no size
    }
    NimWind* CreateHoverButton(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("HoverButton", in, m);
    }
    NimWind* CreateToggleButton(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("ToggleButton", in, m);
    }
    NimWind* CreateBasicGroup(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("BasicGroup", in, m);
    }
    NimWind* CreateGroup(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("Group", in, m);
    }
    NimWind* CreateMultiGroup(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("MultiGroup", in, m);
    }
    NimWind* CreateEdit(NimStrStream& in, PageScriptMgr& m, bool groupStart) override
    {
        NimWind* e = Element("Edit", in, m);
        // Element has just pushed this edit's line, so log.back() is that line and nothing may be
        // logged in between. With tag NAME in page P1, a group start and default flags 0, it
        // becomes "CreateEdit NAME in P1 group=1 flags=0".
        log.back() += " group=" + std::to_string(groupStart ? 1 : 0)
            + " flags=" + std::to_string(PageScriptMgr::DefaultFlags());
        return e;
    }
    NimWind* CreatePopup(NimStrStream& in, PageScriptMgr& m, const NimStringList& list) override
    {
        NimWind* e = Element("Popup", in, m);
        log.back() += " list=" + list.GetName() + "/" + std::to_string(list.Count());
        return e;
    }
    NimWind* CreateCombo(NimStrStream& in, PageScriptMgr& m, const NimStringList* list) override
    {
        NimWind* e = Element("Combo", in, m);
        // A combo may come without a list, hence the pointer and the word "none"; a popup takes a
        // reference and has one each time.
        log.back() += " list=" + (list ? list->GetName() : std::string("none"));
        return e;
    }
    NimWind* CreateCountryDialer(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("CountryDialer", in, m);
    }
    NimWind* CreateDataHolder(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("DataHolder", in, m);
    }
    NimWind* CreateClearButton(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("ClearButton", in, m);
    }
    NimWind* CreateHorizRule(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("HorizRule", in, m);
    }
    NimWind* CreateBox(NimStrStream& in, PageScriptMgr& m) override
    {
        return Element("Box", in, m);
    }

    NimWind* ParentOf(NimWind* element) override
    {
        // A null element gives null, and so does a node whose parent is null, so a caller can walk
        // upwards until it gets null.
        Node* node = NodeOf(element);
        return node ? reinterpret_cast<NimWind*>(node->parent) : nullptr;
    }
    // The group must be a non-null element made by this host, because its name is read straight
    // from the Node. AddRule, SetPhoneNumbers and ApplyFont ask the same of their element.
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
    struct Node {
        std::string name;
        Node* parent = nullptr;
    };

    static Node* NodeOf(NimWind* element) { return reinterpret_cast<Node*>(element); }

    NimWind* New(const std::string& name, Node* parent)
    {
        // The address of the new node is the handle handed out, so it must stay valid for as long
        // as the host lives.
        m_nodes.push_back(Node { name, parent });
        return reinterpret_cast<NimWind*>(&m_nodes.back());
    }

    std::string ReadElementArgs(NimStrStream& in, int numbers = 4)
    {
        if (!readArguments)
            return "?";
        std::string tag;
        ReadWord(in, tag);
        for (int i = 0; i < numbers; ++i) {
            // The numbers are read only to move the stream past them; no log line shows them.
            std::int32_t v = 0;
            ReadInt(in, v);
        }
        std::string rest;
        ReadLine(in, rest, 1000);
        return tag;
    }

    NimWind* Element(const std::string& kind, NimStrStream& in, PageScriptMgr& mgr, int numbers = 4)
    {
        std::string tag = ReadElementArgs(in, numbers);
        // The container is asked for before the new node exists, so an element is never its own
        // parent. Without a container the line ends in "in none" and the node gets a null parent.
        Node* parent = NodeOf(mgr.CurrentContainer());
        log.push_back("Create" + kind + " " + tag + " in " + (parent ? parent->name : "none"));
        return New(tag, parent);
    }

    // A deque keeps its elements in place when more are pushed at the end. A vector would move
    // them as it grew and break each handle and parent pointer given out before.
    std::deque<Node> m_nodes;
    NimWind* m_window = nullptr;
};

} // namespace testsupport
