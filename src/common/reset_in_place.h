#pragma once
// A record put back to its defaults where it lies: the rooms' records are too large to be
// made afresh on the stack and assigned.
#include <memory>

namespace gsx {

template <class T>
void resetInPlace(T& record) {
    std::destroy_at(&record);
    std::construct_at(&record);
}

}  // namespace gsx
