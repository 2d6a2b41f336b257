#pragma once

#include "comms/CommDevice.h"
#include "comms/LineService.h"
#include "comms/RecordingDisplayer.h"
#include "comms/ScriptedModem.h"
#include "comms/TapiHayes.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "platform/Profile.h"
#include "script/NimStringTable.h"
#include "support/TempEnv.h"
#include "support/TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

namespace commstest {

/// A modem device on the scripted modem, named by the settings, with its status and log kept.
class ScriptedModemTest : public testing::Test {
protected:
    testsupport::ScaledPauses m_pauses;

    void SetUp() override
    {
        ASSERT_TRUE(m_modem.IsOpen());
        EXPECT_TRUE(
            platform::Profile::WriteString(LineService::kDeviceSetting, m_modem.SlavePath()));
        platform::MessageBox::InstallRecorder();
        platform::MessageBox::ClearShown();
        // Hang-up guards and release retries are real pauses; their length is not under test.
        m_pauses.SetFactor(0.01);
    }
    void TearDown() override
    {
        platform::MessageBox::RemoveRecorder();
        ClearStringTables();
    }

    std::unique_ptr<TapiHayes> MakeDevice(std::string_view name = {})
    {
        auto device = std::make_unique<TapiHayes>(name);
        device->SetStatusDisplayer(&m_status);
        device->SetLogDisplayer(&m_log);
        return device;
    }

    static std::int64_t Elapsed(std::chrono::steady_clock::time_point since)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - since)
            .count();
    }

    testsupport::TempEnv m_env;
    ScriptedModem m_modem;
    RecordingDisplayer m_status;
    RecordingDisplayer m_log;
};

} // namespace commstest
