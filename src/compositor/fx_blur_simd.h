// The blur's passes and composition over 128-bit lanes, included by fx_blur_sse2.cpp and
// fx_blur_avx2.cpp inside a namespace of their own after a mul32(r, a) that multiplies
// non-negative 32-bit lanes whose products fit 31 bits.
//
// A pass step is r = ((a * r) >> 11) + x * (2048 - a), all four channels of a pixel at once;
// values stay within 0 to 255 * 2048, so every shift is a plain one.

inline __m128i pixelLanes(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    const __m128i z = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), z), z);
}

struct Filter {
    __m128i a, k;  // a and 2048 - a in every 32-bit lane (k as the low half of each)
    explicit Filter(int32_t av) : a(_mm_set1_epi32(av)), k(_mm_set1_epi32(2048 - av)) {}
    __m128i step(__m128i r, const uint8_t* x) const {
        return _mm_add_epi32(_mm_srli_epi32(mul32(r, a), 11), _mm_madd_epi16(pixelLanes(x), k));
    }
};

inline __m128i startLanes(const uint8_t* x) { return _mm_slli_epi32(pixelLanes(x), 11); }
inline void put(int32_t* row, int64_t j, __m128i r) { _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * j), r); }
inline __m128i get(const int32_t* row, int64_t j) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * j));
}

inline void smooth(const uint8_t* s, int64_t w, int32_t p2, int32_t p3, int64_t n, int64_t m, int32_t* ltr,
                   int32_t* rtl) {
    const Filter fa(std::min(p2, 2047)), fb(std::min(p3, 2047));
    if (p2 > 0 && p3 <= 0) {
        __m128i r = startLanes(s);
        for (int64_t j = 0; j < w; ++j) r = fa.step(r, s + j * 4), put(ltr, j, r);
        return;
    }
    if (p2 <= 0) {
        __m128i r = startLanes(s + (w - 1) * 4);
        for (int64_t j = w - 1; j >= 0; --j) r = fb.step(r, s + j * 4), put(rtl, j, r);
        return;
    }
    __m128i r = startLanes(s);
    int64_t j = 0;
    for (; j + n < w; ++j) r = fa.step(r, s + (j + n) * 4), put(ltr, j, r);
    for (; j < w; ++j) r = fa.step(r, s + (w - 1) * 4), put(ltr, j, r);
    r = startLanes(s + (w - 1) * 4);
    for (j = w - 1; j - m >= 0; --j) r = fb.step(r, s + (j - m) * 4), put(rtl, j, r);
    for (; j >= 0; --j) r = fb.step(r, s), put(rtl, j, r);
}

// Two pixels' composition in 16-bit lanes: l the blurred lanes (0-255), a = (l3 * (alpha + 1))
// >> 8, W(c, w) = (c * ((w + 1) >> 1)) >> 7, sums packed to 0-255 as the scalar clamp.
template <int Mode, int M, bool Opaque>
inline __m128i composeTwo(const int32_t* ltr, const int32_t* rtl, int64_t j, __m128i d, __m128i alpha1,
                          __m128i opaqueLane) {
    __m128i l0, l1;
    if constexpr (Mode == 3) {
        l0 = _mm_srli_epi32(_mm_add_epi32(get(ltr, j), get(rtl, j)), 12);
        l1 = _mm_srli_epi32(_mm_add_epi32(get(ltr, j + 1), get(rtl, j + 1)), 12);
    } else {
        const int32_t* row = Mode == 1 ? ltr : rtl;
        l0 = _mm_srli_epi32(get(row, j), 11);
        l1 = _mm_srli_epi32(get(row, j + 1), 11);
    }
    __m128i l = _mm_packs_epi32(l0, l1);
    if constexpr (Opaque) l = _mm_or_si128(l, opaqueLane);
    const __m128i one = _mm_set1_epi16(1), z = _mm_setzero_si128();
    const __m128i l3 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(l, 0xFF), 0xFF);
    const __m128i a = _mm_srli_epi16(_mm_mullo_epi16(l3, alpha1), 8);
    const __m128i q = _mm_srli_epi16(_mm_add_epi16(a, one), 1);
    const __m128i qd = M >= 2 ? _mm_set1_epi16(128) : _mm_sub_epi16(_mm_set1_epi16(128), q);
    const __m128i sv = _mm_srli_epi16(_mm_mullo_epi16(l, q), 7);
    const __m128i e = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, z), qd), 7);
    const __m128i v = M == 3 ? _mm_sub_epi16(e, sv) : _mm_add_epi16(e, sv);
    return _mm_packus_epi16(v, v);
}

template <int Mode, int M, bool Opaque>
void composeRowT(int32_t alpha, const int32_t* ltr, const int32_t* rtl, uint32_t* d, int64_t w) {
    const __m128i alpha1 = _mm_set1_epi16(int16_t(alpha + 1));
    const __m128i opaqueLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    int64_t j = 0;
    for (; j + 2 <= w; j += 2) {
        const __m128i dv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + j));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + j),
                         composeTwo<Mode, M, Opaque>(ltr, rtl, j, dv, alpha1, opaqueLane));
    }
    if (j < w) {
        // The last pixel beside a copy of itself.
        alignas(16) int32_t tl[8], tr[8];
        std::memcpy(tl, ltr + 4 * j, 16), std::memcpy(tl + 4, ltr + 4 * j, 16);
        std::memcpy(tr, rtl + 4 * j, 16), std::memcpy(tr + 4, rtl + 4 * j, 16);
        const __m128i dv = _mm_cvtsi32_si128(int32_t(d[j]));
        d[j] = uint32_t(_mm_cvtsi128_si32(composeTwo<Mode, M, Opaque>(tl, tr, 0, dv, alpha1, opaqueLane)));
    }
}

using ComposeFn = void (*)(int32_t, const int32_t*, const int32_t*, uint32_t*, int64_t);
template <int I>
constexpr ComposeFn composeFor() {
    return &composeRowT<1 + I % 3, (I / 3) % 4, (I / 12) != 0>;
}
template <int... I>
constexpr std::array<ComposeFn, sizeof...(I)> makeComposeFns(std::integer_sequence<int, I...>) {
    return {composeFor<I>()...};
}
// Index: (mode - 1) + 3 * blend + 12 * opaque.
constexpr auto kComposeFns = makeComposeFns(std::make_integer_sequence<int, 24>{});

inline void compose(int mode, int m, bool opaque, int32_t alpha, const int32_t* ltr, const int32_t* rtl, uint32_t* d,
                    int64_t w) {
    kComposeFns[size_t((mode - 1) + 3 * m + (opaque ? 12 : 0))](alpha, ltr, rtl, d, w);
}
