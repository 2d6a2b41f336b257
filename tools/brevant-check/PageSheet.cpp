/*
 * Runs a page script through the interpreter and writes what a reader needs to judge it: a
 * fields.md with the tags, constraints and an example record, a PNG of the pages by language, a
 * contact sheet and an index.html. WriteSheet drives the work on one window. The field tables are
 * read first, then the example customer is walked forward to the registering page, and the other
 * languages are loaded last because loading them replaces the pages. The helpers report failure
 * through a shared error string, and a non-empty one makes the result false. ReadSheetRecord turns
 * the record block of fields.md back into packet bytes, so it and the writing code must keep to
 * one format.
 */
#include "PageSheet.h"

#include "CheckerHost.h"
#include "app/RegWind.h"
#include "elements/CHoverButton.h"
#include "elements/Constraint.h"
#include "elements/CtryDialerWind.h"
#include "elements/NimBasicGroup.h"
#include "elements/NimCombo.h"
#include "elements/NimDataHolder.h"
#include "elements/NimEdit.h"
#include "elements/NimPopup.h"
#include "elements/NimPushButton.h"
#include "elements/NimRegPage.h"
#include "elements/PimToggleButton.h"
#include "platform/MessageBox.h"
#include "progress/TextDisplayer.h"
#include "protocol/Packet.h"
#include "protocol/PacketRecords.h"
#include "record/Field.h"
#include "script/NimStringList.h"
#include "script/NimStringTable.h"
#include "script/PageScriptMgr.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <set>

