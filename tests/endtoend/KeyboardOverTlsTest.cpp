// A whole registration over TLS to brevant-service from the keyboard alone, on a real X server:
// every key is typed by xdotool through the server into whatever has the focus, as a person's
// keyboard types it. Run under tests/app/screen/xvfb-run.sh; skipped elsewhere.

#include "ServiceWizard.h"
#include "elements/NimEdit.h"
#include "elements/NimPopup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <set>
#include <utility>

namespace {

NimWind* ElementOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* element = dynamic_cast<NimWind*>(w))
            return element;
    }
    return nullptr;
}

std::string FocusedTag()
{
    NimWind* element = ElementOf(QApplication::focusWidget());
    return element ? element->GetTag().ToString() : std::string();
}

// Keys sent through the X server. Each call waits until the program has taken in every key
// it sent, so no key is typed ahead of the page it belongs to.
class XKeyboard : public QObject {
public:
    XKeyboard() { qApp->installEventFilter(this); }
    ~XKeyboard() override { qApp->removeEventFilter(this); }

    /// xdotool key names, such as "Tab" or "space"; true once the program took them all.
    bool Keys(const QStringList& names)
    {
        const std::size_t before = m_released.size();
        if (QProcess::execute("xdotool", QStringList { "key", "--clearmodifiers" } + names) != 0)
            return false;
        return Taken(before + static_cast<std::size_t>(names.size()));
    }
    bool Key(const char* name) { return Keys({ QString::fromLatin1(name) }); }
    bool Type(const QString& text)
    {
        const std::size_t before = m_released.size();
        if (QProcess::execute("xdotool", { "type", "--clearmodifiers", "--delay", "15", text })
            != 0)
            return false;
        return Taken(before + static_cast<std::size_t>(text.size()));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // An event climbs to each parent in turn: count each key once, by its server time.
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                m_released.insert({ key->timestamp(), key->nativeScanCode() });
        }
        return false;
    }

private:
    bool Taken(std::size_t count)
    {
        QElapsedTimer clock;
        clock.start();
        // The keys come as fast as the X server passes them on; the limit only ends a hang.
        while (m_released.size() < count && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return m_released.size() >= count;
    }

    std::set<std::pair<quint64, quint32>> m_released;
};

// The text fields of the personal page, each typed in full.
const std::map<std::string, std::string> kTyped
    = { { "FNAM", "Ada" }, { "LNAM", "Lovelace" }, { "ADD1", "12 St James's Square" },
          { "CITY", "London" }, { "ZIPC", "SW1Y 4JH" }, { "PHON", "020 7946 0958" } };

