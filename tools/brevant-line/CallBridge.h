#pragma once

#include <cstdint>
#include <string>

namespace peers {

/// An answered call carried on to a TCP service, as a modem bank's bridge carries it: what the
/// program sends after CONNECT goes to the service, and what the service answers comes back
/// down the line.
class CallBridge {
public:
    CallBridge() = default;
    ~CallBridge();
    CallBridge(const CallBridge&) = delete;
    CallBridge& operator=(const CallBridge&) = delete;

    /// Connects to host:port; false with errno set when it cannot.
    bool Connect(const std::string& host, int port);
    bool IsOpen() const { return m_fd >= 0; }
    /// The socket to watch for the service's bytes; -1 while closed.
    int Descriptor() const { return m_fd; }
    /// Writes the bytes to the service; false when the connection is gone.
    bool Send(const std::uint8_t* bytes, std::size_t count);
    /// Reads what the service sent: the count, 0 for nothing yet, -1 once it has closed.
    int Receive(std::uint8_t* buffer, int maximum);
    void Close();

private:
    int m_fd = -1;
};

} // namespace peers
