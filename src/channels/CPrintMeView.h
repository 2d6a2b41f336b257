#pragma once

#include "platform/VendorSettings.h"

#include <QWidget>

#include <array>
#include <cstdint>

class CDibWnd;
class FieldList;
class TextDisplayer;
class QPainter;
class QPaintEvent;
class QPrinter;

namespace channels {

/// The application's one print view: it prints the fax form and the mail-in card. Drawing
/// is in hundredths of an inch from the top-left corner of the printable area.
class CPrintMeView : public QWidget {
public:
    /// Control id of the bitmap window the view creates.
    static constexpr int kBitmapWindowId = 333;
    static constexpr int kUnitsPerInch = 100;

    /// The edition chooses the layout; the view is never shown itself.
    explicit CPrintMeView(
        QWidget* parent = nullptr, platform::Edition edition = platform::CurrentEdition());
    ~CPrintMeView() override;
    CPrintMeView(const CPrintMeView&) = delete;
    CPrintMeView& operator=(const CPrintMeView&) = delete;

    /// The diagnostic log, which hears why a job did not print; not owned.
    void SetLog(TextDisplayer* log) { m_log = log; }

    /// Prints one page: the mail-in card, or the fax form. False when the person cancelled the
    /// print dialog or the job could not be printed (which the person is told).
    [[nodiscard]] virtual bool PrintRegistrationForm(bool mailIn);
    /// The fields to print, not owned; null clears them.
    virtual void SetPrintList(const FieldList* list);
    /// The registration window's title, which names the print jobs.
    void SetWindowTitle(const QString& title) { m_windowTitle = title; }
    /// The document name of a job: the window's title and what the page is.
    QString JobName(bool mailIn) const;
    /// Draws the page with the painter's device as it stands; the card's furniture is drawn on
    /// a printer only.
    void OnDraw(QPainter& painter, bool toPrinter);

    [[nodiscard]] bool MailIn() const { return m_mailIn; }
    [[nodiscard]] bool Cancelled() const { return m_cancelled; }
    platform::Edition Edition() const { return m_edition; }
    CDibWnd* BitmapWindow() const { return m_bitmapWindow; }

protected:
    /// Runs the print dialog; false, with the cancelled flag set, when the person cancelled.
    [[nodiscard]] virtual bool OnPreparePrinting(QPrinter& printer);
    /// The return address, postage box, fold and tape marks, on a painter in our units with
    /// the form font selected.
    virtual void DrawMailCard(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr std::size_t kRowExtents = 256;

    void DrawFaxNotices(QPainter& painter);
    void DrawFieldLines(QPainter& painter, int firstLine, int linesPerColumn);

    const FieldList* m_printList = nullptr;
    QString m_windowTitle;
    TextDisplayer* m_log = nullptr;
    CDibWnd* m_bitmapWindow = nullptr;
    bool m_mailIn = false;
    bool m_cancelled = false;
    platform::Edition m_edition;
    // How many characters of each row earlier columns' long values take, 16 to a column.
    std::array<std::uint8_t, kRowExtents> m_rowExtents {};
};

} // namespace channels
