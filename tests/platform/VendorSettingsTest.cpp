/*
 * Checks a lookup in two layers: a value in the profile wins over the one from the edition file,
 * and the caller's fallback serves when neither has the key.
 */
#include "platform/VendorSettings.h"

#include "platform/Profile.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

namespace {

using platform::VendorSettings;

TEST(VendorSettingsTest, EditionFileGivesValuesAndTheProfileOverridesThem)
{
    // Starts with an empty profile, so the first reads can come only from the edition file.
    testsupport::TempEnv env;
    EXPECT_EQ(VendorSettings::Read("Mail/RegMailbox"), "register@verimont.example");
    EXPECT_EQ(VendorSettings::Read("Mail/Greeting"), "Dear customer, thank you");
    EXPECT_EQ(VendorSettings::Read("Print/ReturnAddress"), "Line one\nLine two");
    EXPECT_EQ(VendorSettings::Read("Mail/Missing", "fallback"), "fallback");
    EXPECT_FALSE(VendorSettings::Contains("Mail/Missing"));

    ASSERT_TRUE(platform::Profile::WriteString("Mail/RegMailbox", "admin@site.example"));
    EXPECT_EQ(VendorSettings::Read("Mail/RegMailbox"), "admin@site.example");
    // An empty override is still the administrator's choice.
    ASSERT_TRUE(platform::Profile::WriteString("Mail/RegMailbox", ""));
    // The presence of the key decides, not its text.
    EXPECT_EQ(VendorSettings::Read("Mail/RegMailbox", "x"), "");
}

TEST(VendorSettingsTest, EditionComesFromTheResources)
{
    EXPECT_EQ(platform::CurrentEdition(), platform::Edition::UnitedStates);
}

} // namespace
