// brevant-atspi-subject: the wizard of one edition, as the program builds it, on the X server
// it is given, told what to show by lines on its standard input so that a screen reader's
// view of every page can be walked from outside through AT-SPI (atspi-walk.py). Each command
// is answered with one line once what it showed has settled:
//   pages            the number of pages
//   page N           shows page N with its first control focused
//   focus TAG        puts the focus on the control with the tag on the page shown
//   choose TAG TEXT  refills the popup with the tag, as stored values do
//   french           switches the pages to French (the international edition)
//   dialog-open      shows a message box; dialog-close closes it
//   progress-open    shows the progress dialog; status TEXT shows a status text in it,
//   failure TEXT     a failure text; progress-close closes it
//   quit
// Test-only; not installed.

#include "app/CTallowApp.h"
#include "app/RegWind.h"
#include "elements/NimPopup.h"
#include "elements/NimRegPage.h"
#include "progress/DialogStaticDisplayer.h"
#include "progress/StatusDialog.h"
#include "record/FieldTag.h"
#include "support/WizardWalk.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int kProgressTemplate = 2011;
constexpr int kStatusControl = 2012;
constexpr int kSettleMilliseconds = 150;

class Subject {
public:
    explicit Subject(RegWind& window)
        : m_window(window)
    {
    }

    bool Run(const std::string& line)
    {
        const std::string::size_type space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string rest
            = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (command == "quit")
            return false;
        if (command == "pages")
            Answer(std::to_string(m_window.PageCount()));
        else if (command == "page")
            ShowPage(std::stoi(rest));
        else if (command == "focus")
            Focus(rest);
        else if (command == "choose")
            Choose(rest);
        else if (command == "french")
            SwitchToFrench();
        else if (command == "dialog-open")
            OpenDialog();
        else if (command == "dialog-close")
            CloseWindow(m_box.release());
        else if (command == "progress-open")
            OpenProgress();
        else if (command == "status" || command == "failure")
            ShowStatus(rest, command == "failure");
        else if (command == "progress-close")
            CloseWindow(m_progress.release());
        else
            Answer("unknown command " + command);
        return true;
    }

private:
    static void Answer(const std::string& text)
    {
        // What the command showed reaches the bus before the walker looks.
        QTest::qWait(kSettleMilliseconds);
        std::cout << text << std::endl;
    }

    void ShowPage(int index)
    {
        if (index < 0 || index >= m_window.PageCount()) {
            Answer("no page " + std::to_string(index));
            return;
        }
        m_shown = index;
        for (int k = 0; k < m_window.PageCount(); ++k)
            m_window.Page(k)->Show(k == index);
        m_window.Page(index)->RestoreDefaultButton();
        Answer("ok");
    }

    NimWind* Find(const std::string& tag) const
    {
        return m_window.Page(m_shown)->FindByTag(FieldTag(std::string_view(tag)));
    }

    void Focus(const std::string& tag)
    {
        NimWind* element = Find(tag);
        if (!element || !element->Window()) {
            Answer("no " + tag);
            return;
        }
        element->Window()->setFocus(Qt::TabFocusReason);
        Answer("ok");
    }

    void Choose(const std::string& words)
    {
        const std::string::size_type space = words.find(' ');
        auto* popup = dynamic_cast<NimPopup*>(Find(words.substr(0, space)));
        if (!popup || space == std::string::npos) {
            Answer("no popup " + words);
            return;
        }
        popup->SetValueText(words.substr(space + 1));
        Answer("ok");
    }

    void SwitchToFrench()
    {
        auto* selector = walk::Current<NimPopup>(&m_window, "-Lng");
        if (!selector) {
            Answer("no language popup");
            return;
        }
        // As a user chooses it: the menu opened, F, Enter.
        QTimer::singleShot(0, [] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                QTest::keyClick(menu, Qt::Key_F);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        selector->OpenMenu();
        QCoreApplication::processEvents();
        Answer(m_window.windowTitle().toStdString());
    }

    void OpenDialog()
    {
        m_box = std::make_unique<QMessageBox>(QMessageBox::Information, m_window.windowTitle(),
            QStringLiteral("A message"), QMessageBox::Ok);
        m_box->show();
        m_box->activateWindow();
        Answer("ok");
    }

    void OpenProgress()
    {
        m_progress = std::make_unique<StatusDialog>(kProgressTemplate, &m_window);
        m_window.setEnabled(false);
        if (!m_progress->CreateDialog()) {
            Answer("no progress dialog");
            return;
        }
        m_displayer = m_progress->CreateStatusDisplayer(kStatusControl);
        // As the session writes it: each text in place of the last.
        if (m_displayer)
            m_displayer->SetClearFirst(true);
        Answer("ok");
    }

    void ShowStatus(const std::string& text, bool failure)
    {
        if (!m_displayer) {
            Answer("no progress dialog");
            return;
        }
        if (failure)
            m_progress->ShowFailure(text);
        else
            m_displayer->WriteString(text, true);
        Answer("ok");
    }

    void CloseWindow(QWidget* dialog)
    {
        if (dialog) {
            dialog->hide();
            // The progress dialog gives the wizard back as the session does.
            m_window.setEnabled(true);
            dialog->deleteLater();
        }
        Answer("ok");
    }

    RegWind& m_window;
    int m_shown = 0;
    std::unique_ptr<QMessageBox> m_box;
    std::unique_ptr<StatusDialog> m_progress;
    DialogStaticDisplayer* m_displayer = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    CTallowApp app(argc, argv);
    if (!app.InitInstance() || !app.HasWindow()) {
        std::fprintf(stderr, "brevant-atspi-subject: the wizard made no window\n");
        return 1;
    }
    Subject subject(*app.Window());
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        // Not quit(): that closes the wizard, which asks whether to cancel the registration.
        if (!std::getline(std::cin, line) || !subject.Run(line))
            QCoreApplication::exit(0);
    });
    std::cout << "ready" << std::endl;
    return QApplication::exec();
}
