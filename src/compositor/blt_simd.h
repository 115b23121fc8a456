// The blend loops over packed 16-bit lanes, written once over the vector interface V
// (vec_sse2.h, vec_avx2.h) and compiled for each instruction set (SSE2 always, AVX2 when the
// processor has it). Included only by blt_sse2.cpp and blt_avx2.cpp, inside a namespace of
// their own.
//
// The arithmetic is that of blt::pixelStep: tone (c * f) >> 7 plus the signed tone add,
// clamped; the weight w and q = (w + 1) >> 1, so W(c, w) = (c * q) >> 7 and
// W(d, 255 - w) = (d * (128 - q)) >> 7; sums saturate and pack to 0-255.

template <class V>
struct Consts {
    typename V::R toneF, toneAdd, q, qd, a1, one, c128, c255, key, alphaMask;
    typename V::R q2, qd2, c256, one32, even32;  // the doubled weights of the high-byte form
    typename V::R oddBytes, even16;              // 0xFF00 and 0xFFFE in every 16-bit lane
};

template <class V>
Consts<V> makeConsts(const blt::Blend& b, uint32_t key) {
    Consts<V> c;
    c.toneF = V::set4x16(int16_t(b.f[0]), int16_t(b.f[1]), int16_t(b.f[2]), int16_t(b.f[3]));
    c.toneAdd = V::set4x16(int16_t(b.add[0]), int16_t(b.add[1]), int16_t(b.add[2]), int16_t(b.add[3]));
    const int16_t q = int16_t((b.a + 1) >> 1);
    c.q = V::set16(q);
    c.qd = V::set16(int16_t(128 - q));
    c.a1 = V::set16(int16_t(b.a + 1));
    c.one = V::set16(1);
    c.c128 = V::set16(128);
    c.c255 = V::set16(255);
    c.key = V::set32(key);
    c.alphaMask = V::set32(0xFF000000u);
    c.q2 = V::set16(int16_t(2 * q));
    c.qd2 = V::set16(int16_t(256 - 2 * q));
    c.c256 = V::set16(256);
    c.one32 = V::set32(1);
    c.even32 = V::set32(0xFFFFFFFEu);
    c.oddBytes = V::set16(int16_t(0xFF00));
    c.even16 = V::set16(int16_t(0xFFFE));
    return c;
}

// Without tone the weights come straight from the packed source: one alpha per pixel,
// widened to the pixel's four lanes once. Channels sit in the high byte of each lane, so
// that the weighting is one unsigned high multiply by 2q: (c << 8) * 2q >> 16 = (c * q) >> 7.
//
// With the two weighted terms summed (modes 0 and 1) no sum passes 255, so the channels need
// no unpacking: the even bytes (blue, red) shifted up and the odd ones (green, alpha) masked
// are each already in the high byte of a lane, and the two results meet again by a shift and
// an or. No shuffle at all, where the unpacking form takes seven a register.
template <class V, bool KEY, bool CW, int M>
inline typename V::R blendHigh(typename V::R s, typename V::R d, const Consts<V>& c) {
    using R = typename V::R;
    if constexpr (M <= 1) {
        R x, xd;  // 2q and 256 - 2q in both lanes of each pixel
        if constexpr (CW) {
            x = c.q2;
            xd = c.qd2;
        } else {
            R w = V::alphaBoth(s);
            if constexpr (M != 0) w = V::template srli16<8>(V::subsu16(V::mullo16(w, c.a1), c.one));
            x = V::and_(V::add16(w, c.one), c.even16);  // (w + 1) & ~1 = 2q
            xd = V::sub16(c.c256, x);
        }
        const R even = V::add16(V::mulhiu16(V::template slli16<8>(s), x), V::mulhiu16(V::template slli16<8>(d), xd));
        const R odd = V::add16(V::mulhiu16(V::and_(s, c.oddBytes), x), V::mulhiu16(V::and_(d, c.oddBytes), xd));
        R r = V::or_(even, V::template slli16<8>(odd));
        if constexpr (KEY) {
            const R m = V::cmpeq32(s, c.key);
            r = V::or_(V::and_(m, d), V::andnot_(m, r));
        }
        return r;
    }
    const R z = V::zero();
    R q2lo, q2hi, qd2lo, qd2hi;
    if constexpr (CW) {
        q2lo = q2hi = c.q2;
        qd2lo = qd2hi = c.qd2;
    } else {
        R w = V::template srli32<24>(s);
        if constexpr (M != 0) w = V::template srli16<8>(V::subsu16(V::mullo16(w, c.a1), c.one32));
        const R q2 = V::and_(V::add32(w, c.one32), c.even32);  // (w + 1) & ~1 = 2q
        const R x = V::or_(q2, V::template slli32<16>(q2));
        q2lo = V::unpacklo32(x, x);
        q2hi = V::unpackhi32(x, x);
        qd2lo = V::sub16(c.c256, q2lo);
        qd2hi = V::sub16(c.c256, q2hi);
    }
    const R wlo = V::mulhiu16(V::unpacklo8(z, s), q2lo);
    const R whi = V::mulhiu16(V::unpackhi8(z, s), q2hi);
    R olo, ohi;
    if constexpr (M <= 1) {
        olo = V::add16(wlo, V::mulhiu16(V::unpacklo8(z, d), qd2lo));
        ohi = V::add16(whi, V::mulhiu16(V::unpackhi8(z, d), qd2hi));
    } else if constexpr (M == 2) {
        olo = V::add16(V::unpacklo8(d, z), wlo);
        ohi = V::add16(V::unpackhi8(d, z), whi);
    } else {
        olo = V::sub16(V::unpacklo8(d, z), wlo);
        ohi = V::sub16(V::unpackhi8(d, z), whi);
    }
    R r = V::packus16(olo, ohi);
    if constexpr (KEY) {
        const R m = V::cmpeq32(s, c.key);
        r = V::or_(V::and_(m, d), V::andnot_(m, r));
    }
    return r;
}