namespace check {

namespace {

constexpr std::uint32_t kRequired = 0x0001;
constexpr int kMaxSteps = 20;
constexpr int kThumbWidth = 320;
constexpr int kThumbHeight = 230;
constexpr int kLabelHeight = 18;
constexpr int kColumns = 3;
// Opens the record block in fields.md and is also what ReadSheetRecord searches for, so the block
// can be found only while both use this same text.
constexpr char kRecordStart[] = "```record";

// An element without a constraint counts as optional.
bool Required(const NimWind* element)
{
    return element->GetConstraint() && (element->GetConstraint()->GetFlags() & kRequired);
}

// The pointer leads into the static table of ExampleValues, so it stays valid after the call. It
// is null for a tag the table lacks.
const ExampleValue* ExampleOf(const FieldTag& tag)
{
    for (const ExampleValue& value : ExampleValues()) {
        if (tag == FieldTag(std::string_view(value.tag)))
            return &value;
    }
    return nullptr;
}

const char* ExampleFor(const FieldTag& tag)
{
    const ExampleValue* value = ExampleOf(tag);
    return value ? value->text : nullptr;
}

// The first line of a list a customer could choose.
std::string FirstChoice(const PageScriptMgr& mgr, const NimWind& element)
{
    const NimStringList* list = mgr.FindList(element.GetListName());
    if (!list)
        return {};
    for (const std::string& item : list->Items()) {
        // Empty lines, a lone "_" and lines that begin with '-' are passed over: from "", "_",
        // "-Europe", "France" the answer is "France". A list with nothing else gives an empty
        // string, as a missing list does.
        if (!item.empty() && item != "_" && item[0] != '-')
            return item;
    }
    return {};
}

void FillRequired(NimWind* element, const PageScriptMgr& mgr)
{
    // The always test comes before the required one, so CITY gets "London" in an optional edit
    // too, while FNAM gets "Ada" only where it is required.
    const ExampleValue* always = ExampleOf(element->GetTag());
    if (always && always->always && dynamic_cast<NimEdit*>(element))
        element->SetValueText(always->text);
    else if (Required(element)) {
        // A required edit without an example value gets the word "Example"; a popup or combo gets
        // a line of its own list instead, since free text may not be among its choices. Other
        // required kinds, such as toggles, are left as they stand.
        const char* example = ExampleFor(element->GetTag());
        if (dynamic_cast<NimEdit*>(element))
            element->SetValueText(example ? example : "Example");
        else if (dynamic_cast<NimPopup*>(element) || dynamic_cast<NimCombo*>(element))
            element->SetValueText(example ? std::string(example) : FirstChoice(mgr, *element));
    }
    for (int i = 0; i < element->CountChildren(); ++i)
        FillRequired(element->GetChildren().At(i), mgr);
}

// The button that moves a customer on: registering first, then a step forward; the page's
// rule (2011) only where nothing else goes on, since Back may follow it too.
int ForwardRank(int command)
{
    switch (command) {
    case RegWind::kCmdRegister:
        return 3;
    case RegWind::kCmdNext:
    case RegWind::kCmdForwardTwo:
    case RegWind::kCmdStepNext:
        return 2;
    case RegWind::kCmdFollowRule:
        return 1;
    default:
        // Rank 0 keeps a command out altogether, because FindForward asks for more than 0 before
        // it takes a first button.
        return 0;
    }
}

// Searches depth first and replaces best only for a strictly higher rank, so among equals the
// first one found stays. A page with a Next button (2) and a Register button (3) yields Register,
// in whichever order they stand. Popups and combos are left out, as choosing a line in them is not
// going on.
void FindForward(NimWind* element, NimControl*& best)
{
    auto* control = dynamic_cast<NimControl*>(element);
    if (control && !dynamic_cast<NimPopup*>(element) && !dynamic_cast<NimCombo*>(element)
        && ForwardRank(control->GetCommand()) > (best ? ForwardRank(best->GetCommand()) : 0))
        best = control;
    for (int i = 0; i < element->CountChildren(); ++i)
        FindForward(element->GetChildren().At(i), best);
}

NimControl* ForwardButton(NimWind* page)
{
    NimControl* best = nullptr;
    FindForward(page, best);
    return best;
}

// Writes bytes as printable ASCII that ReadSheetRecord can turn back: 0xE9 becomes \xE9 and a
// backslash is doubled, so a literal \x in a value is not taken for an escape. The loop variable
// is unsigned so that bytes from 0x80 up compare as large numbers, not negative ones.
std::string Escaped(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", unsigned(c));
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Cuts the header and the check bytes off a finished packet. The packet must be at least as long
// as both together, since the difference is converted to an unsigned size.
std::string Payload(const Packet& packet)
{
    return std::string(reinterpret_cast<const char*>(packet.data()) + Packet::kHeaderSize,
        static_cast<std::size_t>(packet.length() - Packet::kHeaderSize - Packet::kCheckSize));
}

std::string Goes(const FieldTag& tag)
{
    // The underscore is tested first, so such a tag reads "stored only" whatever IsPublic would
    // say of it.
    if (tag.Bytes()[0] == '_')
        return "stored only";
    if (tag.IsPublic())
        return "sent (public)";
    return "private (modem only)";
}

std::string ConstraintText(const Constraint* c)
{
    if (!c)
        return "none";
    // A zero minimum and the default maximum are left out as no limit at all. A constraint named
    // NAME with flags 0x0009 and no limits reads "NAME: required e-mail".
    std::string text = c->GetName() + ":";
    if (c->GetFlags() & kRequired)
        text += " required";
    if (c->GetMinimum())
        text += " min " + std::to_string(c->GetMinimum());
    if (c->GetMaximum() != Constraint::kDefaultMaximum)
        text += " max " + std::to_string(c->GetMaximum());
    if (c->GetFlags() & 0x0008)
        text += " e-mail";
    if (c->GetFlags() & 0x0010)
        text += " digits";
    return text;
}

std::string KindOf(const NimWind* element)
{
    // The country dialer's three lists carry one tag between them.
    if (auto* dialer = dynamic_cast<const CtryDialerWind*>(element->GetParent())) {
        // The dialer's lists are told apart by pointer, ahead of the class tests, which could not
        // say which of the three this is.
        if (element == dialer->CountryList())
            return "combo: the country dialer's country list";
        if (element == dialer->CityList())
            return "combo: the country dialer's city list";
        if (element == dialer->NumberList())
            return "combo: the country dialer's number list";
    }
    if (dynamic_cast<const NimEdit*>(element))
        return "edit";
    if (dynamic_cast<const NimPopup*>(element))
        return "popup";
    if (dynamic_cast<const NimCombo*>(element))
        return "combo";
    if (dynamic_cast<const PimToggleButton*>(element))
        return "toggle";
    if (dynamic_cast<const NimBasicGroup*>(element))
        return "group";
    if (dynamic_cast<const CtryDialerWind*>(element))
        return "country dialer";
    if (dynamic_cast<const NimDataHolder*>(element))
        return "hidden value";
    // The general control class is tested after the popup, combo and toggle, so that "button" is
    // left for controls none of the earlier tests named.
    if (dynamic_cast<const NimControl*>(element))
        return "button";
    return "element";
}

void PageTags(NimWind* element, std::string& out, bool top)
{
    FieldTag tag = element->GetTag();
    // The page's own tag gets no row, as FieldsMarkdown has already put it in the heading. A
    // decoration gets none either, but its children are still visited.
    if (!top && !tag.IsDecoration())
        out += "| `" + Escaped(tag.ToString()) + "` | " + KindOf(element) + " | "
            + ConstraintText(element->GetConstraint()) + " | " + Goes(tag) + " |\n";
    // An element with this flag stands for everything below it, so its children get no rows of
    // their own.
    if (element->GetFlags() & NimWind::kFlagRecordSelfOnly)
        return;
    for (int i = 0; i < element->CountChildren(); ++i)
        PageTags(element->GetChildren().At(i), out, false);
}

// Full-size pages by language, for a reviewer who cannot read the contact sheet's halves.
bool WriteIndex(const QString& dir, const std::vector<QString>& names, std::string& error)
{
    QString html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Pages</title>"
                   "</head><body>\n";
    QString language;
    for (const QString& name : names) {
        const QString lang = name.section('-', 0, 0);
        // A heading is written whenever the language changes, so names must arrive grouped by
        // language: FRA-0, FRA-1, DEU-0 gives two headings. The language is the part of the name
        // before the first hyphen.
        if (lang != language) {
            language = lang;
            html += "<h2>" + lang.toHtmlEscaped() + "</h2>\n";
        }
        const QString file = (name + ".png").toHtmlEscaped();
        html += "<p><a href=\"" + file + "\"><img src=\"" + file + "\" alt=\""
            + name.toHtmlEscaped() + "\"></a><br>" + name.toHtmlEscaped() + "</p>\n";
    }
    html += "</body></html>\n";
    QFile file(dir + "/index.html");
    const QByteArray bytes = html.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        error = "cannot write " + (dir + "/index.html").toStdString();
        return false;
    }
    return true;
}

// An index that matches no page hides them all.
void ShowOnly(RegWind& window, int index)
{
    for (int k = 0; k < window.PageCount(); ++k)
        window.Page(k)->Show(k == index);
}

} // namespace

const std::vector<ExampleValue>& ExampleValues()
{
    // Entries that leave out the third member have always set to false. The vector is built on the
    // first call and lives to the end of the program, which the pointers from ExampleOf rely on.
    static const std::vector<ExampleValue> values = {
        { "FNAM", "Ada" },
        { "LNAM", "Lovelace" },
        { "ADD1", "12 St James's Square" },
        { "CITY", "London", true },
        { "ZIPC", "SW1Y 4JH", true },
        { "PHON", "020 7946 0958", true },
        { "CTRY", "United Kingdom" },
        { "STAT", "Vermont" },
        { "DAYS", "10" },
        { "MNTH", "December" },
        { "YEAR", "2026" },
        { "COMP", "Analytical Engines Ltd" },
        { "EMAL", "ada@example.org" },
    };
    return values;
}

namespace {

std::string FieldsMarkdown(const std::string& name, RegWind& window)
{
    std::string md = "# Fields of " + name
        + "\n\n"
          "Sent (public): in every channel. Private (modem only): sent on the modem "
          "line, left out of e-mail and printed forms. Stored only: kept in the "
          "status file, never sent.\n\n## Headers\n\n| Tag | Value | Goes |\n|---|---|---|\n";
    const FieldList& headers = window.Headers();
    for (int i = 0; i < headers.Count(); ++i) {
        const Field& field = headers.At(i);
        md += "| `" + Escaped(field.GetTag().ToString()) + "` | " + Escaped(field.CopyValueText())
            + " | " + Goes(field.GetTag()) + " |\n";
    }
    for (int i = 0; i < window.PageCount(); ++i) {
        NimRegPage* page = window.Page(i);
        md += "\n## Page " + std::to_string(i) + " `" + Escaped(page->GetTag().ToString())
            + "`\n\n| Tag | Element | Constraint | Goes |\n|---|---|---|---|\n";
        // True marks the page itself as the top of the walk; PageTags passes false for everything
        // below it.
        PageTags(page, md, true);
    }
    return md;
}

// The three data packets a modem registration sends for what the window holds, as text.
std::string RecordText(RegWind& window)
{
    // A value the record cannot carry is left out of it, as the wizard leaves it out on leaving.
    (void)window.CollectPage(false);
    Packet record;
    // The customer's fields pass through a record and are read back before the user packet is
    // built, so that packet shows what the record gives back, not the window's list directly.
    // Leaving out underscore tags waits for the second write, which passes kSkipUnderscore.
    WriteFields(&record, &window.UserFields(), 0);
    window.BuildProductPacket();
    FieldList fields;
    ReadFields(record, nullptr, &fields, 0);
    Packet kind;
    kind.StartPacket(Packet::kData);
    FieldList kindList;
    kindList.SetString(FieldTag(std::string_view("TYPE")), "Register");
    std::vector<std::uint8_t> bytes;
    // Find has a field to return here because SetString has just put TYPE into the list.
    kindList.Find(FieldTag(std::string_view("TYPE")))->AppendRecord(bytes);
    kind.Append(bytes.data(), static_cast<int>(bytes.size()));
    kind.FinishPacket();
    Packet user;
    user.StartPacket(Packet::kData);
    WriteFields(&user, &fields, kSkipUnderscore);
    user.FinishPacket();
    const char* names[] = { "kind", "product headers", "the customer's fields" };
    // The window may have no product packet; its place is then an empty string, which keeps the
    // three packets in step with their names.
    std::string packets[] = { Payload(kind),
        window.ProductPacket() ? Payload(*window.ProductPacket()) : std::string(), Payload(user) };
    std::string example = "\n## The record a registration sends\n\nThe required fields filled "
                          "with the example values, the modem call sends these three data "
                          "packets. Each line is one record (tag, \":\", value; a zero byte "
                          "ends it).\n\n";
    example += kRecordStart;
    example += "\n";
    for (int p = 0; p < 3; ++p) {
        // The heading is written for an empty payload too, so ReadSheetRecord still returns three
        // strings and their positions keep their meaning.
        example += "# packet " + std::to_string(p + 1) + ": " + names[p] + "\n";
        std::size_t start = 0;
        const std::string& payload = packets[p];
        // Cuts the payload at its zero bytes: "A:1", zero, "B:2", zero gives two lines. A last
        // record without a zero byte runs to the end of the payload, and start then passes the
        // size and ends the loop.
        while (start < payload.size()) {
            std::size_t end = payload.find('\0', start);
            if (end == std::string::npos)
                end = payload.size();
            example += Escaped(payload.substr(start, end - start)) + "\n";
            start = end + 1;
        }
    }
    return example + "```\n";
}

// The required fields of each page filled, Continue until the page that registers; then the
// record as the modem call builds and sends it.
std::string ExampleRecord(
    RegWind& window, const PageScriptMgr& mgr, const std::string& name, std::string& error)
{
    // The limit stops scripts whose pages lead round in a circle. The registering page must be
    // among the first 20 visited, as each pass deals with one page.
    for (int step = 0; step < kMaxSteps; ++step) {
        NimRegPage* page = window.CurrentPage();
        FillRequired(page, mgr);
        NimControl* forward = ForwardButton(page);
        if (!forward) {
            error = name + ": page " + std::to_string(window.CurrentPageIndex())
                + " has no button that goes on";
            return {};
        }
        // The registering button is found but not pressed; the record is built from the window as
        // it stands on that page.
        if (forward->GetCommand() == RegWind::kCmdRegister)
            return RecordText(window);
        int before = window.CurrentPageIndex();
        forward->BroadcastEvent(forward->GetCommand(), 0);
        // An unchanged page index means the move was refused or led nowhere. The text of the last
        // recorded message box, if there is one, is added to the error as the likely reason.
        if (window.CurrentPageIndex() == before) {
            std::string why;
            if (!platform::MessageBox::ShownBoxes().empty())
                why = ": " + platform::MessageBox::ShownBoxes().back().text;
            error = name + ": the example could not leave page " + std::to_string(before) + why;
            return {};
        }
    }
    error = name + ": the example never reached a page that registers";
    return {};
}

// The name is "<lang>-<page>" without an extension; it serves as file name, label on the contact
// sheet and entry in the index.
struct Shot {
    QString name;
    QImage image;
};

// Every page in every language the selector reaches, as it stands, without the checks of
// moving forward.
std::vector<Shot> RenderLanguages(CheckerHost& host, PageScriptMgr& mgr, RegWind& window,
    const ScriptSource& main, const QString& dir, const std::string& onlyLang, std::string& error)
{
    std::vector<Shot> shots;
    auto render = [&](const std::string& lang) {
        // Only the pictures are limited by onlyLang. The other languages are still loaded, because
        // their selectors may lead to the one wanted.
        if (!onlyLang.empty() && lang != onlyLang)
            return;
        for (int i = 0; i < window.PageCount(); ++i) {
            ShowOnly(window, i);
            QImage image = window.grab().toImage();
            QString name = QString::fromStdString(lang) + "-" + QString::number(i);
            if (!image.save(dir + "/" + name + ".png"))
                error = "cannot write " + (dir + "/" + name + ".png").toStdString();
            shots.push_back(Shot { name, image });
        }
    };
    std::vector<std::string> suffixes;
    // Called again after each reload, since another language's selector may offer languages the
    // first did not. Repeated entries do no harm: the loop below skips a script text it has
    // already drawn.
    auto selectorEntries = [&]() {
        if (NimWind* selector = window.FindByTag(FieldTag(std::string_view("-Lng")))) {
            if (const NimStringList* list = mgr.FindList(selector->GetListName())) {
                for (const std::string& entry : list->Items())
                    suffixes.push_back(LanguageSuffix(entry));
            }
        }
    };
    selectorEntries();
    // The main script arrives without a suffix, so its language is found by comparing its text
    // with the scripts the selector names. If none matches, its pictures are called "default-0"
    // and so on.
    std::string mainLang = "default";
    for (const std::string& suffix : suffixes) {
        std::optional<std::string_view> text = host.FindScript("PAGES" + suffix);
        if (text && *text == main.text) {
            mainLang = suffix;
            break;
        }
    }
    render(mainLang);
    std::set<std::string> rendered { main.text };
    // The list grows inside the loop, which is why it is walked by index and its size is read anew
    // on each pass.
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        std::optional<std::string_view> text = host.FindScript("PAGES" + suffixes[i]);
        // Scripts are told apart by text, not by suffix, so two suffixes that lead to the same
        // text are drawn once, under the first of them.
        if (!text || !rendered.insert(std::string(*text)).second)
            continue;
        window.ResetPages();
        mgr.Reload(suffixes[i]);
        selectorEntries();
        render(suffixes[i]);
    }
    return shots;
}

// Every page at half size, named under it.
void WriteContactSheet(const std::vector<Shot>& shots, const QString& dir, std::string& error)
{
    // Rounds up to whole rows: 7 shots in 3 columns need (7 + 2) / 3 = 3 rows.
    int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
    QImage sheet(
        kColumns * kThumbWidth, rows * (kThumbHeight + kLabelHeight), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (std::size_t k = 0; k < shots.size(); ++k) {
        // Shot 4 falls in column 1 of row 1, so it is drawn at x 320 and y 248, a row being the
        // picture's 230 and the label's 18 pixels.
        int x = static_cast<int>(k % kColumns) * kThumbWidth;
        int y = static_cast<int>(k / kColumns) * (kThumbHeight + kLabelHeight);
        painter.drawImage(QRect(x, y, kThumbWidth, kThumbHeight), shots[k].image);
        painter.drawText(
            QRect(x, y + kThumbHeight, kThumbWidth, kLabelHeight), Qt::AlignCenter, shots[k].name);
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    if (!sheet.save(dir + "/contact-sheet.png"))
        error = "cannot write " + (dir + "/contact-sheet.png").toStdString();
    std::vector<QString> names;
    for (const Shot& shot : shots)
        names.push_back(shot.name);
    WriteIndex(dir, names, error);
}

} // namespace

bool WriteSheet(const ScriptSource& main, const LanguageFinder& languages, const QString& dir,
    const std::string& onlyLang, std::string& error)
{
    if (!QDir().mkpath(dir)) {
        error = "cannot make the folder " + dir.toStdString();
        return false;
    }
    // From here on each way out must remove the recorder again. It has to be in place before the
    // script runs, and ExampleRecord reads the boxes it keeps.
    platform::MessageBox::InstallRecorder();
    platform::MessageBox::ClearShown();
    CheckerHost host(languages);
    ClearStringTables();
    host.ClearConstraints();
    NimStrStream in(main.text);
    PageScriptMgr mgr(&in, host);
    host.BeginScript(main, false);
    mgr.Run();
    host.EndScript(mgr);
    RegWind* window = mgr.Window();
    if (!window || window->PageCount() == 0) {
        error = main.name + ": the script makes no pages";
        platform::MessageBox::RemoveRecorder();
        if (window)
            host.DestroyWindow(window);
        return false;
    }

    std::string md = FieldsMarkdown(main.name, *window);
    // The example comes before RenderLanguages, which resets the pages and loads other scripts
    // into the same window. FieldsMarkdown comes before both, so it lists the header values from
    // before the example is typed.
    md += ExampleRecord(*window, mgr, main.name, error);
    std::vector<Shot> shots = RenderLanguages(host, mgr, *window, main, dir, onlyLang, error);
    // The shots hold finished images, not widgets, so the contact sheet can still be made once the
    // window is gone.
    host.DestroyWindow(window);
    ClearStringTables();
    host.ClearConstraints();
    platform::MessageBox::RemoveRecorder();
    WriteContactSheet(shots, dir, error);

    QFile file(dir + "/fields.md");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(md.data(), static_cast<qint64>(md.size()))
            != static_cast<qint64>(md.size())) {
        error = "cannot write " + (dir + "/fields.md").toStdString();
        return false;
    }
    // An error noted earlier, such as a picture that could not be saved, does not stop fields.md
    // from being written but still gives false. The caller must pass an empty string in, as
    // nothing here clears it.
    return error.empty();
}

std::vector<std::string> ReadSheetRecord(const std::string& markdown)
{
    std::vector<std::string> packets;
    std::size_t at = markdown.find(kRecordStart);
    if (at == std::string::npos)
        return packets;
    std::size_t pos = markdown.find('\n', at);
    // pos is the newline before the line being read. The loop ends at the closing fence or where
    // the text runs out.
    while (pos != std::string::npos && pos + 1 < markdown.size()) {
        std::size_t end = markdown.find('\n', pos + 1);
        std::string line = markdown.substr(
            pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
        pos = end;
        if (line == "```")
            break;
        if (line.rfind("# packet", 0) == 0) {
            packets.emplace_back();
            continue;
        }
        // Lines before the first packet heading belong to no packet and are dropped.
        if (packets.empty())
            continue;
        std::string bytes;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The doubled backslash is tested before \x, so an escaped backslash followed by x41
            // comes back as those four characters and not as the letter A. For \x the next two
            // characters must be hex digits, as Escaped writes them; std::stoi throws when it
            // finds none.
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
                bytes += '\\';
                ++i;
            } else if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x') {
                bytes += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                bytes += line[i];
            }
        }
        packets.back() += bytes;
        // Puts back the zero byte that was taken off each record when the payload was cut into
        // lines.
        packets.back() += '\0';
    }
    return packets;
}

} // namespace check
