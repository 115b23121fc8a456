#pragma once
// A large array whose start value is all zero bytes, made on the heap at its first use. Its
// block comes from calloc, whose large blocks are fresh pages of the system: pages never
// written cost no memory, so a record holding the array costs nothing for it at start-up, and
// the record made afresh (a reset) gives the pages back. Elements keep their place until then.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace gsx {

// Zeroes the pages of [p, p + n) that hold a non-zero byte: a page never written is only read
// (by memcmp against a page of zeros, as fast as the library compares).
inline void zeroWritten(void* p, size_t n) {
    constexpr size_t kPage = 4096;
    static constexpr unsigned char kZeros[kPage] = {};
    auto* b = static_cast<unsigned char*>(p);
    for (size_t at = 0; at < n; at += kPage) {
        const size_t len = n - at < kPage ? n - at : kPage;
        if (std::memcmp(b + at, kZeros, len) != 0) std::memset(b + at, 0, len);
    }
}

template <class T, size_t N>
class ZeroArray {
    // Zero bytes are the elements' start value only where they have no initializers of their own.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

public:
    constexpr ZeroArray() = default;
    ZeroArray(const ZeroArray&) = delete;
    ZeroArray& operator=(const ZeroArray&) = delete;
    ~ZeroArray() { std::free(items_); }

    static constexpr size_t size() { return N; }
    T* data() { return items_ ? items_ : make(); }
    const T* data() const { return items_ ? items_ : make(); }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + N; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + N; }

    // Every element back to zero bytes, writing only the pages that were written.
    void clear() {
        if (items_) zeroWritten(items_, sizeof(T) * N);
    }
    // Element i back to zero bytes, writing only its pages that were written.
    void clear(size_t i) {
        if (items_) zeroWritten(items_ + i, sizeof(T));
    }

private:
    T* make() const {
        items_ = static_cast<T*>(std::calloc(N, sizeof(T)));
        if (!items_) throw std::bad_alloc();
        return items_;
    }
    mutable T* items_ = nullptr;
};

}  // namespace gsx