// One register of V::N pixels.
template <class V, bool KEY, bool CW, int M, bool TONE>
inline typename V::R blendPixels(typename V::R s, typename V::R d, const Consts<V>& c) {
    using R = typename V::R;
    if constexpr (!TONE && !(CW && M == 0)) return blendHigh<V, KEY, CW, M>(s, d, c);
    if constexpr (!TONE && CW && M == 0) {
        // A copy: only the key can keep a destination pixel.
        if constexpr (!KEY) return s;
        const R m = V::cmpeq32(s, c.key);
        return V::or_(V::and_(m, d), V::andnot_(m, s));
    }
    const R z = V::zero();
    R slo = V::unpacklo8(s, z), shi = V::unpackhi8(s, z);
    if constexpr (TONE) {
        slo = V::adds16(V::template srli16<7>(V::mullo16(slo, c.toneF)), c.toneAdd);
        shi = V::adds16(V::template srli16<7>(V::mullo16(shi, c.toneF)), c.toneAdd);
        slo = V::max16(V::min16(slo, c.c255), z);
        shi = V::max16(V::min16(shi, c.c255), z);
    }
    R r;
    if constexpr (CW && M == 0) {
        r = V::packus16(slo, shi);
    } else {
        R qlo, qhi, qdlo, qdhi;
        if constexpr (CW) {
            qlo = qhi = c.q;
            qdlo = qdhi = c.qd;
        } else {
            R wlo = V::bcastLane3(slo), whi = V::bcastLane3(shi);
            if constexpr (M != 0) {
                wlo = V::template srli16<8>(V::subsu16(V::mullo16(wlo, c.a1), c.one));
                whi = V::template srli16<8>(V::subsu16(V::mullo16(whi, c.a1), c.one));
            }
            qlo = V::template srli16<1>(V::add16(wlo, c.one));
            qhi = V::template srli16<1>(V::add16(whi, c.one));
            qdlo = V::sub16(c.c128, qlo);
            qdhi = V::sub16(c.c128, qhi);
        }
        const R ws_lo = V::template srli16<7>(V::mullo16(slo, qlo));
        const R ws_hi = V::template srli16<7>(V::mullo16(shi, qhi));
        const R dlo = V::unpacklo8(d, z), dhi = V::unpackhi8(d, z);
        R olo, ohi;
        if constexpr (M <= 1) {
            olo = V::add16(ws_lo, V::template srli16<7>(V::mullo16(dlo, qdlo)));
            ohi = V::add16(ws_hi, V::template srli16<7>(V::mullo16(dhi, qdhi)));
        } else if constexpr (M == 2) {
            olo = V::add16(dlo, ws_lo);
            ohi = V::add16(dhi, ws_hi);
        } else {
            olo = V::sub16(dlo, ws_lo);
            ohi = V::sub16(dhi, ws_hi);
        }
        r = V::packus16(olo, ohi);
    }
    if constexpr (KEY) {
        const R m = V::cmpeq32(s, c.key);
        r = V::or_(V::and_(m, d), V::andnot_(m, r));
    }
    return r;
}

