// brevant-line: the far end of a serial line for vendors, tests and demonstrations. It opens a
// pseudo-terminal (or listens on TCP), prints "PTY <slave path>", and plays the modem, the
// registration server and a fault injector on it until its standard input ends. See
// PeerUsage and brevant-line(1) for the options.

#include "brevant-line/LinePeer.h"
#include "brevant-line/PeerOptions.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#ifndef BREVANT_VERSION
#define BREVANT_VERSION "0.0.0"
#endif

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(peers::PeerUsage(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("brevant-line %s\n", BREVANT_VERSION);
            return 0;
        }
    }
    std::string error;
    std::optional<peers::PeerOptions> options = peers::ParsePeerOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "brevant-line: %s\n%s", error.c_str(), peers::PeerUsage());
        return 2;
    }
    // A reader that went away must not kill the line before its records are written.
    std::signal(SIGPIPE, SIG_IGN);
    peers::LinePeer peer(std::move(*options));
    return peer.Run();
}
