/*
 * Runs a page script through the same interpreter the wizard uses, then inspects the window it
 * made and reports what a customer would find broken. Check analyses the main script first, then
 * ReadLanguages loads each further script that a language selector leads to into the same window
 * and analyses it too. Every analysis leaves a TableEntries behind, and once the scripts are read
 * these are compared with the program's messages and with the main script. Findings gather in the
 * CheckerHost and are sorted by file and line at the end. The formatting functions turn a single
 * finding into a terminal line or a JSON object.
 */
#include "ScriptChecker.h"

#include "CheckerHost.h"
#include "app/RegWind.h"
#include "elements/CHoverButton.h"
#include "elements/Constraint.h"
#include "elements/CtryDialerWind.h"
#include "elements/NimClearButton.h"
#include "elements/NimCombo.h"
#include "elements/NimDibWind.h"
#include "elements/NimEdit.h"
#include "elements/NimPopup.h"
#include "elements/NimPushButton.h"
#include "elements/NimRegPage.h"
#include "elements/NimStateButton.h"
#include "elements/PimToggleButton.h"
#include "platform/MessageBox.h"
#include "registration/RegistrationMethods.h"
#include "script/NimStringList.h"
#include "script/NimStringTable.h"
#include "script/PageScriptMgr.h"

#include <QRect>
#include <QWidget>

#include <algorithm>
#include <map>
#include <set>

namespace check {

namespace {

// The messages the program looks up, by table.
const std::map<std::string, std::set<int>>& MessageNumbers()
{
    // NoteTables reports a number that is not here as never shown, and CompareTables reports one
    // that is here but not given as untranslated. A message added to the program must therefore be
    // added here as well, or both reports go wrong.
    static const std::map<std::string, std::set<int>> numbers = {
        { "RGWN",
            { 1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                32, 33, 34, 35, 36, 61840, 61841, 61842 } },
        { "CMGR",
            { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                25, 26, 27, 28, 29, 30, 31, 32, 33 } },
        { "STAT", { 1, 2 } },
        { "CNST", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "PRVW", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 61702 } },
        { "RMND", { 1, 2, 3 } },
    };
    return numbers;
}

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 460;
// The bit of a constraint's flags that makes its element required; RequiredPopups tests it.
constexpr std::uint32_t kRequired = 0x0001;

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Any state but Damaged reads as missing, so this is meant for pictures already found unusable.
std::string Unusable(elements::PictureState state)
{
    return state == elements::PictureState::Damaged ? " is damaged" : " is not in the resources";
}

std::string RectText(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width())
        + "x" + std::to_string(r.height());
}

// Decides which elements Overlaps compares. An element of none of these classes may lie over or
// under another without a finding.
bool IsInteractive(const NimWind* element)
{
    return dynamic_cast<const CHoverButton*>(element)
        || dynamic_cast<const PimToggleButton*>(element)
        || dynamic_cast<const NimStateButton*>(element)
        || dynamic_cast<const NimPushButton*>(element)
        || dynamic_cast<const NimClearButton*>(element) || dynamic_cast<const NimEdit*>(element)
        || dynamic_cast<const NimCombo*>(element) || dynamic_cast<const CtryDialerWind*>(element);
}

// An element is not its own ancestor, as the search starts at the parent of b. A null b gives
// false.
bool IsAncestor(const NimWind* a, const NimWind* b)
{
    for (const NimWind* p = b ? b->GetParent() : nullptr; p; p = p->GetParent()) {
        if (p == a)
            return true;
    }
    return false;
}

// A picture name that begins with '>' is the next keyword line, read for the missing name.
std::string MissingPicture(
    const std::string& name, const char* suffix, elements::PictureState state)
{
    if (!name.empty() && name[0] == '>')
        return "the picture name is missing: the next line's " + Quoted(name)
            + " was taken as the name, and that line is not carried out";
    // Buttons pass "U" or "D" as the suffix, plain pictures an empty one, and only for these does
    // the message add that nothing is drawn.
    return "the picture " + Quoted(name + suffix) + Unusable(state)
        + (*suffix ? "" : ": nothing is drawn");
}

