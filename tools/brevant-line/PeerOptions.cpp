/*
 * Builds a PeerOptions from the argument list: it starts from the defaults, and a single loop
 * compares the argument at the shared index with the known options and overwrites the member that
 * belongs to it. Options with a value take it through small lambdas that move that index on, so
 * the loop resumes after the value. The first failure ends the parse with a reason in error and no
 * options. Branches test whether error is still empty before writing a general message, so the
 * caller must pass it in empty. Rules that tie two options together are checked after the loop,
 * which leaves their order on the command line free.
 */
#include "brevant-line/PeerOptions.h"

#include "brevant-line/ServerCommands.h"

#include <cstdlib>
#include <functional>

namespace peers {

namespace {

// Splits at the first '=', so the value may hold more of them: "2=drop" gives "2" and "drop",
// "a=b=c" gives "a" and "b=c". An empty half is refused, as in "=drop" or "2=", but key and value
// have been overwritten by then; without any '=' they stay untouched.
bool SplitPair(const std::string& text, std::string& key, std::string& value)
{
    const std::size_t at = text.find('=');
    if (at == std::string::npos)
        return false;
    key = text.substr(0, at);
    value = text.substr(at + 1);
    return !key.empty() && !value.empty();
}

// An exact, case-sensitive match. The numbered faults and --fault both pass through here, so a new
// kind has to be added to this list before either accepts it.
bool IsFault(const std::string& kind)
{
    for (const char* known : { "drop", "corrupt", "duplicate", "delay", "garbage", "huge",
             "bytewise", "hangup", "nak" }) {
        if (kind == known)
            return true;
    }
    return false;
}

// Guards what enters padOmit: a misspelt answer is reported at once instead of sitting in the set
// without matching anything.
bool IsPadAnswer(const std::string& what)
{
    for (const char* known : { "banner", "prompt", "active", "connected" }) {
        if (what == known)
            return true;
    }
    return false;
}

// The test for empty text is needed, since find_first_not_of also returns npos when there is
// nothing to search.
bool IsDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "host:port" or a bare port; the host stays as it was when none is given.
bool ParseAddress(const std::string& value, std::string& host, int& port)
{
    const std::size_t colon = value.rfind(':');
    const std::string digits = colon == std::string::npos ? value : value.substr(colon + 1);
    if (colon != std::string::npos)
        host = value.substr(0, colon);
    char* end = nullptr;
    // strtol stops at the first character it cannot use, so "80x" leaves end on the 'x' and the
    // check below refuses it.
    const long number = std::strtol(digits.c_str(), &end, 10);
    port = static_cast<int>(number);
    // The range is tested on the long rather than on the narrowed port, so 70000 is refused. Empty
    // digits need their own test, because end then rests on the terminator, and ":80" fails on its
    // empty host. Port 0 passes; a caller that cannot use it must check for that. On failure host
    // and port may already have changed.
    return !digits.empty() && *end == '\0' && number >= 0 && number <= 65535 && !host.empty();
}

} // namespace

// Returns a string literal, so the caller has nothing to free. The text is separate from the
// parser's chain of branches: an option added, renamed or removed there has to be changed here by
// hand.
const char* PeerUsage()
{
    return "Usage: brevant-line [OPTION]...\n"
           "A simulated modem line on a pseudo-terminal: a Hayes modem, an X.28 PAD and the\n"
           "registration server. Prints \"PTY <device>\" (or \"LISTEN <host>:<port>\") first,\n"
           "then each registration received; exits when its standard input ends.\n"
           "  --help  --version\n"
           "  --listen [HOST:]PORT    wait for one TCP connection instead (0: any free port)\n"
           "  --tls CERT KEY          with --listen, speak TLS with this PEM chain and key\n"
           "  --modem                 answer AT commands; the server (or the PAD) starts after\n"
           "                          CONNECT\n"
           "  --dial NUMBER=OUTCOME   CONNECT BUSY NOCARRIER NOANSWER NODIALTONE ERROR SILENT\n"
           "  --dial-default OUTCOME  --connect-text TEXT  --modem-speed BPS\n"
           "  --dial-delay MS\n"
           "  --guard MS              the modem's guard time (S12, default 1000); it hears\n"
           "                          \"+++\" only after a tenth more silence on either side\n"
           "  --pad                   after CONNECT (at once without --modem) play the X.28\n"
           "                          PAD: dots, NUI, password, PROF and SET, then the call;\n"
           "                          the server starts once the call is connected\n"
           "  --pad-banner TEXT  --pad-nui ID  --pad-password TEXT  --pad-address DIGITS\n"
           "  --pad-omit WHAT         leave out one answer: banner prompt active connected\n"
           "  --pad-call-delay MS     time the network takes to connect the call\n"
           "  --pad-echo on|off       echo what the PAD is sent until SET 2:0 (default on)\n"
           "  --no-server  --wait-go  --start-delay MS  --reply-delay MS  --timeout MS\n"
           "  --resend-limit N  --expect N  --reply-hex HEX  --start-length L\n"
           "  --reply-file FILE       the reply's server commands, one a line (SETF HIDF SHOF\n"
           "                          NSCR PSCR TCMD HEX)\n"
           "  --json FILE             append each registration as a JSON line (- for stdout)\n"
           "  --reply-type T          a bare reply of that type (Y, N) in place of the data\n"
           "  --reply-sequence N      the reply's sequence number (default 1)\n"
           "  --silent  --silent-after-out N  --endless\n"
           "  --chatter               noise on the line from CONNECT on, while the call is up\n"
           "  --ignore-escape         the modem takes \"+++\" for data and never leaves a call\n"
           "  --time-factor F  --line-rate BPS\n"
           "  --hangup-after-in BYTES  --hangup-after-out BYTES\n"
           "  --fault-out N=KIND  --fault-in N=KIND   (drop corrupt duplicate delay garbage huge\n"
           "                                           bytewise hangup; nak: in only)\n"
           "  --fault KIND --rate R --seed S  --delay-fault MS  --bytewise-gap MS\n"
           "  --bridge HOST:PORT      with --modem: once answered, the call goes on to that TCP\n"
           "                          service (a modem bank's bridge) instead of the server\n"
           "  --record DIR   writes in.bin, out.bin and peer.log there\n"
           "  --exit-when-done  --hangup-when-done\n"
           "  --drop-when-done  --drop-after-packets N\n"
           "                          the far end ends the call: the modem says NO CARRIER and\n"
           "                          stays on the line in command mode, carrier unreported\n";
}

// When an option is repeated the last value counts, except that --dial, --fault-out, --fault-in
// and --pad-omit add to their containers. Values may be stored before they are checked, because a
// failure returns nullopt and drops the half-filled options with it.
std::optional<PeerOptions> ParsePeerOptions(
    const std::vector<std::string>& args, std::string& error)
{
    PeerOptions options;
    std::size_t i = 0;
    // Takes the argument after the current one, whatever it looks like: "--connect-text --modem"
    // sets the text to "--modem". The bounds test comes before the index moves, so the message
    // names the argument that lacks a value.
    auto next = [&](std::string& value) {
        if (i + 1 >= args.size()) {
            error = "missing value after " + args[i];
            return false;
        }
        // Leaves the index on the value just taken; the loop's own increment then steps to the
        // next option.
        value = args[++i];
        return true;
    };
    // Accepts a decimal number only if it fills the whole argument: "12" passes, while "12x" stops
    // at the 'x' and is refused, with out already set to 12. An empty argument needs its own test,
    // since strtol leaves end on the terminator there too.
    auto number = [&](long& out) {
        std::string value;
        if (!next(value))
            return false;
        char* end = nullptr;
        out = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0') {
            error = "not a number: " + value;
            return false;
        }
        return true;
    };
    // Goes through a long of its own, so the option keeps its former value when the text is no
    // number.
    auto integer = [&](int& out) {
        long value = 0;
        if (!number(value))
            return false;
        out = static_cast<int>(value);
        return true;
    };
    // Reads FRAME=KIND, so "3=drop" stores "drop" under 3. The kind is checked before anything is
    // stored, and a second fault for the same frame replaces the first.
    auto fault = [&](std::map<int, std::string>& faults) {
        std::string value, key, kind;
        if (!next(value))
            return false;
        if (!SplitPair(value, key, kind) || !IsFault(kind)) {
            error = "bad fault: " + value;
            return false;
        }
        faults[std::atoi(key.c_str())] = kind;
        return true;
    };
    for (; i < args.size(); ++i) {
        // A reference to the option's own string: it still names the option after a lambda has
        // moved the index, which the general message at the end of the loop relies on.
        const std::string& arg = args[i];
        std::string value;
        long longValue = 0;
        bool ok = true;
        if (arg == "--modem") {
            options.modem = true;
        } else if (arg == "--dial") {
            std::string key, outcome;
            // The order matters: without a value, next has already set the error and nothing is
            // split. If only the split fails, error is still empty and the branch below writes its
            // own message.
            ok = next(value) && SplitPair(value, key, outcome);
            if (ok)
                options.dialOutcomes[key] = outcome;
            else if (error.empty())
                error = "bad --dial: " + value;
        } else if (arg == "--dial-default") {
            ok = next(options.defaultOutcome);
        } else if (arg == "--connect-text") {
            ok = next(options.connectText);
        } else if (arg == "--modem-speed") {
            ok = integer(options.modemSpeed);
        } else if (arg == "--dial-delay") {
            ok = integer(options.dialDelayMs);
        } else if (arg == "--guard") {
            ok = integer(options.guardMs);
        } else if (arg == "--pad") {
            options.pad = true;
        } else if (arg == "--pad-banner") {
            ok = next(options.padBanner);
        } else if (arg == "--pad-nui") {
            ok = next(options.padIdentity);
        } else if (arg == "--pad-password") {
            ok = next(options.padPassword);
        } else if (arg == "--pad-address") {
            ok = next(options.padAddress);
            // Testing ok first keeps the "missing value" message from being replaced by one about
            // the address.
            if (ok && !IsDigits(options.padAddress)) {
                error = "bad address: " + options.padAddress;
                ok = false;
            }
        } else if (arg == "--pad-omit") {
            ok = next(value);
            if (ok && !IsPadAnswer(value)) {
                error = "bad answer to omit: " + value;
                ok = false;
            }
            // Repeated options add up here, one answer at a time; naming the same answer twice
            // changes nothing.
            if (ok)
                options.padOmit.insert(value);
        } else if (arg == "--pad-echo") {
            // Any word but on and off is refused without a message of its own, so the general "bad
            // argument: --pad-echo" reports it.
            ok = next(value) && (value == "on" || value == "off");
            if (ok)
                options.padEcho = value == "on";
        } else if (arg == "--pad-call-delay") {
            ok = integer(options.padCallDelayMs);
        } else if (arg == "--no-server") {
            options.server = false;
        } else if (arg == "--wait-go") {
            options.waitGo = true;
        } else if (arg == "--start-delay") {
            ok = integer(options.startDelayMs);
        } else if (arg == "--reply-delay") {
            ok = integer(options.replyDelayMs);
        } else if (arg == "--timeout") {
            ok = integer(options.timeoutMs);
        } else if (arg == "--resend-limit") {
            ok = integer(options.resendLimit);
        } else if (arg == "--expect") {
            ok = integer(options.expectPackets);
        } else if (arg == "--reply-hex") {
            // Emptied first, so that nothing of an earlier --reply-hex or --reply-file remains in
            // the payload.
            options.replyPayload.clear();
            ok = next(value) && AppendHex(options.replyPayload, value);
            options.replyGiven = true;
            if (!ok && error.empty())
                error = "bad hex: " + value;
        } else if (arg == "--reply-file") {
            ok = next(value);
            if (ok) {
                // Hands over the caller's error string, so a reason written there is the one
                // reported; if it stays empty, the general message below steps in.
                std::optional<std::vector<std::uint8_t>> reply = ReadServerCommands(value, error);
                ok = reply.has_value();
                if (ok)
                    options.replyPayload = std::move(*reply);
                options.replyGiven = true;
            }
        } else if (arg == "--json") {
            ok = next(options.jsonPath);
        } else if (arg == "--listen") {
            ok = next(value) && ParseAddress(value, options.listenHost, options.listenPort);
            if (!ok && error.empty())
                error = "bad address to listen on: " + value;
            options.listen = ok;
        } else if (arg == "--bridge") {
            // ParseAddress lets port 0 through, but a bridgePort of 0 means no bridge, so the
            // branch demands more than that. The check after the loop depends on it.
            ok = next(value) && ParseAddress(value, options.bridgeHost, options.bridgePort)
                && options.bridgePort > 0;
            if (!ok && error.empty())
                error = "bad address to bridge to: " + value;
        } else if (arg == "--tls") {
            // Takes two arguments, the certificate first; && fixes that order. If the key is
            // missing, the index already rests on the certificate, so the message says the value
            // is missing after that path.
            ok = next(options.tlsCertificate) && next(options.tlsKey);
        } else if (arg == "--reply-type") {
            // Exactly one character: an empty or longer value falls to the general message.
            ok = next(value) && value.size() == 1;
            if (ok)
                options.replyType = value[0];
        } else if (arg == "--reply-sequence") {
            ok = integer(options.replySequence);
        } else if (arg == "--start-length") {
            // longValue starts at 0, so the cast below has a defined value even when no number was
            // read.
            ok = number(longValue);
            options.startLength = static_cast<std::uint32_t>(longValue);
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--silent-after-out") {
            ok = integer(options.silentAfterOut);
        } else if (arg == "--endless") {
            options.endless = true;
        } else if (arg == "--chatter") {
            options.chatter = true;
        } else if (arg == "--ignore-escape") {
            options.ignoreEscape = true;
        } else if (arg == "--time-factor") {
            ok = next(value);
            options.timeFactor = std::atof(value.c_str());
            // Written as a negated "greater than" so that NaN is refused along with zero and
            // negative factors. Text that is no number, such as "fast", comes out of atof as 0 and
            // is refused as well.
            if (ok && !(options.timeFactor > 0.0)) {
                error = "bad time factor: " + value;
                ok = false;
            }
        } else if (arg == "--line-rate") {
            ok = integer(options.lineRate);
        } else if (arg == "--hangup-after-in") {
            ok = number(options.hangupAfterIn);
        } else if (arg == "--hangup-after-out") {
            ok = number(options.hangupAfterOut);
        } else if (arg == "--fault-out") {
            ok = fault(options.faultOut);
        } else if (arg == "--fault-in") {
            ok = fault(options.faultIn);
        } else if (arg == "--fault") {
            // Sets only the kind; how often it strikes comes from --rate, and faultRate starts at
            // 0.0.
            ok = next(options.randomFault);
            if (ok && !IsFault(options.randomFault)) {
                error = "bad fault: " + options.randomFault;
                ok = false;
            }
        } else if (arg == "--rate") {
            ok = next(value);
            options.faultRate = std::atof(value.c_str());
        } else if (arg == "--seed") {
            ok = number(longValue);
            options.seed = static_cast<unsigned>(longValue);
        } else if (arg == "--delay-fault") {
            ok = integer(options.delayFaultMs);
        } else if (arg == "--bytewise-gap") {
            ok = integer(options.bytewiseGapMs);
        } else if (arg == "--record") {
            ok = next(options.recordDir);
        } else if (arg == "--exit-when-done") {
            options.exitWhenDone = true;
        } else if (arg == "--hangup-when-done") {
            options.hangupWhenDone = true;
        } else if (arg == "--drop-when-done") {
            options.dropWhenDone = true;
        } else if (arg == "--drop-after-packets") {
            ok = number(options.dropAfterPackets);
        } else {
            // Plain words end up here too, as there are no positional arguments.
            error = "unknown argument: " + arg;
            ok = false;
        }
        // The one way out for a refused argument. A reason set by a branch or lambda is kept, and
        // the general one fills in only where none was given.
        if (!ok) {
            if (error.empty())
                error = "bad argument: " + arg;
            return std::nullopt;
        }
    }
    // Checked after the loop so that --bridge may stand before --modem. A port above 0 serves as
    // the sign that --bridge was given.
    if (options.bridgePort > 0 && !options.modem) {
        error = "--bridge needs --modem";
        return std::nullopt;
    }
    // A certificate path that is not empty stands for --tls having been given, in the same way.
    if (!options.tlsCertificate.empty() && !options.listen) {
        error = "--tls needs --listen";
        return std::nullopt;
    }
    return options;
}

} // namespace peers