// Whole runs of pixels whose result is known without arithmetic: with per-pixel alpha and
// no tone, alpha 0 leaves the destination, and (mode 0) alpha 255 copies the source.
template <class V, bool KEY, bool CW, int M, bool TONE>
inline int shortcut(typename V::R s, const Consts<V>& c) {
    if constexpr (CW || TONE) {
        return 0;
    } else {
        const auto a = V::and_(s, c.alphaMask);
        if (V::allSet(V::cmpeq32(a, V::zero()))) return 1;  // destination unchanged
        if constexpr (M == 0 && !KEY)
            if (V::allSet(V::cmpeq32(a, c.alphaMask))) return 2;  // the source as it is
        return 0;
    }
}

// Contiguous source pixels.
struct ContigSource {
    const uint8_t* p;
    const uint8_t* at(int32_t i) const { return p + size_t(i) * 4; }
    template <class V>
    typename V::R load(int32_t i) const {
        return V::load(at(i));
    }
    void copy(uint32_t* out, int32_t i, int32_t n) const { std::memcpy(out, at(i), size_t(n) * 4); }
};

// Source pixels at byte offsets from a row start (the scaled kernel's sampling).
struct GatherSource {
    const uint8_t* row;
    const int32_t* off;
    template <class V>
    typename V::R load(int32_t i) const {
        return V::gather(row, off + i);
    }
    void copy(uint32_t* out, int32_t i, int32_t n) const {
        for (int k = 0; k < n; ++k) std::memcpy(&out[k], row + off[i + k], 4);
    }
};

// One row. With SC the shortcut tests run; the result is how many registers they settled.
template <class V, bool KEY, bool CW, int M, bool TONE, bool SC, class Src>
inline int32_t blendRow(const Src& source, uint8_t* d, int32_t n, const Consts<V>& constants) {
    using R = typename V::R;
    // Local copies: stores through the pixel pointers could alias the caller's, which would
    // make the compiler reload every constant (and the source's row) after each store.
    const Consts<V> c = constants;
    const Src src = source;
    int32_t i = 0, hits = 0;
    for (; i + V::N <= n; i += V::N) {
        const R s = src.template load<V>(i);
        uint8_t* dp = d + size_t(i) * 4;
        if constexpr (SC) {
            const int sc = shortcut<V, KEY, CW, M, TONE>(s, c);
            if (sc == 1) {
                ++hits;
                continue;
            }
            if (sc == 2) {
                ++hits;
                V::store(dp, s);
                continue;
            }
        }
        V::store(dp, blendPixels<V, KEY, CW, M, TONE>(s, V::load(dp), c));
    }
    if (i >= n) return hits;
    const int32_t r = n - i;
    if constexpr (requires { V::loadFirst(d, r); } && std::is_same_v<Src, ContigSource>) {
        // Masked loads and stores: the pixels past the row are neither read nor written.
        uint8_t* dp = d + size_t(i) * 4;
        const R t = blendPixels<V, KEY, CW, M, TONE>(V::loadFirst(src.at(i), r), V::loadFirst(dp, r), c);
        V::storeFirst(dp, t, r);
    } else {
        alignas(64) uint32_t ts[V::N] = {}, td[V::N] = {};
        src.copy(ts, i, r);
        std::memcpy(td, d + size_t(i) * 4, size_t(r) * 4);
        V::store(td, blendPixels<V, KEY, CW, M, TONE>(V::load(ts), V::load(td), c));
        std::memcpy(d + size_t(i) * 4, td, size_t(r) * 4);
    }
    return hits;
}