// An element with the script line that made it and its rectangle in page coordinates, however deep
// it is nested. The pointer is borrowed and must not outlive the page.
struct Placed {
    NimWind* element;
    std::size_t line;
    QRect rect;
};

} // namespace

// What one script gave, kept after its pages have been replaced by the next language, so that the
// scripts can be compared at the end.
struct ScriptChecker::TableEntries {
    std::string script;
    bool translation = false;
    // By table tag: the line of the first table with that tag, and the known message numbers its
    // tables give.
    std::map<std::string, std::pair<std::size_t, std::set<int>>> tags;
    std::vector<std::string> pages;
};

namespace {

// Inspects the pages of the script loaded at the moment. It is made anew for each script and needs
// a window to exist, because the constructor dereferences it.
class Analysis {
public:
    Analysis(CheckerHost& host, PageScriptMgr& mgr)
        : m_host(host)
        , m_mgr(mgr)
        , m_window(*mgr.Window())
    {
    }

    void Pages()
    {
        QRect pages;
        for (int i = 0; i < m_window.PageCount(); ++i) {
            Page(i);
            pages |= m_window.Page(i)->geometry();
        }
        const QSize window = m_window.size();
        // QRect::right is the last column inside the rectangle, so one is added to get a width: a
        // page at 0 that is 640 wide has its right edge at 639. A window of 700 over such pages is
        // reported.
        if (m_window.PageCount() > 0
            && (window.width() > pages.right() + 1 || window.height() > pages.bottom() + 1))
            Report(m_host.KeywordLine("WIND"), Severity::Error,
                "the window (" + std::to_string(window.width()) + "x"
                    + std::to_string(window.height()) + ") is larger than its pages ("
                    + std::to_string(pages.right() + 1) + "x" + std::to_string(pages.bottom() + 1)
                    + "): the rest of it shows as an empty band");
        auto [successTag, successLine] = m_host.SuccessPage();
        bool found = false;
        for (int i = 0; i < m_window.PageCount(); ++i)
            found = found || m_window.Page(i)->GetTag() == successTag;
        // A line of 0 means the script has no such keyword, and then there is nothing to check.
        if (successLine && !found)
            Report(successLine, Severity::Error,
                "REGSUCCESSPAGE names the page " + Quoted(successTag.ToString())
                    + ", which does not exist: the last page is shown instead");
        auto [command, cancelLine] = m_host.CancelCommand();
        constexpr int kKnown[] = { RegWind::kCmdPrevious, RegWind::kCmdNext, RegWind::kCmdBackTwo,
            RegWind::kCmdForwardTwo, RegWind::kCmdFollowRule, RegWind::kCmdStepPrevious,
            RegWind::kCmdStepNext, RegWind::kCmdRegister, RegWind::kCmdQuit, RegWind::kCmdLater,
            RegWind::kCmdFinish };
        // Command 0 is let through without a finding; any other number must be one of those listed
        // above.
        if (cancelLine && command != 0
            && std::find(std::begin(kKnown), std::end(kKnown), command) == std::end(kKnown))
            Report(cancelLine, Severity::Error,
                "DEFAULTCANCELCMD " + std::to_string(command)
                    + " is handled by nothing: Escape does nothing");
    }

    // Every entry of the language selector, with the selector's line.
    std::vector<std::string> SelectorEntries(std::size_t& line)
    {
        // Without a selector the caller's line stays as it was, so it should be set before the
        // call. A selector whose list cannot be found sets the line but gives no entries.
        NimWind* selector = m_window.FindByTag(FieldTag(std::string_view("-Lng")));
        if (!selector)
            return {};
        line = m_host.LineOf(selector);
        const NimStringList* list = m_mgr.FindList(selector->GetListName());
        return list ? list->Items() : std::vector<std::string> {};
    }

private:
    void Report(std::size_t line, Severity severity, std::string message)
    {
        m_host.Report(line, severity, std::move(message));
    }

