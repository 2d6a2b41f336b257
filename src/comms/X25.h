#pragma once

class CommDevice;

/// The logon to the X.25 network over a connected line: wakes the PAD, identifies with the
/// network user identity and its password, sets the PAD's parameters and calls the
/// registration server. The whole dialogue comes from string resource 803, one item a line.
class X25 {
public:
    static constexpr int kLogonFailed = -108;

    /// The device is not owned and must outlive the logon.
    explicit X25(CommDevice* device);
    virtual void Clear();
    virtual ~X25();
    X25(const X25&) = delete;
    X25& operator=(const X25&) = delete;

    /// 0 when logged on or when there is nothing to do (no device, no call); kLogonFailed when
    /// an awaited answer did not come in time or Cancel was pressed.
    [[nodiscard]] virtual int Logon();

private:
    CommDevice* m_device = nullptr;
};
