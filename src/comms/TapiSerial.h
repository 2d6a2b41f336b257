#pragma once

#include "comms/ComLineMgr.h"
#include "comms/SerialDevice.h"

#include <string_view>

/// A serial device whose port comes from a telephone call: it owns the line manager and
/// receives its notifications.
class TapiSerial : public SerialDevice {
public:
    explicit TapiSerial(std::string_view name);
    /// Closes the line.
    ~TapiSerial() override;

    /// Opens the line and dials the dial string; 1 with the connected call's port, else 0.
    [[nodiscard]] int Open() override;
    /// The serial reset.
    [[nodiscard]] int Reset(int options) override;

    /// The flag that ends a connect wait at once; not owned.
    virtual void SetAbortFlag(const bool* flag);
    /// The call or the line ended by itself: the device is cancelled and lets go of the port,
    /// which the manager owns.
    virtual void LineClosed();
    virtual ComLineMgr& LineManager();

protected:
    /// The modem is already on hook: the line manager must not hang it up again.
    void OnLineDropped() override;

private:
    ComLineMgr m_lineManager;
};

/// The manager's notification target for a TapiSerial: texts go to the log, the status line
/// and the device's last line message; the end of the line reaches LineClosed.
void LineNotify(const ComLineMgr::Notice& notice, TapiSerial* device);