    // Lists a parent before its children, which Page relies on when it passes over what lies in an
    // unseen group. An element without a script line is left out together with everything below
    // it, since a finding would have no line to point to.
    void Walk(NimWind* element, QWidget* page, std::vector<Placed>& placed)
    {
        for (int i = 0; i < element->CountChildren(); ++i) {
            NimWind* child = element->GetChildren().At(i);
            std::size_t line = m_host.LineOf(child);
            auto* widget = dynamic_cast<QWidget*>(child);
            if (line && widget)
                placed.push_back(Placed {
                    child, line, QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()) });
            if (line)
                Walk(child, page, placed);
        }
    }

    void Page(int index)
    {
        NimRegPage* page = m_window.Page(index);
        std::size_t pageLine = m_host.LineOf(page);
        QRect pageRect = page->geometry();
        if (!QRect(0, 0, kWindowWidth, kWindowHeight).contains(pageRect))
            Report(pageLine, Severity::Error,
                "the page (" + RectText(pageRect) + ") is not inside the 640x460 window");

        std::vector<Placed> placed;
        Walk(page, page, placed);
        QRect inside(0, 0, pageRect.width(), pageRect.height());
        // Elements reported as wholly outside the page. Their children raise no second report
        // here, and Overlaps leaves the elements themselves out.
        std::set<const NimWind*> unseen;
        for (const Placed& p : placed) {
            // An element without width or height covers nothing, so its position is not judged.
            if (p.rect.isEmpty() || unseen.count(p.element->GetParent()))
                continue;
            // On a page 640 wide, an element 80 wide at x 700 touches nothing of the page and gets
            // the warning. At x 600 it reaches to 679, so it passes this test and gets the error
            // below for lying partly outside.
            if (!inside.intersects(p.rect)) {
                unseen.insert(p.element);
                Report(p.line, Severity::Warning,
                    "element " + Quoted(p.element->GetTag().ToString()) + " (" + RectText(p.rect)
                        + ") lies wholly outside its page and is never seen");
                continue;
            }
            if (!inside.contains(p.rect))
                Report(p.line, Severity::Error,
                    "element " + Quoted(p.element->GetTag().ToString()) + " (" + RectText(p.rect)
                        + ") lies partly outside its page");
            auto* parent = dynamic_cast<QWidget*>(p.element->GetParent());
            auto* widget = dynamic_cast<QWidget*>(p.element);
            // Both rectangles are in the parent's own coordinates, so they can be compared without
            // mapping. An element directly on the page is skipped, as the test above has already
            // covered it.
            if (parent && parent != page && widget && !parent->rect().contains(widget->geometry()))
                Report(p.line, Severity::Error,
                    "element " + Quoted(p.element->GetTag().ToString())
                        + " lies partly outside its group "
                        + Quoted(p.element->GetParent()->GetTag().ToString())
                        + ", which cuts it off");
        }
        Overlaps(placed, unseen);
        Pictures(placed);
        Commands(index, placed);
        Tags(page);
        RequiredPopups(placed);
        Methods(placed);
        Rule(index, page, pageLine);
    }