// Rows one after another. The shortcut tests cost time on pictures where they never hit
// (noise, photographs): after a row without a hit, the next rows skip them for a while.
// The result is the same bits either way.
template <class V, bool KEY, bool CW, int M, bool TONE, class RowSource>
inline void blendRows(const RowSource& rowSrc, uint8_t* d, int64_t dp, int32_t w, int32_t h, const Consts<V>& c) {
    constexpr bool kCanShortcut = !CW && !TONE;
    int32_t skip = 0;
    for (int32_t y = 0; y < h; ++y) {
        const auto src = rowSrc(y);
        if (!kCanShortcut || skip > 0) {
            blendRow<V, KEY, CW, M, TONE, false>(src, d + y * dp, w, c);
            --skip;
        } else if (blendRow<V, KEY, CW, M, TONE, true>(src, d + y * dp, w, c) == 0) {
            skip = 7;
        }
    }
}

template <class V, int IDX>
void drawRowsT(const Consts<V>& c, const uint8_t* s, int64_t sp, uint8_t* d, int64_t dp, int32_t w, int32_t h) {
    constexpr bool KEY = IDX & 1, CW = (IDX >> 1) & 1, TONE = (IDX >> 4) & 1;
    constexpr int M = (IDX >> 2) & 3;
    if constexpr (!KEY && CW && M == 0 && !TONE) {
        for (int32_t y = 0; y < h; ++y) std::memmove(d + y * dp, s + y * sp, size_t(w) * 4);
    } else {
        blendRows<V, KEY, CW, M, TONE>([&](int32_t y) { return ContigSource{s + y * sp}; }, d, dp, w, h, c);
    }
}

template <class V, int IDX>
void scaledRowsT(const Consts<V>& c, const uint8_t* s, const int64_t* rowOff, const int32_t* colOff, uint8_t* d,
                 int64_t dp, int32_t w, int32_t h) {
    constexpr bool KEY = IDX & 1, CW = (IDX >> 1) & 1, TONE = (IDX >> 4) & 1;
    constexpr int M = (IDX >> 2) & 3;
    blendRows<V, KEY, CW, M, TONE>([&](int32_t y) { return GatherSource{s + rowOff[y], colOff}; }, d, dp, w, h, c);
}

template <class V>
using DrawRowsFn = void (*)(const Consts<V>&, const uint8_t*, int64_t, uint8_t*, int64_t, int32_t, int32_t);
template <class V>
using ScaledRowsFn = void (*)(const Consts<V>&, const uint8_t*, const int64_t*, const int32_t*, uint8_t*, int64_t,
                              int32_t, int32_t);

// One loop per combination of key, source-alpha switch, alpha mode and tone.
template <class V, class Seq>
struct Loops;
template <class V, size_t... I>
struct Loops<V, std::index_sequence<I...>> {
    static constexpr DrawRowsFn<V> draw[32] = {&drawRowsT<V, int(I)>...};
    static constexpr ScaledRowsFn<V> scaled[32] = {&scaledRowsT<V, int(I)>...};
};

inline int comboIndex(const blt::Blend& b, uint32_t key) {
    return (key != 0xFFFFFF ? 1 : 0) | (b.constWeight ? 2 : 0) | (b.m << 2) | (b.tone ? 16 : 0);
}

// One instruction set's two entry points: the loop for the blend's combination.
template <class V>
struct Entry {
    using L = Loops<V, std::make_index_sequence<32>>;
    static void draw(const blt::Blend& b, uint32_t key, const uint8_t* s, int64_t sp, uint8_t* d, int64_t dp, int32_t w,
                     int32_t h) {
        L::draw[size_t(comboIndex(b, key))](makeConsts<V>(b, key), s, sp, d, dp, w, h);
    }
    static void scaled(const blt::Blend& b, uint32_t key, const uint8_t* s, const int64_t* rowOff,
                       const int32_t* colOff, uint8_t* d, int64_t dp, int32_t w, int32_t h) {
        L::scaled[size_t(comboIndex(b, key))](makeConsts<V>(b, key), s, rowOff, colOff, d, dp, w, h);
    }
};
