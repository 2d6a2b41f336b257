/*
 * Carries bytes between an accepted TLS connection and one end of a local socket pair, on a thread
 * of its own. Load has to succeed before Start, because the thread makes its TLS session from the
 * loaded context. The thread polls both descriptors, decrypts one way and encrypts the other, and
 * closes both when either side ends, fails or stays idle too long. The stop flag is how the
 * destructor ends the thread, which has to be gone before the context is freed.
 */
#include "brevant-line/TlsBridge.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace peers {

namespace {

// Bounds one poll or one blocked socket call, and so roughly how long a stop request can go
// unnoticed.
constexpr int kStepMs = 100;
constexpr auto kHandshakeLimit = std::chrono::seconds(10);
// A connection that carries nothing for this long is given up, so the bridge always ends.
constexpr auto kIdleLimit = std::chrono::minutes(10);

// Takes the oldest error off this thread's OpenSSL queue, so a second call reports the next one.
std::string OpenSslError()
{
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return text;
}

// Blocking, but never for long: the bridge checks its stop flag between steps.
void SetStepTimeouts(int fd)
{
    const timeval step { 0, kStepMs * 1000 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &step, sizeof step);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &step, sizeof step);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// A socket timeout reaches OpenSSL as a would-block result and shows up here as a wish to read or
// write again, so an expired step is not a failure. Call it straight after the operation, on the
// same thread.
bool Retryable(SSL* ssl, int result)
{
    const int error = SSL_get_error(ssl, result);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
}

// A write may take only part: if 1000 of 4096 bytes go, the next round starts at offset 1000.
// False also when a stop request left bytes unwritten.
bool WriteAllPlain(int fd, const std::uint8_t* bytes, int count, const std::atomic<bool>& stop)
{
    int done = 0;
    while (done < count && !stop) {
        const ssize_t n = ::write(fd, bytes + done, static_cast<std::size_t>(count - done));
        if (n > 0)
            done += static_cast<int>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return done == count;
}

// After a retryable result done has not moved, so SSL_write is repeated with the same pointer and
// length, as OpenSSL requires.
bool WriteAllSecure(SSL* ssl, const std::uint8_t* bytes, int count, const std::atomic<bool>& stop)
{
    int done = 0;
    while (done < count && !stop) {
        const int n = SSL_write(ssl, bytes + done, count - done);
        if (n > 0)
            done += n;
        else if (!Retryable(ssl, n))
            return false;
    }
    return done == count;
}

bool Handshake(SSL* ssl, const std::atomic<bool>& stop)
{
    // The steady clock keeps the limit right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + kHandshakeLimit;
    while (!stop && std::chrono::steady_clock::now() < end) {
        const int result = SSL_accept(ssl);
        if (result == 1)
            return true;
        if (!Retryable(ssl, result))
            return false;
    }
    return false;
}

} // namespace

TlsBridge::TlsBridge() = default;

TlsBridge::~TlsBridge()
{
    // The order matters: set the flag, wait for the thread, then free the context its session
    // uses. Without a started thread there is nothing to join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_context)
        SSL_CTX_free(m_context);
}

bool TlsBridge::Load(
    const std::string& certificateFile, const std::string& keyFile, std::string& error)
{
    m_context = SSL_CTX_new(TLS_server_method());
    if (!m_context) {
        error = OpenSslError();
        return false;
    }
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(m_context, certificateFile.c_str()) != 1) {
        error = "cannot use the certificate " + certificateFile + ": " + OpenSslError();
        return false;
    }
    // The check compares the key with the certificate already in the context, so the certificate
    // has to be loaded first.
    if (SSL_CTX_use_PrivateKey_file(m_context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key(m_context) != 1) {
        error = "cannot use the key " + keyFile + ": " + OpenSslError();
        return false;
    }
    return true;
}

// The caller gets the non-blocking end of the pair; the thread keeps the other one, with step
// timeouts. From then on the thread owns the connection and closes it, but on -1 it is still the
// caller's. Call this once per object, since assigning over a running thread ends the program.
int TlsBridge::Start(int connection)
{
    int pair[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    SetStepTimeouts(connection);
    SetStepTimeouts(pair[1]);
    m_thread = std::thread([this, connection, plain = pair[1]] { Run(connection, plain); });
    return pair[0];
}

void TlsBridge::Run(int connection, int plain)
{
    SSL* ssl = SSL_new(m_context);
    if (ssl && SSL_set_fd(ssl, connection) == 1 && Handshake(ssl, m_stop)) {
        std::uint8_t buffer[4096];
        auto lastTraffic = std::chrono::steady_clock::now();
        while (!m_stop && std::chrono::steady_clock::now() - lastTraffic < kIdleLimit) {
            pollfd fds[2] = { { connection, POLLIN, 0 }, { plain, POLLIN, 0 } };
            // Bytes already decrypted inside the session do not wake poll. If a 16384-byte record
            // meets the 4096-byte buffer, 12288 bytes remain after the first read while the socket
            // may stay silent, so poll must not wait then.
            const bool pending = SSL_pending(ssl) > 0;
            if (::poll(fds, 2, pending ? 0 : kStepMs) < 0 && errno != EINTR)
                break;
            if (pending || (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n > 0) {
                    lastTraffic = std::chrono::steady_clock::now();
                    if (!WriteAllPlain(plain, buffer, n, m_stop))
                        break;
                } else if (!Retryable(ssl, n)) {
                    break;
                }
            }
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::read(plain, buffer, sizeof buffer);
                // Zero means the line closed its end; a timeout or an interrupted call only leads
                // to another round.
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    break;
                if (n > 0) {
                    lastTraffic = std::chrono::steady_clock::now();
                    if (!WriteAllSecure(ssl, buffer, static_cast<int>(n), m_stop))
                        break;
                }
            }
        }
        SSL_shutdown(ssl);
    }
    // Freeing the session does not close a descriptor given by SSL_set_fd, so both are closed
    // separately, also when the handshake failed.
    if (ssl)
        SSL_free(ssl);
    ::close(connection);
    ::close(plain);
}

} // namespace peers
