// The page-script interpreter with the real widget host: any script builds a wizard or none,
// and walking its pages neither crashes nor hangs.
#include "FuzzEnvironment.h"
#include "WizardFixture.h"

#include "app/RegWind.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::PrepareProcess(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Wizard wizard(data, size);
    // Forward (which validates and collects), back, the rules and the double steps.
    for (int code : { RegWind::kCmdNext, RegWind::kCmdNext, RegWind::kCmdFollowRule,
             RegWind::kCmdPrevious, RegWind::kCmdForwardTwo, RegWind::kCmdBackTwo,
             RegWind::kCmdStepNext, RegWind::kCmdStepPrevious })
        wizard.Command(code);
    return 0;
}
