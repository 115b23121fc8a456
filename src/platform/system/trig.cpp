// Fixed-point sine, cosine, angle and length tables, built on first use.
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/system/random.h"

namespace {

// The quarter wave in 4,097 steps, mirrored out to the whole circle once, so a lookup is one
// index and no branch.
struct CosTable {
    std::array<int32_t, 16384> v{};
    CosTable() {
        std::array<int32_t, 4097> q{};
        const long double h = static_cast<long double>(1.5707963705062866);  // pi/2 in single precision
        for (int i = 0; i <= 4096; ++i) q[size_t(i)] = int32_t(std::cos(i * h / 4096.0L) * 65536.0L);
        q[0] = 65536;
        q[4096] = 0;
        for (size_t i = 0; i < 4096; ++i) {
            v[i] = q[i];
            v[4096 + i] = -q[4096 - i];
            v[8192 + i] = -q[i];
            v[12288 + i] = q[4096 - i];
        }
    }
};

const CosTable& cosTable() {
    static const CosTable t;
    return t;
}

struct VecEntry {
    int32_t angle, length;
};

struct VecTable {
    std::unique_ptr<VecEntry[]> v{new VecEntry[257 * 257]};
    VecTable() {
        const double factor = 32768.0 / double(float(3.14159265358979323846));
        for (int x = 0; x <= 256; ++x)
            for (int y = 0; y <= 256; ++y) {
                VecEntry& e = v[size_t(x) * 257 + size_t(y)];
                e.angle = int32_t(std::lround(std::atan2(double(y), double(x)) * factor));
                e.length = int32_t(std::lround(std::sqrt(double(x * x + y * y)) * 256.0));
            }
    }
    const VecEntry& at(int64_t x, int64_t y) const { return v[size_t(x) * 257 + size_t(y)]; }
};

const VecTable& vecTable() {
    static const VecTable t;
    return t;
}

}  // namespace

int32_t SYScos16(int32_t angle) {
    static const CosTable& t = cosTable();
    return t.v[(uint32_t(angle) & 0xFFFFu) >> 2];
}

int32_t SYSsin16(int32_t angle) { return SYScos16(int32_t(uint32_t(angle) - 0x4000u)); }

void SYSatan2Dist(int32_t* angleOut, int32_t* lengthOut, int32_t x, int32_t y) {
    const VecTable& t = vecTable();
    // Magnitudes in 64 bits: |INT_MIN| does not fit 32.
    const int64_t ax = std::llabs(int64_t(x)), ay = std::llabs(int64_t(y));
    int k = 0;
    while (ax >= (int64_t(256) << k) || ay >= (int64_t(256) << k)) ++k;  // k <= 24 for 32-bit inputs
    int64_t angle, length;
    if (k == 0) {
        angle = t.at(ax, ay).angle;
        length = t.at(ax, ay).length;
    } else {
        const int64_t E = int64_t(1) << k;
        const int64_t i = ax >> k, j = ay >> k, u = ax & (E - 1), v = ay & (E - 1);
        // i, j < 256 here, so i + 1 and j + 1 stay inside the 257-wide table.
        // 128-bit products: with k up to 24 the length terms pass 2^63.
        auto interp = [&](auto get) {
            using W = __int128;
            const W a00 = get(t.at(i, j)), a10 = get(t.at(i + 1, j));
            const W a01 = get(t.at(i, j + 1)), a11 = get(t.at(i + 1, j + 1));
            return int64_t(((W(u) * a10 + W(E - u) * a00) * W(E - v) + W(v) * (W(E - u) * a01 + W(u) * a11)) / E / E);
        };
        angle = interp([](const VecEntry& e) { return int64_t(e.angle); });
        length = interp([E](const VecEntry& e) { return int64_t(e.length) * E; });
    }
    int32_t a = int32_t(angle);
    if (x < 0) a = int32_t((0x8000u - uint32_t(a)) & 0xFFFFu);
    if (y < 0) a = int32_t((0u - uint32_t(a)) & 0xFFFFu);
    if (angleOut) *angleOut = a;
    if (lengthOut) *lengthOut = int32_t(length);
}
