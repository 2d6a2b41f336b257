#include "protocol/ReceivedRegistration.h"

namespace {

constexpr std::size_t kTagSize = 4;
const std::string kEndTag = "ZZZZ";

/// The records of one payload; ended tells whether the terminator record closed them.
ReceivedRegistration::Entries DecodeRecords(const std::vector<std::uint8_t>& payload, bool& ended)
{
    ReceivedRegistration::Entries entries;
    ended = false;
    std::size_t at = 0;
    while (at + kTagSize + 1 <= payload.size()) {
        std::string tag(payload.begin() + at, payload.begin() + at + kTagSize);
        if (tag == kEndTag) {
            ended = true;
            break;
        }
        std::size_t end = at + kTagSize + 1;
        while (end < payload.size() && payload[end] != 0)
            ++end;
        if (end >= payload.size())
            break;
        entries.emplace_back(
            tag, std::string(payload.begin() + at + kTagSize + 1, payload.begin() + end));
        at = end + 1;
    }
    return entries;
}

} // namespace

ReceivedRegistration DecodeRegistration(const std::vector<std::vector<std::uint8_t>>& payloads)
{
    ReceivedRegistration registration;
    bool ended = false;
    bool kindFound = false;
    if (!payloads.empty()) {
        for (const auto& [tag, value] : DecodeRecords(payloads[0], ended)) {
            if (tag == "TYPE") {
                registration.kind = value;
                kindFound = true;
            }
        }
    }
    bool headersEnded = false;
    if (payloads.size() > 1)
        registration.headers = DecodeRecords(payloads[1], headersEnded);
    bool fieldsEnded = payloads.size() > 2;
    for (std::size_t i = 2; i < payloads.size(); ++i) {
        ReceivedRegistration::Entries more = DecodeRecords(payloads[i], ended);
        fieldsEnded = fieldsEnded && ended;
        registration.fields.insert(registration.fields.end(), more.begin(), more.end());
    }
    registration.whole = kindFound && headersEnded && fieldsEnded;
    return registration;
}