    void Overlaps(const std::vector<Placed>& placed, const std::set<const NimWind*>& unseen)
    {
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Placed& a = placed[i];
            if (!IsInteractive(a.element) || unseen.count(a.element) || a.rect.isEmpty())
                continue;
            // Starting behind i takes each pair once, and the finding goes to the later element
            // and names the earlier one.
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const Placed& b = placed[j];
                // A child normally lies inside its parent, so such a pair is not an overlap.
                if (!IsInteractive(b.element) || unseen.count(b.element) || b.rect.isEmpty()
                    || IsAncestor(a.element, b.element) || IsAncestor(b.element, a.element))
                    continue;
                // Elements that merely touch are fine: one at x 0 that is 100 wide ends at 99 and
                // does not meet its neighbour at 100.
                if (a.rect.intersects(b.rect))
                    Report(b.line, Severity::Error,
                        "element " + Quoted(b.element->GetTag().ToString()) + " overlaps "
                            + Quoted(a.element->GetTag().ToString()) + " (line "
                            + std::to_string(a.line) + "): one hides the other's clicks");
            }
        }
    }

    void Pictures(const std::vector<Placed>& placed)
    {
        for (const Placed& p : placed) {
            if (auto* picture = dynamic_cast<NimDibWind*>(p.element)) {
                // A plain picture has one image, so it is finished here; the pair below is for
                // buttons with an up and a down image.
                if (!picture->Dib().IsLoaded())
                    Report(p.line, Severity::Error,
                        MissingPicture(picture->Dib().Name(), "", picture->Dib().State()));
                continue;
            }
            const elements::BitmapPair* pair = nullptr;
            if (auto* hover = dynamic_cast<CHoverButton*>(p.element))
                pair = &hover->Bitmaps();
            else if (auto* toggle = dynamic_cast<PimToggleButton*>(p.element))
                pair = &toggle->Bitmaps();
            if (!pair)
                continue;
            // The two images are judged separately, so one button can give two findings. For the
            // word NEXT they name NEXTU and NEXTD.
            for (bool pressed : { false, true }) {
                if (pair->Image(pressed).isNull())
                    Report(p.line, Severity::Error,
                        MissingPicture(pair->Word(), pressed ? "D" : "U", pair->State(pressed)));
            }
        }
    }

    void Commands(int index, const std::vector<Placed>& placed)
    {
        const int last = m_window.PageCount() - 1;
        for (const Placed& p : placed) {
            auto* control = dynamic_cast<NimControl*>(p.element);
            // Popups and combos are controls as well, but they are not buttons that carry out a
            // command on the page.
            if (!control || dynamic_cast<NimPopup*>(p.element)
                || dynamic_cast<NimCombo*>(p.element))
                continue;
            const int command = control->GetCommand();
            int target = -1;
            // Inside this switch, continue goes on to the next element. Only the two-page jumps
            // leave by break, to have their target checked below.
            switch (command) {
            case 0:
            case RegWind::kCmdFollowRule:
            case RegWind::kCmdRegister:
            case RegWind::kCmdQuit:
            case RegWind::kCmdLater:
            case RegWind::kCmdFinish:
                continue;
            case RegWind::kCmdNext:
            case RegWind::kCmdStepNext:
                if (index == last)
                    Report(p.line, Severity::Error,
                        "command " + std::to_string(command) + " on the last page does nothing");
                continue;
            case RegWind::kCmdPrevious:
            case RegWind::kCmdStepPrevious:
                if (index == 0)
                    Report(p.line, Severity::Error,
                        "command " + std::to_string(command) + " on the first page does nothing");
                continue;
            case RegWind::kCmdForwardTwo:
                // With five pages, last is 4: from page 3 this gives 5, which is reported, and
                // from page 2 it gives 4, which exists.
                target = index + 2;
                break;
            case RegWind::kCmdBackTwo:
                target = index - 2;
                break;
            case 822:
                // A script without a method page fails this test on every page, as there is
                // nowhere the command could work.
                if (!m_window.GetMethodPage()
                    || m_window.Page(index) != (NimRegPage*)m_window.GetMethodPage())
                    Report(p.line, Severity::Error,
                        "command 822 chooses a method and works only on the METHODPAGE");
                continue;
            default:
                Report(p.line, Severity::Error,
                    "command " + std::to_string(command) + " is handled by nothing");
                continue;
            }
            // A jump back from page 1 gives -1, so both ends of the range have to be tested.
            if (target < 0 || target > last)
                Report(p.line, Severity::Error,
                    "command " + std::to_string(command) + " names page " + std::to_string(target)
                        + ", which does not exist (pages 0 to " + std::to_string(last) + ")");
        }
    }

    void CollectTags(NimWind* element, std::map<std::string, std::size_t>& seen)
    {
        FieldTag tag = element->GetTag();
        std::size_t line = m_host.LineOf(element);
        // Private and stored tags may repeat without a finding; only public ones are compared.
        if (line && tag.IsPublic()) {
            // On a repeated tag emplace leaves the first entry alone, so a third use is again
            // reported against the line of the first.
            auto [it, added] = seen.emplace(tag.ToString(), line);
            if (!added)
                Report(line, Severity::Error,
                    "tag " + Quoted(tag.ToString()) + " is used twice on this page (first on line "
                        + std::to_string(it->second) + "): only the first is filled");
        }
        // Children of such an element are not recorded on their own, so their tags cannot clash.
        if (element->GetFlags() & NimWind::kFlagRecordSelfOnly)
            return;
        for (int i = 0; i < element->CountChildren(); ++i)
            CollectTags(element->GetChildren().At(i), seen);
    }

    void Tags(NimRegPage* page)
    {
        // The map is new for each page, so the same tag on two different pages is not reported.
        // The walk starts at the children, which leaves the page's own tag out.
        std::map<std::string, std::size_t> seen;
        for (int i = 0; i < page->CountChildren(); ++i)
            CollectTags(page->GetChildren().At(i), seen);
    }

    void RequiredPopups(const std::vector<Placed>& placed)
    {
        for (const Placed& p : placed) {
            auto* popup = dynamic_cast<NimPopup*>(p.element);
            if (!popup || !popup->GetConstraint()
                || !(popup->GetConstraint()->GetFlags() & kRequired))
                continue;
            // Before a choice the popup shows its caption or its list's first line; when that
            // is a real choice, the required check cannot tell it from no choice at all.
            const std::string& shown = popup->InitialText();
            const NimStringList* list = m_mgr.FindList(popup->GetListName());
            // A caption "Select one" that is not in the list passes, while a popup that starts on
            // the list's own line "France" is reported. With no text shown or no list there is
            // nothing to compare.
            if (!shown.empty() && list
                && std::find(list->Items().begin(), list->Items().end(), shown)
                    != list->Items().end())
                Report(p.line, Severity::Error,
                    "the required popup " + Quoted(popup->GetTag().ToString())
                        + " shows the real choice " + Quoted(shown)
                        + " before any choice: the required check takes it for no choice");
        }
    }

    void Methods(const std::vector<Placed>& placed)
    {
        for (const Placed& p : placed) {
            // Only direct children of the element tagged ;MTH are method buttons.
            if (p.element->GetParent() == nullptr
                || p.element->GetParent()->GetTag() != FieldTag(std::string_view(";MTH")))
                continue;
            if (!dynamic_cast<PimToggleButton*>(p.element)
                && !dynamic_cast<NimStateButton*>(p.element))
                continue;
            std::string code = p.element->GetText();
            // The file transfer and the reserved code send nothing: a button for them is a mistake.
            auto known = std::find_if(registration::kMethods.begin(), registration::kMethods.end(),
                [&](const RegistrationMethod& method) { return method.code == code; });
            if (known == registration::kMethods.end() || known->code == ";FTP"
                || known->code == ";LID")
                Report(p.line, Severity::Error,
                    "the method " + Quoted(code)
                        + " does not exist (;MDR, ;EMR, ;BRR, ;FMR, ;INT, ;NET): the wizard sends "
                          "by modem");
        }
    }

    void Rule(int index, NimRegPage* page, std::size_t pageLine)
    {
        bool followsRule = false;
        // Held in a std::function because the search calls itself for the children, which a plain
        // lambda cannot do by its own name.
        std::function<void(NimWind*)> find = [&](NimWind* e) {
            auto* control = dynamic_cast<NimControl*>(e);
            if (control && control->GetCommand() == RegWind::kCmdFollowRule
                && !dynamic_cast<NimPopup*>(e))
                followsRule = true;
            for (int i = 0; i < e->CountChildren(); ++i)
                find(e->GetChildren().At(i));
        };
        find(page);
        // A page without such a button never uses its rule, so a faulty rule there is not
        // reported.
        if (!followsRule)
            return;
        if (page->GetRules().empty()) {
            Report(pageLine, Severity::Error,
                "a button follows the page's rule (2011), but the page has no RULE");
            return;
        }
        // Only the first rule is read. Its words are the rule's name, the tag it asks, the page
        // for on and the page for off, such as "NXTC COMP 3 4".
        NimStrStream rule = NimStrStream::Owning(page->GetRules().front());
        std::string name;
        std::string tag;
        std::int32_t ifOn = 0;
        std::int32_t ifOff = 0;
        ReadWord(rule, name);
        ReadWord(rule, tag);
        ReadInt(rule, ifOn);
        ReadInt(rule, ifOff);
        std::size_t line = m_host.KeywordLine("RULE");
        // The words after the name are judged for NXTC alone, so an unknown rule ends the check
        // here.
        if (name != "NXTC") {
            Report(line, Severity::Error,
                "the rule " + Quoted(name) + " is not known: it does nothing");
            return;
        }
        if (!page->FindByTag(FieldTag(std::string_view(tag))))
            Report(line, Severity::Error,
                "the rule asks " + Quoted(tag) + ", which is not on page " + std::to_string(index));
        // Pages are counted from 0: with five pages 4 is the highest target allowed. The two
        // targets are judged separately and may each give a finding.
        for (std::int32_t target : { ifOn, ifOff }) {
            if (target < 0 || target >= m_window.PageCount())
                Report(line, Severity::Error,
                    "the rule names page " + std::to_string(target) + ", which does not exist");
        }
    }

    // All three belong to the caller and must outlive this object.
    CheckerHost& m_host;
    PageScriptMgr& m_mgr;
    RegWind& m_window;
};

} // namespace

