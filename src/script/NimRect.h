#pragma once

#include <cstdint>

/// A rectangle in a parent's client coordinates; right and bottom lie just outside it.
struct NimRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    [[nodiscard]] std::int32_t Width() const { return right - left; }
    [[nodiscard]] std::int32_t Height() const { return bottom - top; }
    bool operator==(const NimRect&) const = default;
};
