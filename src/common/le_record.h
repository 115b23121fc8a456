#pragma once
// Stored records (snapshots, slot files) are little-endian. Records made of 32-bit words and
// byte strings have that form in memory on a little-endian host, so they are copied whole.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gsx {
static_assert(std::endian::native == std::endian::little, "stored records are copied as they stand in memory");

template <class T>
void storeRecordLE(uint8_t* out, const T& rec) {
    static_assert(std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>);
    std::memcpy(out, &rec, sizeof(T));
}

template <class T>
void loadRecordLE(T& rec, const uint8_t* in) {
    static_assert(std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>);
    std::memcpy(&rec, in, sizeof(T));
}
}  // namespace gsx
