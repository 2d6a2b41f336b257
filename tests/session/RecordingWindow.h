/*
 * Notes the session's calls as short lines of text, which tests compare as strings.
 * RecordingWindow owns the Journal, while the RecordingProgress it opens and the JournalDisplayer
 * inside that hold references to it, so both must be gone before the window is. Status text and
 * the other calls go to separate lists, so the order between the two is not kept. Besides taking
 * notes, the window keeps a page number that BroadcastEvent moves, which lets a session see
 * whether its command had an effect.
 */
#pragma once

// A window and a progress display that write down what a session does to them.

#include "comms/Displayer.h"
#include "record/FieldTag.h"
#include "record/PimString.h"
#include "session/ModemSession.h"
#include "session/SessionWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sessiontest {

using Bytes = std::vector<std::uint8_t>;

// What the session did to the window and its progress display, one line per call.
struct Journal {
    std::vector<std::string> calls;
    std::vector<std::string> status;
    bool Has(const std::string& call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

class JournalDisplayer : public Displayer {
public:
    explicit JournalDisplayer(Journal& journal)
        : m_journal(journal)
    {
    }
    void Clear() override { }
    // Line ends are cut from the end of the text only, and text made of nothing else leaves no
    // entry: "Connected\r\n" is noted as "Connected", "\r\n" not at all.
    void Output(const char* text, std::size_t length) override
    {
        std::string line(text, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty())
            m_journal.status.push_back(line);
    }

private:
    Journal& m_journal;
};

class RecordingProgress : public SessionProgress {
public:
    explicit RecordingProgress(Journal& journal)
        : m_journal(journal)
        , m_status(journal)
    {
    }
    // The displayer is a member of this object, so the caller must not delete it or use it after
    // the progress display is gone.
    Displayer* CreateStatusDisplayer(int controlId) override
    {
        m_journal.calls.push_back("status line " + std::to_string(controlId));
        return &m_status;
    }
    // The first argument is left out of the entry, so tests cannot tell where an icon was set.
    void SetIcon(int, int iconId) override
    {
        m_journal.calls.push_back("icon " + std::to_string(iconId));
    }
    void StartAnimation(int, int firstIcon, int lastIcon) override
    {
        m_journal.calls.push_back(
            "animate " + std::to_string(firstIcon) + "-" + std::to_string(lastIcon));
    }
    void StopAnimation(int iconId) override
    {
        m_journal.calls.push_back("stop " + std::to_string(iconId));
    }
    // Leaves no entry, so the number of animation steps cannot upset a comparison of the whole
    // list.
    void Animate() override { }
    void Hide() override { m_journal.calls.push_back("hide"); }

private:
    Journal& m_journal;
    JournalDisplayer m_status;
};

class RecordingWindow : public SessionWindow {
public:
    // The flag is checked but never set, so a session is not cancelled from here.
    std::unique_ptr<SessionProgress> OpenProgress(int templateId, bool* cancelFlag) override
    {
        journal.calls.push_back("open " + std::to_string(templateId));
        EXPECT_NE(cancelFlag, nullptr);
        return std::make_unique<RecordingProgress>(journal);
    }
    void SetBusy(bool busy) override { journal.calls.push_back(busy ? "busy" : "idle"); }
    Displayer* LogDisplayer() override { return nullptr; }
    void Beep() override { journal.calls.push_back("beep"); }

    // The value "9," for dlpr with mode 0 is noted as "set dlpr=9, 0"; the comma belongs to the
    // value.
    void SetPageValue(const FieldTag& tag, const PimString& value, int mode) override
    {
        journal.calls.push_back(
            "set " + tag.ToString() + "=" + std::string(value.View()) + " " + std::to_string(mode));
    }
    void ShowChild(const FieldTag& tag, bool show) override
    {
        journal.calls.push_back((show ? "show " : "hide ") + tag.ToString());
    }
    // The event is noted before the page moves, and even when it cannot move. The page stays
    // between 0 and lastPage, and the result is 0 either way, so a move shows only in
    // CurrentPageIndex.
    int BroadcastEvent(int code, std::intptr_t) override
    {
        journal.calls.push_back("event " + std::to_string(code));
        if (code == ModemSession::kCmdNext && page < lastPage)
            ++page;
        if (code == ModemSession::kCmdPrevious && page > 0)
            --page;
        return 0;
    }
    bool CanRunScript() const override { return hasInterpreter; }
    void RunScriptText(std::string_view text) override
    {
        journal.calls.push_back("script " + std::string(text));
    }
    int CurrentPageIndex() const override { return page; }
    void SetServerMovedPage(bool moved) override
    {
        journal.calls.push_back(moved ? "moved" : "not moved");
    }

    Journal journal;
    int page = 4;
    int lastPage = 5;
    bool hasInterpreter = true;
};

} // namespace sessiontest
