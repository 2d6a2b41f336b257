#pragma once

/// An element that dials by its own controls and enables them as a whole.
class DialerControl {
public:
    virtual ~DialerControl() = default;

    virtual void EnableDialer(bool on) = 0;
};
