/*
 * Carries bytes between the program and a TCP service over one socket, held in m_fd, where -1
 * means closed. Connect blocks until an address answers or all have failed, and Receive returns at
 * once. A failed Send or Receive leaves the socket open until Close, the destructor or the next
 * Connect.
 */
#include "brevant-line/CallBridge.h"

#include <cerrno>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

CallBridge::~CallBridge()
{
    Close();
}

bool CallBridge::Connect(const std::string& host, int port)
{
    Close();
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        // getaddrinfo reports through its return value, so errno is set here for the caller.
        errno = EHOSTUNREACH;
        return false;
    }
    // Addresses are tried in the order given, and the first that accepts ends the loop.
    for (addrinfo* at = found; at && m_fd < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0)
            m_fd = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_fd < 0)
        return false;
    // A frame goes as the line delivers it, not when the kernel has gathered more.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

bool CallBridge::Send(const std::uint8_t* bytes, std::size_t count)
{
    while (m_fd >= 0 && count > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t n = ::send(m_fd, bytes, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return m_fd >= 0;
}

int CallBridge::Receive(std::uint8_t* buffer, int maximum)
{
    if (m_fd < 0)
        return -1;
    const ssize_t n = ::recv(m_fd, buffer, static_cast<std::size_t>(maximum), MSG_DONTWAIT);
    if (n > 0)
        return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    return -1;
}

void CallBridge::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace peers
