#pragma once

#include "elements/NimRegPage.h"
#include "elements/NimWind.h"

#include "ElementFixtures.h"
#include "script/NimStrStream.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace buttontest {

using elementtest::LineOf;

struct Event {
    NimWind* source = nullptr;
    int code = 0;
    std::intptr_t param = 0;
    bool operator==(const Event&) const = default;
};

/// A top-level window element that keeps every event reaching it, as the registration window
/// is where events end up.
class RecordingWindow : public QWidget, public NimWind {
public:
    RecordingWindow()
    {
        SetWindow(this);
        resize(640, 460);
    }

    int HandleEvent(NimWind* source, int code, std::intptr_t param) override
    {
        events.push_back({ source, code, param });
        return 0;
    }

    /// The events of one code, in order.
    std::vector<Event> Of(int code) const
    {
        std::vector<Event> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found),
            [code](const Event& e) { return e.code == code; });
        return found;
    }

    std::vector<Event> events;
};

/// Makes an element of class T from one script line, the keyword already read.
template <typename T, typename... Extra>
T* Make(const std::string& line, NimWind* parent, Extra... extra)
{
    return elementtest::MakeElement<T>(line, parent, extra...);
}

/// A shown, active registration window with one full-size page to put elements on.
class ButtonPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<RecordingWindow>();
        page = Make<NimRegPage>("-PG1 0 0 640 460 0 Page", window.get());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    /// The colour the widget shows at the point, painted as it would be on screen.
    static QRgb ShownColor(QWidget& widget, QPoint at)
    {
        return widget.grab().toImage().pixel(at) & 0xFFFFFF;
    }

    static QWidget* Focused() { return QApplication::focusWidget(); }

    std::unique_ptr<RecordingWindow> window;
    NimRegPage* page = nullptr;
};

inline constexpr QRgb kRed = 0xFF0000;
inline constexpr QRgb kBlue = 0x0000FF;
inline constexpr QRgb kGrey = 0x808080;
inline constexpr QRgb kYellow = 0xFFFF00;

} // namespace buttontest
