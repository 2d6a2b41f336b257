/*
 * Ties a serial device to the line manager it owns. Open dials and borrows the call's port, while
 * LineNotify brings the manager's notices back, either as text or as the end of the line.
 */
#include "comms/TapiSerial.h"

#include <string>

TapiSerial::TapiSerial(std::string_view name)
    : SerialDevice(name)
{
    m_lineManager.SetDeviceName(DeviceName());
    m_lineManager.SetNotificationTarget(&LineNotify, this);
}

TapiSerial::~TapiSerial()
{
    // The target is removed only after closing, so a notice sent meanwhile still finds a live
    // device.
    m_lineManager.CloseLine();
    m_lineManager.SetNotificationTarget(nullptr, nullptr);
}

// Success is 1 and failure 0, unlike SerialDevice::Open, where 0 means success.
int TapiSerial::Open()
{
    // Dialling opens the line, and tells the user once when it cannot.
    if (m_lineManager.Dial(DialString()) == 0)
        return 0;
    SetPortHandle(m_lineManager.CommHandle());
    // A port that cannot be set up carries no call.
    if (OpenX() != 0) {
        m_lineManager.CloseLine();
        ForgetPortHandle();
        return 0;
    }
    return 1;
}

int TapiSerial::Reset(int options)
{
    return SerialDevice::Reset(options);
}

void TapiSerial::SetAbortFlag(const bool* flag)
{
    m_lineManager.SetAbortFlag(flag);
}

void TapiSerial::LineClosed()
{
    Log("Tapi Closed by itself");
    m_cancelled = true;
    ForgetPortHandle();
}

void TapiSerial::OnLineDropped()
{
    m_lineManager.CallDropped();
}

ComLineMgr& TapiSerial::LineManager()
{
    return m_lineManager;
}

void LineNotify(const ComLineMgr::Notice& notice, TapiSerial* device)
{
    if (!device)
        return;
    // An ending notice stops here; its text is neither logged nor shown.
    if (notice.lineEnded) {
        device->LineClosed();
        return;
    }
    device->Log(notice.text);
    device->ShowLineMessage(notice.text);
    device->LastLineMessage() = notice.text;
}
