#pragma once
// Plain value types shared by the host interfaces.
#include <cstdint>

namespace host {

// A rectangle in page pixels, right and bottom exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

}  // namespace host
