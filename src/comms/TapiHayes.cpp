/*
 * Runs a call from dialling to hang-up: the line manager's port is taken over, checked by OpenX,
 * and only then marked connected and watched for NO CARRIER.
 */
#include "comms/TapiHayes.h"

#include <string>

TapiHayes::TapiHayes(std::string_view name)
    : HayesDevice(name)
{
}

TapiHayes::~TapiHayes()
{
    HangUp();
}

bool TapiHayes::DialNumber(std::string_view number, void* unused)
{
    (void)unused;
    const std::string text(number);
    SetDialString(text.c_str());
    Log("About to call number " + text);
    if (LineManager().Dial(number) == 0) {
        Log("Tapi did not connect to number");
        return false;
    }
    SetPortHandle(LineManager().CommHandle());
    Log("About to open device");
    // A port that cannot be set up carries no call: the call ends as a failed one.
    if (OpenX() != 0) {
        Log("Unit NOT Valid ! ! ! ");
        HangUp();
        return false;
    }
    Log("Back from OpenX");
    Log("Unit is valid");
    SetConnected();
    WatchForNoCarrier(true);
    return true;
}

void TapiHayes::HangUp()
{
    WatchForNoCarrier(false);
    // The manager closes the line first; the device then merely drops its share of the port.
    LineManager().CloseLine();
    ForgetPortHandle();
}
