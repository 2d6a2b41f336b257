#pragma once

#include "record/FieldList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NimFont;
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
    static constexpr int kKeywordLimit = 100;
    static const std::array<std::string_view, 47> kKeywords;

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
    int ListCount() const { return static_cast<int>(m_lists.size()); }
    const NimStringList* ListAt(int i) const { return m_lists[static_cast<std::size_t>(i)].get(); }

    /// Flags that EDIT and COMBO elements take, set by DEFAULTFLAG.
    static std::uint32_t DefaultFlags();
    static void SetDefaultFlags(std::uint32_t flags);
    /// Whether element rectangles may be written relative to the previous one.
    static bool RelativeCoordinates();

private:
    bool NextKeyword(std::string& keyword, std::size_t& line);
    void Execute(int keyword);
    using Creator = NimWind* (ScriptHost::*)(NimStrStream&, PageScriptMgr&);
    void CreateElement(Creator create, bool takesFont);
    void AfterElement(NimWind* element, bool takesFont);
    void MakePage(int kind);
    void SetTextField(char list);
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

    // Per run of the keyword loop.
    bool m_ended = false;
    bool m_skipping = false;
    bool m_pageStart = false;
    NimWind* m_lastGroup = nullptr;
};
