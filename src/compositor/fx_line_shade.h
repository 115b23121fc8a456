#pragma once
// BLTlinePixel for one line's colour, strength, destination factor and tone add, its two
// divisions per coverage value worked out once, the first time that coverage comes up.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fx {

// Whether the line draws its runs of full coverage in lanes (the default) or every pixel by
// the coverage formula, as the tests compare them.
void lineFullRuns(bool on);
bool lineFullRunsOn();

class LineShade {
public:
    LineShade(uint32_t colour, int64_t k, int64_t dFactor, const int32_t add[4])
        : colour_(colour), k_(k), dF_(dFactor) {
        for (int i = 0; i < 4; ++i) add_[i] = add[i];
        addv_ = _mm_setr_epi16(int16_t(sat16(add[0])), int16_t(sat16(add[1])), int16_t(sat16(add[2])),
                               int16_t(sat16(add[3])), 0, 0, 0, 0);
        addFits_ = true;
        for (int i = 0; i < 4; ++i) addFits_ = addFits_ && add[i] == sat16(add[i]);
        std::memset(have_, 0, sizeof have_);
    }
    // The same bits as BLTlinePixel(colour, d, c, k, dFactor, add) for c in 0-255.
    uint32_t pixel(int32_t c, uint32_t d) {
        const uint32_t ci = uint32_t(c) & 0xFF;
        if (!have_[ci]) prepare(ci);
        if (lanes_[ci]) {
            // Every step fits 16-bit lanes: d * fd at most 255 * 128, and the saturating adds
            // are the formula's sat16.
            const __m128i dv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(d)), _mm_setzero_si128());
            const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(dv, fdv_[ci]), 7);
            const __m128i v = _mm_adds_epi16(_mm_adds_epi16(av_[ci], b), addv_);
            return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
        }
        const int32_t fd = fd_[ci];
        const int32_t* a = a_[ci];
        uint32_t out = 0;
        for (int i = 0; i < 4; ++i) {
            const int32_t b = sat16(int32_t((d >> (8 * i)) & 0xFF) * fd >> 7);
            const int32_t v = sat16(sat16(a[i] + b) + add_[i]);
            out |= uint32_t(std::clamp(v, 0, 255)) << (8 * i);
        }
        return out;
    }

    // n pixels at d of full coverage (255), four at a time where the lanes hold the formula.
    void full(uint8_t* d, int64_t n) {
        if (!have_[255]) prepare(255);
        int64_t i = 0;
        if (lanes_[255]) {
            const __m128i a = _mm_unpacklo_epi64(av_[255], av_[255]), add = _mm_unpacklo_epi64(addv_, addv_);
            const __m128i fd = fdv_[255], z = _mm_setzero_si128();
            for (; i + 4 <= n; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
                const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, z), fd), 7);
                const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, z), fd), 7);
                const __m128i out = _mm_packus_epi16(_mm_adds_epi16(_mm_adds_epi16(a, lo), add),
                                                     _mm_adds_epi16(_mm_adds_epi16(a, hi), add));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), out);
            }
        }
        for (; i < n; ++i) {
            uint32_t v;
            std::memcpy(&v, d + 4 * i, 4);
            v = pixel(255, v);
            std::memcpy(d + 4 * i, &v, 4);
        }
    }

private:
    static int32_t sat16(int64_t v) { return int32_t(std::clamp<int64_t>(v, -32768, 32767)); }
    void prepare(uint32_t c) {
        const int64_t as = int64_t(c) * k_ / 255, ad = (255 - dF_) * int64_t(c) / 255;
        const int64_t fs = sat16((as + 1) >> 1);
        fd_[c] = sat16((256 - ad) >> 1);
        for (int i = 0; i < 4; ++i) a_[c][i] = sat16((int64_t((colour_ >> (8 * i)) & 0xFF) * fs) >> 7);
        lanes_[c] = addFits_ && fd_[c] >= 0 && fd_[c] <= 128;
        av_[c] = _mm_setr_epi16(int16_t(a_[c][0]), int16_t(a_[c][1]), int16_t(a_[c][2]), int16_t(a_[c][3]), 0, 0, 0, 0);
        fdv_[c] = _mm_set1_epi16(int16_t(fd_[c]));
        have_[c] = true;
    }
    uint32_t colour_;
    int64_t k_, dF_;
    int32_t add_[4];
    __m128i addv_;
    bool addFits_;
    bool have_[256], lanes_[256];
    __m128i av_[256], fdv_[256];
    int32_t fd_[256];
    int32_t a_[256][4];
};

}  // namespace fx
