#pragma once

#include "comms/Displayer.h"

#include <cstddef>
#include <string>

namespace testsupport {

/// Keeps everything written to it, as the sink would show it.
class ShownTextDisplayer : public Displayer {
public:
    void Clear() override { text.clear(); }
    void Output(const char* bytes, std::size_t length) override { text.append(bytes, length); }

    std::string text;
};

} // namespace testsupport
