#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

/// The page script an edition ships, read from the source tree.
inline std::string ShippedScript(const char* edition)
{
    std::ifstream file(std::string(BREVANT_SOURCE_DIR) + "/resources/" + edition + "/TEXT/PAGES",
        std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
}

} // namespace testsupport