ScriptChecker::ScriptChecker(ScriptSource main, LanguageFinder languages)
    : m_main(std::move(main))
    , m_languages(std::move(languages))
{
}

ScriptChecker::~ScriptChecker()
{
    // Analyse creates these with new and m_tables owns them from then on.
    for (TableEntries* t : m_tables)
        delete t;
}

namespace {

// Files in the order they were first reported on, then lines.
void SortByFileAndLine(std::vector<Finding>& findings)
{
    std::vector<std::string> order;
    for (const Finding& f : findings) {
        if (std::find(order.begin(), order.end(), f.file) == order.end())
            order.push_back(f.file);
    }
    // The sort is stable, so findings on the same line keep the order in which they were reported.
    // The file's rank is its place in the order list, not its name, so a main script reported on
    // first stays ahead of its translations.
    std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
        auto fa = std::find(order.begin(), order.end(), a.file) - order.begin();
        auto fb = std::find(order.begin(), order.end(), b.file) - order.begin();
        return fa != fb ? fa < fb : a.line < b.line;
    });
}

} // namespace

// The work is done in a fixed order: set up, run the main script, analyse it, follow the
// languages, compare, clean up. Every branch comes to the same cleanup, because the recorder, the
// string tables and the constraints would otherwise carry over into the next check.
std::vector<Finding> ScriptChecker::Check()
{
    platform::MessageBox::InstallRecorder();
    CheckerHost host(m_languages);
    // The wizard starts with none of these; a check in the same process must too.
    ClearStringTables();
    host.ClearConstraints();
    NimStrStream in(m_main.text);
    PageScriptMgr mgr(&in, host);
    host.BeginScript(m_main, false);
    host.Watch(in);
    mgr.Run();
    host.EndScript(mgr);
    RegWind* window = mgr.Window();
    // Without a window there is nothing to analyse or destroy. Analysis could not even be
    // constructed.
    if (!window) {
        host.Report(1, Severity::Error, "the script has no WIND: no window is made");
    } else if (window->PageCount() == 0) {
        host.Report(host.KeywordLine("WIND"), Severity::Error,
            "the script makes no pages: the wizard shows an empty window with no controls and "
            "no way to close it");
        host.DestroyWindow(window);
    } else {
        std::vector<std::string> pending;
        // The main script has to be analysed before the others: CompareWithMain takes the first
        // entry of m_tables as the main one.
        Analyse(host, mgr, m_main, false, pending);
        ReadLanguages(host, mgr, pending);
        // The comparisons need the entries of every language, so they wait until ReadLanguages is
        // done.
        CompareTables(host);
        CompareWithMain(host);
        host.DestroyWindow(window);
    }
    ClearStringTables();
    host.ClearConstraints();
    platform::MessageBox::RemoveRecorder();

    // The findings are moved out because the host that holds them ends with this function.
    std::vector<Finding> findings = std::move(host.Findings());
    SortByFileAndLine(findings);
    return findings;
}