class KeyboardOverTlsTest : public endtoend::ServiceWizardTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs a real X server; run under screen/xvfb-run.sh";
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "xdotool is missing; scripts/install-deps installs it";
        ServiceWizardTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    /// Tab until the control with the tag has the focus; false after a whole round or more.
    bool TabTo(const std::string& tag)
    {
        for (int i = 0; i < 60; ++i) {
            if (FocusedTag() == tag)
                return true;
            if (!keyboard.Key("Tab"))
                return false;
        }
        return false;
    }

    void TypeInto(const std::string& tag, const QString& text)
    {
        ASSERT_TRUE(TabTo(tag)) << tag;
        ASSERT_TRUE(keyboard.Type(text)) << tag;
    }

    /// Opens the focused popup with the space bar and, in its menu, types the letters and
    /// presses Return.
    void ChooseByLetters(const std::string& tag, const QString& letters)
    {
        ASSERT_TRUE(TabTo(tag)) << tag;
        bool chosen = false;
        // The menu runs a loop of its own; the letters go to it once it is up.
        QTimer::singleShot(100, [&] {
            QStringList keys = letters.toLower().split(QString(), Qt::SkipEmptyParts);
            keys << "Return";
            chosen = QApplication::activePopupWidget() && keyboard.Keys(keys);
        });
        ASSERT_TRUE(keyboard.Key("space"));
        ASSERT_TRUE(chosen) << tag << ": no menu took the letters";
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << tag;
    }

    void SwitchToFrench()
    {
        ChooseByLetters("-Lng", "F");
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->windowTitle().startsWith("Enregistrement"))
            << window->windowTitle().toStdString();
    }

    /// The welcome page to the thank-you page, the internet method chosen on the sending page.
    /// country: the letters that choose the United Kingdom in the language's list.
    void RegisterByKeyboard(const QString& country)
    {
        ASSERT_TRUE(TabTo("-CBT"));
        ASSERT_TRUE(keyboard.Key("space"));
        ASSERT_EQ(window->CurrentPageIndex(), 1);

        ASSERT_EQ(FocusedTag(), "-SL1");
        ASSERT_TRUE(keyboard.Key("space")); // Mr.
        for (const auto& [tag, text] : kTyped)
            TypeInto(tag, QString::fromStdString(text));
        ChooseByLetters("CTRY", country);
        if (testsupport::Current<NimPopup>(window, "STAT"))
            ChooseByLetters("STAT", "V");
        ChooseByLetters("DAYS", "1");
        ChooseByLetters("MNTH", "J");
        ChooseByLetters("YEAR", "2");
        TypeInto("EMAL", "ada@example.org");
        // Return in a text field is Continue.
        ASSERT_TRUE(keyboard.Key("Return"));
        ASSERT_EQ(window->CurrentPageIndex(), 3);

        ASSERT_TRUE(TabTo("INF3"));
        ASSERT_TRUE(keyboard.Key("space"));
        ASSERT_TRUE(TabTo("-CBT"));
        ASSERT_TRUE(keyboard.Key("Return"));
        // With a server named, the send page shown is the one that offers the internet.
        ASSERT_NE(testsupport::Current<PimToggleButton>(window, ";NET"), nullptr);

        ChooseInternetByKeyboard();
        ASSERT_TRUE(TabTo("-CBT"));
        ASSERT_TRUE(keyboard.Key("space"));
        ASSERT_EQ(window->LastResult(), RegStatusWriter::kInternet);
        ASSERT_EQ(window->CurrentPageIndex(), window->PageCount() - 1) << "not the thank-you page";
    }

    void ChooseInternetByKeyboard()
    {
        // The method group opens on its choice, the internet; the arrow keys would move it.
        ASSERT_NE(testsupport::Current<PimToggleButton>(window, ";NET"), nullptr);
        ASSERT_EQ(FocusedTag(), ";NET");
    }

    XKeyboard keyboard;
};

TEST_F(KeyboardOverTlsTest, AWholeRegistrationFromTheKeyboardAlone)
{
    StartService({});
    RegisterByKeyboard("UU"); // United States, then United Kingdom
    service->Stop();
    std::map<std::string, std::string> expected = kTyped;
    expected.insert({ { "SALU", "Mr." }, { "CTRY", "United Kingdom" },
        { "EMAL", "ada@example.org" }, { "INF3", "1" }, { ";MTH", ";NET" } });
    ExpectTheCustomersRow(SqliteRows(), expected);
}

TEST_F(KeyboardOverTlsTest, AWholeRegistrationFromTheKeyboardAloneInFrench)
{
    if (std::string_view(BREVANT_EDITION) != "intl")
        GTEST_SKIP() << "only the international edition ships a second language";
    StartService({});
    SwitchToFrench();
    RegisterByKeyboard("R");
    service->Stop();
    std::map<std::string, std::string> expected = kTyped;
    expected.insert({ { "SALU", "M." }, { "CTRY", "Royaume-Uni" }, { "EMAL", "ada@example.org" },
        { "INF3", "1" }, { ";MTH", ";NET" } });
    ExpectTheCustomersRow(SqliteRows(), expected);
}

} // namespace
