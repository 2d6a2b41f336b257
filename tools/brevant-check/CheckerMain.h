#pragma once

namespace check {

/// The checker's command line; edition is the resource set this program carries.
[[nodiscard]] int RunChecker(int argc, char** argv, const char* edition);

} // namespace check