void ScriptChecker::ReadLanguages(
    CheckerHost& host, PageScriptMgr& mgr, std::vector<std::string>& pending)
{
    RegWind* window = mgr.Window();
    // Scripts are remembered by their text, starting with the main one. A selector that names its
    // own language, or two languages that name each other, therefore does not keep the loop going.
    std::set<std::string> checked { m_main.text };
    // Analyse adds the languages that a translation's own selector offers to this same list, so
    // the size is read anew on each pass.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        std::optional<std::string_view> text = host.FindScript("PAGES" + pending[i]);
        if (!text || !checked.insert(std::string(*text)).second)
            continue;
        std::optional<ScriptSource> source = m_languages(pending[i]);
        if (!source)
            continue;
        // Has to come before the reload, so that what is found from here on is put down to this
        // script and not to the one before.
        host.BeginScript(*source, true);
        // As the window's language switch does it, through the same interpreter. A value that
        // would stop the switch does not stop the check: the other script is checked all the same.
        if (window->CurrentPage())
            (void)window->CollectPage(false);
        // The old pages must be gone before the new script adds its own, or the page count and the
        // indexes in the findings would cover both.
        window->ResetPages();
        mgr.Reload(pending[i]);
        host.EndScript(mgr);
        Analyse(host, mgr, *source, true, pending);
    }
}

