#pragma once

#include "record/FieldList.h"
#include "script/ElementLine.h"
#include "script/NimFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NimStrStream;
class NimStringList;
class NimWind;
class RegWind;
class ScriptHost;

/// The page script interpreter: walks the script keyword by keyword and builds the wizard
/// through its host. It lives as long as the application, which uses it again for a language
/// reload and for script text sent by the registration server.
class PageScriptMgr {
public:
    PageScriptMgr(NimStrStream* in, ScriptHost& host);
    ~PageScriptMgr();
    PageScriptMgr(const PageScriptMgr&) = delete;
    PageScriptMgr& operator=(const PageScriptMgr&) = delete;

    /// Runs the keyword loop to the end of the input or END (a given stream replaces the
    /// current one), then shows the window's first page.
    void Run(NimStrStream* in = nullptr);
    /// Makes the page current (none: the window itself); returns the previous current page.
    NimWind* SetPage(NimWind* page);
    void Reset();
    /// Reset, then run the script resource "PAGES" followed by the suffix.
    void Reload(std::string_view languageSuffix);
    const NimStringList* FindList(std::string_view name) const;

    RegWind* Window() const { return m_window; }
    NimWind* CurrentContainer() const { return m_container; }
    NimWind* CurrentPage() const { return m_page; }
    NimWind* CurrentModemPage() const { return m_modemPage; }
    NimWind* LastGroup() const { return m_lastGroup; }
    NimFont* CurrentFont() const { return m_font; }
    ScriptHost& Host() const { return m_host; }
    /// The stream being read; none between runs.
    NimStrStream* Input() const { return m_in; }
    [[nodiscard]] int ListCount() const { return static_cast<int>(m_lists.size()); }
    const NimStringList* ListAt(int i) const { return m_lists[static_cast<std::size_t>(i)].get(); }

    /// Flags that EDIT and COMBO elements take, set by DEFAULTFLAG.
    std::uint32_t DefaultFlags() const { return m_defaultFlags; }
    /// The colour that fonts defined from now on carry, set by SETFONTCOLOR.
    const FontColor& FontColorNow() const { return m_fontColor; }

private:
    [[nodiscard]] bool NextKeyword(std::string& keyword, std::size_t& line);
    void Execute(const KeywordInfo& info);
    [[nodiscard]] bool ExecuteStructure(Keyword keyword);
    [[nodiscard]] bool ExecuteWindowSetting(Keyword keyword);
    void ExecuteDefinition(Keyword keyword);
    /// Reads an element line and has the host make it, when there is a container to hold it.
    NimWind* CreateElement(
        const KeywordInfo& info, const NimStringList* list = nullptr, bool groupStart = false);
    void MakePage(Keyword keyword);
    void SetTextField(char list);
    void SetConstraint();
    void DiscardRestOfLine(int limit);

    ScriptHost& m_host;
    NimStrStream* m_in = nullptr;
    std::unique_ptr<NimStrStream> m_ownedIn;
    RegWind* m_window = nullptr;
    NimWind* m_container = nullptr;
    NimWind* m_page = nullptr;
    NimWind* m_modemPage = nullptr;
    NimFont* m_font = nullptr;
    std::vector<std::unique_ptr<NimStringList>> m_lists;
    FieldList m_commandLineHeaders;
    // Kept for the interpreter's life, which is the program's: the previous rectangle, the
    // default flags, the font colour, and whether a toggle button was made yet.
    LineReader m_reader;
    std::uint32_t m_defaultFlags = 0;
    FontColor m_fontColor;
    bool m_toggleMade = false;

    // Per run of the keyword loop.
    bool m_ended = false;
    bool m_skipping = false;
    bool m_pageStart = false;
    NimWind* m_lastGroup = nullptr;
};
