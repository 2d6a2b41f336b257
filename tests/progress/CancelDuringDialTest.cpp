/*
 * Clicks Cancel in the progress dialog while the device is still waiting for the scripted modem to
 * connect, and checks that the dial ends early and the line can then be hung up. The dialog and
 * the device share one flag: the click raises it and the device's wait watches it. The click comes
 * from a timer, so DialNumber has to keep the event loop running while it waits.
 */
#include "progress/StatusDialog.h"

#include "comms/CommDevice.h"
#include "comms/LineService.h"
#include "comms/RecordingDisplayer.h"
#include "comms/ScriptedModem.h"
#include "comms/ScriptedModemFixture.h"
#include "comms/TapiHayes.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "progress/DialogControl.h"
#include "script/NimStringTable.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using commstest::RecordingDisplayer;
using commstest::ScriptedModem;

using testing::ElementsAre;

// The progress dialog's Cancel button during a call on the scripted modem.
class ComLineMgrTest : public commstest::ScriptedModemTest { };

TEST_F(ComLineMgrTest, CancelAbortsTheConnectWait)
{
    m_modem.SetOutcome("5550001", { "", {} });
    QWidget wizard;
    wizard.show();
    StatusDialog dialog(2011, &wizard);
    ASSERT_TRUE(dialog.CreateDialog());
    bool cancel = false;
    dialog.SetCancelFlag(&cancel);
    auto device = MakeDevice();
    device->SetAbortFlag(&cancel);
    QTimer::singleShot(300, [&dialog] {
        QTest::mouseClick(
            qobject_cast<QAbstractButton*>(FindDialogControl(&dialog, 2)), Qt::LeftButton);
    });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->DialNumber("5550001"));
    EXPECT_TRUE(cancel);
    // The click is due at 300 ms; the lower bound leaves room for a timer that fires slightly
    // early.
    EXPECT_GE(Elapsed(start), 250);
    EXPECT_LT(Elapsed(start), 3'000);
    EXPECT_THAT(m_status.Lines(), ElementsAre("Dialing Call"));
    device->HangUp();
    // The lone carriage return after the dial command breaks off the dialling; ATH0 follows
    // without an escape sequence.
    EXPECT_NE(m_modem.Received().find("ATD5550001\r\rATH0\r"), std::string::npos);
}

} // namespace