void ScriptChecker::Analyse(CheckerHost& host, PageScriptMgr& mgr, const ScriptSource& source,
    bool translation, std::vector<std::string>& pending)
{
    Analysis analysis(host, mgr);
    analysis.Pages();
    std::size_t selectorLine = 0;
    for (const std::string& entry : analysis.SelectorEntries(selectorLine)) {
        std::string suffix = LanguageSuffix(entry);
        // m_suffixes keeps each suffix once, in the order first offered, and a language without a
        // script is noted there too. The pending list may hold repeats, which ReadLanguages drops.
        if (std::find(m_suffixes.begin(), m_suffixes.end(), suffix) == m_suffixes.end())
            m_suffixes.push_back(suffix);
        // The finding points to the selector's line, as that is where the language is offered.
        if (!host.FindScript("PAGES" + suffix))
            host.Report(selectorLine, Severity::Error,
                "the language " + Quoted(entry) + " has no script PAGES" + suffix);
        else
            pending.push_back(suffix);
    }
    auto* entries = new TableEntries { source.name, translation, {}, {} };
    RegWind* window = mgr.Window();
    for (int i = 0; i < window->PageCount(); ++i)
        entries->pages.push_back(window->Page(i)->GetTag().ToString());
    m_tables.push_back(entries);
    NoteTables(host, *entries);
}

void ScriptChecker::NoteTables(CheckerHost& host, TableEntries& entries)
{
    const StringTableMgr& tables = StringTableMgr::Instance();
    for (int i = 0; i < tables.Count(); ++i) {
        const NimStringTable* table = tables.At(i);
        std::size_t line
            = i < int(host.TableLines().size()) ? host.TableLines()[std::size_t(i)] : 0;
        std::string tag = table->TableTag().ToString();
        auto known = MessageNumbers().find(tag);
        // A translation's tables are held to this as well: its text is in another language, but
        // the tag must still be ENGL.
        if (table->LanguageTag() != FieldTag(std::string_view("ENGL"))) {
            host.Report(line, Severity::Warning,
                "the table's language " + Quoted(table->LanguageTag().ToString())
                    + " is never read: only ENGL tables replace messages");
            continue;
        }
        if (known == MessageNumbers().end()) {
            host.Report(line, Severity::Warning,
                "no message comes from the table " + Quoted(tag) + ": it is never used");
            continue;
        }
        // The slot is made even for a table without messages. CompareTables then sees the table as
        // given and lists its numbers as missing.
        auto& slot = entries.tags[tag];
        // When a tag has two tables, the line of the first is kept and the numbers of both are
        // gathered in one set.
        if (!slot.first)
            slot.first = line;
        for (int k = 0; k < table->Count(); ++k) {
            int number = table->NumberAt(k);
            // An unknown number is reported and not recorded, so the sets hold only numbers the
            // program asks for.
            if (!known->second.count(number))
                host.Report(line, Severity::Warning,
                    tag + " " + std::to_string(number)
                        + " is no message of the program: it is never shown");
            else
                slot.second.insert(number);
        }
    }
}

