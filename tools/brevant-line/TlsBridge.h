#pragma once

#include <atomic>
#include <string>
#include <thread>

typedef struct ssl_ctx_st SSL_CTX;

namespace peers {

/// The server's side of TLS on a listening line: one accepted connection is decrypted onto a
/// local socket pair, so the line reads and writes plain bytes as it does on TCP. A hang-up of
/// either side closes the other.
class TlsBridge {
public:
    TlsBridge();
    ~TlsBridge();
    TlsBridge(const TlsBridge&) = delete;
    TlsBridge& operator=(const TlsBridge&) = delete;

    /// Loads the certificate chain and its private key (PEM); false with the reason in error.
    [[nodiscard]] bool Load(
        const std::string& certificateFile, const std::string& keyFile, std::string& error);
    /// Takes over an accepted connection; the plain end for the line, or -1 with errno set.
    [[nodiscard]] int Start(int connection);

private:
    void Run(int connection, int plain);

    SSL_CTX* m_context = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
};

} // namespace peers
