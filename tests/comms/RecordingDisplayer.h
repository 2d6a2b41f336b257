#pragma once

#include "comms/Displayer.h"

#include <string>
#include <vector>

namespace commstest {

/// Keeps every byte written, and the lines they make.
class RecordingDisplayer : public Displayer {
public:
    void Clear() override { bytes += "<clear>"; }
    void Output(const char* text, std::size_t length) override { bytes.append(text, length); }

    /// The text split at each line end; a last line without one is left out.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end = bytes.find("\r\n"); end != std::string::npos;
             end = bytes.find("\r\n", start)) {
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    std::string bytes;
};

} // namespace commstest