void ScriptChecker::CompareWithMain(CheckerHost& host)
{
    if (m_tables.empty())
        return;
    // Relies on Check having analysed the main script first.
    const TableEntries& main = *m_tables.front();
    for (const TableEntries* t : m_tables) {
        if (!t->translation)
            continue;
        for (const auto& [tag, given] : main.tags) {
            if (!t->tags.count(tag))
                host.Findings().push_back(Finding { t->script, 1, Severity::Warning,
                    "the string table " + Quoted(tag) + " of " + main.script
                        + " is missing here: its messages are shown in the built-in English" });
        }
        for (const std::string& page : main.pages) {
            // Pages are matched by tag, so a different order is no fault. A page that only the
            // translation has is not reported.
            if (std::find(t->pages.begin(), t->pages.end(), page) == t->pages.end())
                host.Findings().push_back(Finding { t->script, 1, Severity::Error,
                    "the page " + Quoted(page) + " of " + main.script
                        + " is missing here: a customer in this language never sees it" });
        }
    }
}

void ScriptChecker::CompareTables(CheckerHost& host)
{
    // A script that gives a table gives the program's messages of that table in its
    // language; those it leaves out fall back to the built-in English ones. A language the
    // script selects has every message in its own words, tables it lacks included.
    for (const TableEntries* t : m_tables) {
        for (const auto& [tag, all] : MessageNumbers()) {
            auto it = t->tags.find(tag);
            // The main script may leave out a whole table. A translation may not, and gets a
            // finding with all the table's numbers.
            if (it == t->tags.end() && !t->translation)
                continue;
            std::size_t line = it == t->tags.end() ? 1 : it->second.first;
            std::string missing;
            // Gathers the missing numbers into one finding for the table. If STAT gives only 1,
            // the text begins "STAT 2 is not translated here"; with both missing it reads "STAT 1,
            // 2 are", the comma deciding between the two words.
            for (int number : all) {
                if (it == t->tags.end() || !it->second.second.count(number))
                    missing += (missing.empty() ? "" : ", ") + std::to_string(number);
            }
            if (!missing.empty())
                host.Findings().push_back(Finding { t->script, line, Severity::Warning,
                    tag + " " + missing + (missing.find(',') == std::string::npos ? " is" : " are")
                        + " not translated here: the built-in English text is shown" });
        }
    }
}

namespace {

// Control bytes reach a terminal as commands; they are written as the JSON form writes them.
std::string WithoutControls(std::string_view text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

std::string FormatFinding(const Finding& finding)
{
    return WithoutControls(finding.file) + ":" + std::to_string(finding.line) + ": "
        + (finding.severity == Severity::Error ? "error" : "warning") + ": "
        + WithoutControls(finding.message);
}

namespace {

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x80) {
                // Script text is in code page 1252; bytes above ASCII are given by number.
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(c));
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

} // namespace

std::string FormatFindingJson(const Finding& finding)
{
    // The line is written as a bare number; the file name and the message come from the script or
    // its host and go through JsonString.
    return "{\"file\":" + JsonString(finding.file) + ",\"line\":" + std::to_string(finding.line)
        + ",\"severity\":\"" + (finding.severity == Severity::Error ? "error" : "warning")
        + "\",\"message\":" + JsonString(finding.message) + "}";
}

// The suffix is the second word of a selector entry, or the first where there is no second:
// "French FRA" and "FRA" both give FRA, and the script looked up is PAGESFRA. Further words are
// ignored.
std::string LanguageSuffix(const std::string& entry)
{
    NimStrStream words = NimStrStream::Owning(entry);
    std::string first;
    std::string second;
    ReadWord(words, first, 50);
    ReadWord(words, second, 50);
    return second.empty() ? first : second;
}

} // namespace check
