/*
 * Prints one registration page, a fax form or a mail-in card, and for a queued job finds out what
 * became of it. PrintRegistrationForm notes which page is wanted, opens a job, runs the dialog and
 * checks the queue, then has OnDraw scale the painter to hundredths of an inch and draw the
 * notices or the card's furniture before the field lines. Success of a queued job is decided
 * afterwards, by Followed. Drawing relies on state set beforehand: the page kind, the field list,
 * which is not owned, and the edition that picks a Layout.
 */
#include "channels/CPrintMeView.h"

#include "channels/FieldText.h"
#include "channels/PrintJobFollower.h"
#include "desktop/PrintDialog.h"
#include "desktop/Printing.h"
#include "elements/CDibWnd.h"
#include "platform/Ansi.h"
#include "platform/MessageBox.h"
#include "platform/PrintSpooler.h"
#include "platform/Resources.h"
#include "progress/TextDisplayer.h"
#include "record/Field.h"
#include "record/FieldList.h"
#include "record/FieldTag.h"
#include "script/NimStringTable.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace channels {

namespace {

// The entry numbers below are keys into this table; each lookup also hands over the built-in
// wording.
constexpr const char* kTable = "PRVW";
constexpr int kPostageEntry = 1;
constexpr int kFoldEntry = 2;
constexpr int kTapeEntry = 3;
constexpr int kFaxLine1Entry = 4;
constexpr int kFaxLine2Entry = 5;
constexpr int kFaxLine3Entry = 6;
constexpr int kNotFinishedEntry = 7;
constexpr int kFaxJobEntry = 8;
constexpr int kCardJobEntry = 9;
constexpr int kPrintingEntry = 10;
constexpr int kFailedEntry = 11;
constexpr int kQueueStoppedEntry = 12;
constexpr int kStillQueuedEntry = 13;
constexpr int kLostEntry = 14;
constexpr int kNotStartedEntry = 61702;

constexpr int kReturnAddressResource = 2028;
constexpr int kPostageResource = 2029;
constexpr int kFoldResource = 2030;
constexpr int kTapeResource = 2031;
constexpr int kTopTapeIcon = 2039;
constexpr int kSideTapeIcon = 2040;
constexpr int kBitmapResource = 2027;
constexpr QRect kBitmapWindowGeometry { 0, 0, 582, 529 };

constexpr const char* kDefaultReturnAddress
    = "Verimont Registration\nPO Box 4471\nCambridge MA 02139";
constexpr const char* kDefaultFaxNumberText = "1-206-555-0177";

constexpr int kFormWeight = 800;
constexpr qreal kAddressPoints = 12;
constexpr int kAddressWeight = 800;
constexpr qreal kTapePoints = 7;
constexpr int kTapeWeight = 600;

// Both pages put their last row at the same height: 100 + 48 * 18 = 964 for the fax form and 370 +
// 33 * 18 = 964 for the card. A change to a first line or to the row height needs the line counts
// worked out again.
constexpr int kFaxFirstLine = 100;
constexpr int kFaxLinesPerColumn = 49;
constexpr int kCardFirstLine = 370;
constexpr int kCardLinesPerColumn = 34;
constexpr int kFaxNoticeCentre = 420;
constexpr int kFaxNoticeTops[] = { 30, 48, 66 };
constexpr int kColumnWidth = 250;
constexpr int kRowHeight = 18;
constexpr int kColumnChars = 16;

// The card's fields begin at 370, just under the first of these folds.
constexpr int kFoldLines[] = { 366, 732 };
constexpr int kFoldMarkLength = 50;
constexpr int kPageRight = 850;
constexpr int kFoldLabelDrop = 5;
constexpr int kIconSize = 32;
constexpr int kTopTapeTop = 48;
constexpr int kSideTapeTop = 183;
constexpr QRectF kTopTapeBox { QPointF(375, 20), QPointF(475, 44) };
constexpr QPointF kTopTapeLabel { 401, 26 };
constexpr QRectF kSideTapeBoxes[]
    = { { QPointF(20, 158), QPointF(44, 233) }, { QPointF(786, 158), QPointF(810, 233) } };
// Starting points for DrawUpwardsFrom: each lies 2 units inside its frame's right edge (44 gives
// 42, 810 gives 808) and 25 below its top, which is the room the word has to run up in.
constexpr QPointF kSideTapeLabels[] = { { 42, 183 }, { 808, 183 } };

// Far enough to hold any line of the page; drawing is never clipped to it.
constexpr qreal kUnbounded = 10000;

// Only what differs between the editions, in hundredths of an inch; positions common to both are
// the constants above.
struct Layout {
    int firstColumn;
    QRectF returnAddress;
    QRectF postageBox;
    // Serves twice: the left edge of the fold label and the inner end of the right-hand fold mark.
    int foldLabel;
    int topTapeIcon;
    int sideTapeIcons[2];
};

constexpr Layout kInternational {
    100,
    QRectF(QPointF(240, 160), QPointF(640, 310)),
    QRectF(QPointF(600, 20), QPointF(675, 120)),
    650,
    379,
    { 80, 706 },
};
constexpr Layout kUnitedStates {
    50,
    QRectF(QPointF(300, 160), QPointF(700, 310)),
    QRectF(QPointF(650, 20), QPointF(725, 120)),
    700,
    409,
    { 20, 766 },
};

const Layout& LayoutOf(platform::Edition edition)
{
    // Every edition but the United States one gets the international layout.
    return edition == platform::Edition::UnitedStates ? kUnitedStates : kInternational;
}

std::string FormText(int entry, int resource, const char* builtIn)
{
    // Two steps: the resource string, or builtIn when there is none, is itself the wording handed
    // to the table lookup.
    return LookupString(platform::Resources::String(resource).value_or(builtIn), entry, kTable);
}

qreal PointSize(const QFont& font, const QPaintDevice& device)
{
    // Qt reports a point size of -1 for a font that was set in pixels, so that case is converted:
    // 25 pixels at 150 dpi are 25 * 72 / 150 = 12 points.
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pixelSize() * 72.0 / device.logicalDpiY();
}

// The painter is scaled to our units, and it scales text too: a font keeps its size on paper
// when its points are given in units of the scaled device.
QFont UnitFont(QFont font, qreal points, int weight, const QPaintDevice& device)
{
    // At 600 dpi, 12 points become 12 * 100 / 600 = 2, which the painter's sixfold scale brings
    // back to 12 on paper. This holds only while the painter carries OnDraw's scale.
    font.setPointSizeF(points * CPrintMeView::kUnitsPerInch / device.logicalDpiY());
    font.setWeight(static_cast<QFont::Weight>(weight));
    // Forms are read by machine at the other end: letters stay letters, never ligatures.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void DrawTextAt(QPainter& painter, QPointF topLeft, const QString& text)
{
    painter.drawText(QRectF(topLeft, QSizeF(kUnbounded, kUnbounded)),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void DrawCentredAt(QPainter& painter, qreal centre, qreal top, const QString& text)
{
    // The rectangle reaches equally far to both sides, so its middle is the wanted centre: for 420
    // it spans -9580 to 10420.
    painter.drawText(QRectF(centre - kUnbounded, top, 2 * kUnbounded, kUnbounded),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

// Text running upwards from the given point, its letters' feet towards it: so the side labels
// sit inside the right-hand top of their frames instead of hanging over their edges.
void DrawUpwardsFrom(QPainter& painter, QPointF start, const QString& text)
{
    painter.save();
    painter.translate(start);
    painter.rotate(-90);
    // After the turn x runs up the page and y to the right. A rectangle that ends at y = 0
    // therefore lies left of the starting point, and bottom alignment sets the letters' feet on
    // the line through it.
    painter.drawText(QRectF(0, -kUnbounded, kUnbounded, kUnbounded),
        Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip, text);
    painter.restore();
}

// The printable area's last unit across, where a line still falls wholly inside it.
qreal RightEdge(const QPaintDevice& device)
{
    // For example, 4800 pixels at 600 dpi are 800 units, which gives 799.
    return qreal(device.width()) * CPrintMeView::kUnitsPerInch / device.logicalDpiX() - 1;
}

std::optional<QPixmap> LoadIcon(int number)
{
    // A missing icon and one that Qt cannot decode give the same empty result, on which
    // DrawMailCard draws a frame with a word instead.
    const std::optional<QByteArray> bytes = platform::Resources::Icon(number);
    QPixmap icon;
    if (!bytes || !icon.loadFromData(*bytes))
        return std::nullopt;
    return icon;
}

void DrawIcon(QPainter& painter, const QPixmap& icon, qreal left, qreal top)
{
    painter.drawPixmap(QRectF(left, top, kIconSize, kIconSize), icon, QRectF(icon.rect()));
}

// "<%4.4s>  %s": the tag up to its first zero byte, right-aligned in four places.
QString FieldLine(const Field& field)
{
    const FieldTag fieldTag = field.GetTag();
    const auto& tagBytes = fieldTag.Bytes();
    std::string tag(tagBytes.begin(), std::find(tagBytes.begin(), tagBytes.end(), 0));
    tag.insert(0, FieldTag::kSize - tag.size(), ' ');
    // Without a zero byte find gives npos, and substr then keeps the whole value.
    const std::string_view value = field.View().substr(0, field.View().find('\0'));
    return platform::FromAnsi("<" + tag + ">  " + std::string(value));
}

void Log(TextDisplayer* log, const QString& text)
{
    // The log is optional: until SetLog provides one, messages for it are dropped.
    if (log)
        log->WriteString(platform::ToAnsi(text), true);
}

// A form text whose "%s" marks take the given values in turn.
QString FormMessage(std::string_view fallback, int entry, std::initializer_list<QString> values)
{
    QString text = platform::FromAnsi(LookupString(fallback, entry, kTable));
    for (const QString& value : values) {
        // The leftmost remaining mark is filled each time, so a table text must keep the marks in
        // the order of the values, the printer before the reason. Values left over when the marks
        // run out are dropped.
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

void Tell(TextDisplayer* log, const QString& text)
{
    Log(log, text);
    platform::MessageBox::Show(platform::ToAnsi(text), {}, platform::MessageBox::Buttons::Ok,
        platform::MessageBox::Icon::Warning);
}

// The person is told the job did not start, and why, in the print system's words.
void RefusedJob(TextDisplayer* log, const QString& queue, const QString& why)
{
    // The message for the person does not name the queue, so the log gets that in a line of its
    // own first.
    Log(log, QStringLiteral("Print job for %1 refused.").arg(queue));
    QString text = FormMessage("Could not start print job.", kNotStartedEntry, {});
    if (!why.isEmpty())
        text += QStringLiteral("\n\n") + why;
    Tell(log, text);
}

// Only a job the print system completed counts as printed; the person learns what else
// became of it.
bool Followed(TextDisplayer* log, const QString& queue, const FollowedJob& job)
{
    switch (job.outcome) {
    case PrintOutcome::Printed:
        return true;
    // The one failure that returns without a message.
    case PrintOutcome::Cancelled:
        return false;
    case PrintOutcome::Failed:
        Tell(log, FormMessage("The form was not printed: %s", kFailedEntry, { job.reason }));
        return false;
    case PrintOutcome::QueueStopped:
        Tell(log,
            FormMessage("The printer %s is stopped: %s\n\nThe form waits in its queue and has "
                        "not been printed.",
                kQueueStoppedEntry, { queue, job.reason }));
        return false;
    case PrintOutcome::StillQueued:
        Tell(log,
            FormMessage("The form has not come out of the printer %s yet. Check the printer; if "
                        "the form does not come out, register again.",
                kStillQueuedEntry, { queue }));
        return false;
    // Leaves the switch for the message below, so an outcome without a case of its own would also
    // be reported as lost and not counted as printed.
    case PrintOutcome::Lost:
        break;
    }
    Tell(log,
        FormMessage("The printer %s no longer reports the form. Check whether it came out; if it "
                    "did not, register again.",
            kLostEntry, { queue }));
    return false;
}

} // namespace

CPrintMeView::CPrintMeView(QWidget* parent, platform::Edition edition)
    : QWidget(parent)
    , m_edition(edition)
{
    m_bitmapWindow = new CDibWnd(this);
    m_bitmapWindow->setObjectName(QStringLiteral("BMap"));
    m_bitmapWindow->setProperty("controlId", kBitmapWindowId);
    m_bitmapWindow->setGeometry(kBitmapWindowGeometry);
    // The picture is not shipped, so the window stays blank; the view is never shown anyway.
    (void)m_bitmapWindow->Dib().LoadFromResource(kBitmapResource);
    m_bitmapWindow->show();
}

CPrintMeView::~CPrintMeView() = default;

void CPrintMeView::SetPrintList(const FieldList* list)
{
    // Only the pointer is kept: the list must stay alive for every later print or paint, until it
    // is replaced or cleared.
    m_printList = list;
}

bool CPrintMeView::OnPreparePrinting(QPrinter& printer)
{
    // The flag covers this dialog only; a job cancelled later, while it is being followed, does
    // not set it.
    m_cancelled = !platform::PrintDialog::Exec(printer, QApplication::activeWindow());
    return !m_cancelled;
}

QString CPrintMeView::JobName(bool mailIn) const
{
    const std::string what = mailIn ? LookupString("mail-in card", kCardJobEntry, kTable)
                                    : LookupString("fax form", kFaxJobEntry, kTable);
    // A title of blanks counts as none. With the built-in wording, " Setup " gives "Setup fax
    // form".
    QString title = m_windowTitle.trimmed();
    if (title.isEmpty())
        title = QGuiApplication::applicationDisplayName();
    return title + QLatin1Char(' ') + platform::FromAnsi(what);
}

bool CPrintMeView::PrintRegistrationForm(bool mailIn)
{
    // OnDraw takes the page kind from this member, so it must be set before drawing; it also stays
    // set for later paints.
    m_mailIn = mailIn;
    m_cancelled = false;
    platform::Printing& printing = platform::Service<platform::Printing>::Get();
    // Named before the dialog, which offers the name for a file to print to.
    const std::unique_ptr<platform::Printing::Job> printer = printing.NewJob(JobName(mailIn));
    if (!printer) {
        Tell(m_log,
            FormMessage("Could not start print job.", kNotStartedEntry, {}) + QStringLiteral("\n\n")
                + printing.Problem());
        return false;
    }
    if (!OnPreparePrinting(printer->Printer()))
        return false;

    // A job for a print queue is handed over only once the page is finished, and the painter
    // does not learn whether the queue took it: that is asked of the queue itself.
    const bool spooled = printer->Spooled();
    // A job that never started printed nothing, whatever the person chose in the dialog.
    const QString queue = printer->QueueName();
    QString why;
    // Asked after the dialog, which may have changed the printer. Output that bypasses a queue
    // skips this.
    if (spooled && !platform::PrintSpooler::Accepts(queue, &why)) {
        RefusedJob(m_log, queue, why);
        return false;
    }
    // Must be read before the painter starts the job: FindJob gets it to tell the new job from
    // earlier ones with the same document name.
    const int before = spooled ? platform::PrintSpooler::NewestJob(queue) : 0;
    QPainter painter;
    if (!painter.begin(&printer->Device())) {
        RefusedJob(m_log, queue, {});
        return false;
    }
    OnDraw(painter, true);
    if (!painter.end()) {
        Tell(m_log, FormMessage("The form could not be printed.", kNotFinishedEntry, {}));
        return false;
    }
    // With no queue to ask, a painter that ended without error counts as printed.
    if (!spooled)
        return true;
    if (!platform::PrintSpooler::LastJobTaken()) {
        RefusedJob(m_log, queue, platform::PrintSpooler::LastMessage());
        return false;
    }
    // Zero means the queue shows no such job. That is reported as lost, since the job was taken
    // but its fate is unknown.
    const int job = platform::PrintSpooler::FindJob(queue, printer->DocName(), before);
    if (job == 0)
        return Followed(m_log, queue, { PrintOutcome::Lost, {} });
    return Followed(m_log, queue,
        FollowPrintJob(queue, job, QApplication::activeWindow(),
            LookupString("Printing the form", kPrintingEntry, kTable)));
}

void CPrintMeView::OnDraw(QPainter& painter, bool toPrinter)
{
    const QPaintDevice& device = *painter.device();
    painter.save();
    // Each axis has its own factor: on a device of 600 by 300 dpi a unit is 6 pixels across and 3
    // down.
    painter.scale(
        qreal(device.logicalDpiX()) / kUnitsPerInch, qreal(device.logicalDpiY()) / kUnitsPerInch);
    const QFont deviceFont = painter.font();
    // Keeps the size of the device's own font and changes only its unit and weight. DrawMailCard
    // derives its fonts from this one and restores it, so the field lines use it too.
    painter.setFont(UnitFont(deviceFont, PointSize(deviceFont, device), kFormWeight, device));

    if (toPrinter && m_mailIn && m_bitmapWindow != nullptr)
        DrawMailCard(painter);

    if (m_mailIn) {
        DrawFieldLines(painter, kCardFirstLine, kCardLinesPerColumn);
    } else {
        DrawFaxNotices(painter);
        DrawFieldLines(painter, kFaxFirstLine, kFaxLinesPerColumn);
    }
    painter.restore();
}

void CPrintMeView::DrawFaxNotices(QPainter& painter)
{
    const std::string number
        = platform::VendorSettings::Read("Print/FaxNumberText", kDefaultFaxNumberText);
    // The editions differ only in the colon after "to".
    const std::string firstLine = m_edition == platform::Edition::UnitedStates
        ? "Please fax this form to " + number + "."
        : "Please fax this form to: " + number + ".";
    const std::string lines[] = {
        LookupString(firstLine, kFaxLine1Entry, kTable),
        LookupString("Receiving is automated so please do not alter this in any way.",
            kFaxLine2Entry, kTable),
        LookupString("Do not send a cover sheet or other correspondence to this number.",
            kFaxLine3Entry, kTable),
    };
    // Lines and tops are read in step, so a fourth line would need a fourth top. The last top, 66,
    // leaves 34 units before the first field at 100.
    for (std::size_t i = 0; i < std::size(lines); ++i)
        DrawCentredAt(painter, kFaxNoticeCentre, kFaxNoticeTops[i], platform::FromAnsi(lines[i]));
}

void CPrintMeView::DrawFieldLines(QPainter& painter, int firstLine, int linesPerColumn)
{
    // Extents belong to one page; left over from an earlier drawing, they would push fields down
    // for no reason.
    m_rowExtents.fill(0);
    if (m_printList == nullptr)
        return;
    const int firstColumn = LayoutOf(m_edition).firstColumn;
    int column = 1;
    int row = 0;
    for (int i = 0; i < m_printList->Count(); ++i) {
        const Field& field = m_printList->At(i);
        // Skipped before a row is taken, so private fields leave no gap.
        if (IsPrivateTag(field.GetTag().Bytes().data()))
            continue;

        // Step down past rows where a long value of an earlier column still runs.
        if (column > 1) {
            // Example: a value of 20 characters in column 1 gives its row extent 20. Column 2
            // tests against 16, skips the row and raises the extent to 32, the end of column 2.
            // Column 3 tests against 32 and finds the row free.
            const int threshold = (column - 1) * kColumnChars;
            const int minimum = column * kColumnChars;
            while (row < int(kRowExtents) && m_rowExtents[row] > threshold) {
                if (m_rowExtents[row] < minimum)
                    m_rowExtents[row] = static_cast<std::uint8_t>(minimum);
                ++row;
            }
        }
        if (row < int(kRowExtents)) {
            // A short value still takes its full 16 characters: in column 1 that gives extent 16,
            // which is not above column 2's threshold. In column 2 a value of 20 gives 16 + 20 =
            // 36, so column 3 skips that row.
            const int length = std::max<int>(int(field.Length()), kColumnChars);
            // One byte a row: the sum wraps at 256, as the extents always have.
            m_rowExtents[row] = static_cast<std::uint8_t>((column - 1) * kColumnChars + length);
        }

        // Columns count from 1 and rows from 0: on the international fax form, column 2, row 3
        // lies at 100 + 250 = 350 across and 100 + 3 * 18 = 154 down.
        DrawTextAt(painter,
            QPointF(firstColumn + (column - 1) * kColumnWidth, firstLine + row * kRowHeight),
            FieldLine(field));
        if (++row >= linesPerColumn) {
            ++column;
            row = 0;
        }
    }
}

void CPrintMeView::DrawMailCard(QPainter& painter)
{
    const Layout& layout = LayoutOf(m_edition);
    const QPaintDevice& device = *painter.device();
    // Kept because the painter's font changes twice below, and the tape font must derive from the
    // form font.
    const QFont formFont = painter.font();
    painter.save();

    // The vendor setting comes first, then the resource string, then the built-in address.
    const std::string address = platform::VendorSettings::Read("Print/ReturnAddress",
        platform::Resources::String(kReturnAddressResource).value_or(kDefaultReturnAddress));
    painter.setFont(UnitFont(formFont, kAddressPoints, kAddressWeight, device));
    // Drawn without the single-line flag of DrawTextAt, so that the address keeps its line breaks.
    painter.drawText(
        layout.returnAddress, Qt::AlignLeft | Qt::AlignTop, platform::FromAnsi(address));
    painter.setFont(formFont);

    painter.drawRect(layout.postageBox);
    // Leaves room for the frame: the international box, 600 to 675 by 20 to 120, gives a label
    // area of 602 to 673 by 40 to 119.
    const QRectF postageLabel = layout.postageBox.adjusted(2, 20, -2, -1);
    painter.drawText(postageLabel, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
        platform::FromAnsi(FormText(kPostageEntry, kPostageResource, "Place Postage Here")));

    // A printer marks nothing in its margins: what would reach into the right one moves left.
    const qreal right = RightEdge(device);
    const QString fold = platform::FromAnsi(FormText(kFoldEntry, kFoldResource, "Fold"));
    // Each fold gets a short mark at either side of the page. Only the right one's outer end gives
    // way to the margin: with the edge at 799 it runs from 799 instead of 850 to the label.
    for (int line : kFoldLines) {
        painter.drawLine(QPointF(0, line), QPointF(kFoldMarkLength, line));
        painter.drawLine(
            QPointF(std::min<qreal>(kPageRight, right), line), QPointF(layout.foldLabel, line));
        DrawTextAt(painter, QPointF(layout.foldLabel, line + kFoldLabelDrop), fold);
    }

    const QString tape = platform::FromAnsi(FormText(kTapeEntry, kTapeResource, "Tape"));
    painter.setFont(UnitFont(formFont, kTapePoints, kTapeWeight, device));
    if (const auto icon = LoadIcon(kTopTapeIcon)) {
        DrawIcon(painter, *icon, layout.topTapeIcon, kTopTapeTop);
    } else {
        painter.drawRect(kTopTapeBox);
        DrawTextAt(painter, kTopTapeLabel, tape);
    }
    if (const auto icon = LoadIcon(kSideTapeIcon)) {
        // The whole icon must fit: with the edge at 780, the United States icon at 766 moves to
        // 748.
        for (int left : layout.sideTapeIcons)
            DrawIcon(painter, *icon, std::min<qreal>(left, right - kIconSize), kSideTapeTop);
    } else {
        for (std::size_t i = 0; i < std::size(kSideTapeBoxes); ++i) {
            // Zero for a frame that already fits. With the edge at 799, the right frame, ending at
            // 810, moves by -11 and takes its label along, while the left one stays.
            const qreal shift = std::min<qreal>(0, right - kSideTapeBoxes[i].right());
            painter.drawRect(kSideTapeBoxes[i].translated(shift, 0));
            DrawUpwardsFrom(painter, kSideTapeLabels[i] + QPointF(shift, 0), tape);
        }
    }
    painter.restore();
}

void CPrintMeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Off the printer the card's furniture is left out, so a card shows its field lines alone.
    OnDraw(painter, false);
}

} // namespace channels
