// The mask rows over packed 16-bit lanes, written once over the vector interface V
// (vec_sse2.h, vec_avx2.h) and compiled for each instruction set. Included only by
// fx_mask_sse2.cpp and fx_mask_avx2.cpp, inside a namespace of their own.
//
// Per pixel, as BLTmaskValue: the mask's blue, green and red bytes times their weights, each
// product cut to 16 bits, summed with 16-bit saturation in that order, the bias added, and
// clamped to 0-255 (v). As BLTmaskPixel: the source toned, then w from v (and the source
// alpha unless it is ignored) and the alpha, and W(c, w) = (c * ((w + 1) >> 1)) >> 7. The band
// mask draws the pixels whose v it chooses with the weight of blt::pixelStep.

template <class V>
struct MaskConsts {
    typename V::R weights, bias, toneF, toneAdd, a1, one, c255, c256, key;
    typename V::R alpha, lo, hi, top;  // the band's limits, clamped to -1..256 (v is 0..255)
};

template <class V>
MaskConsts<V> makeMaskConsts(const blt::Blend& b, uint32_t key, const fx::MaskPass& p) {
    MaskConsts<V> c;
    c.weights = V::set4x16(int16_t(p.wb), int16_t(p.wg), int16_t(p.wr), 0);
    c.bias = V::set16(int16_t(p.bias));
    c.toneF = V::set4x16(int16_t(b.f[0]), int16_t(b.f[1]), int16_t(b.f[2]), int16_t(b.f[3]));
    c.toneAdd = V::set4x16(int16_t(b.add[0]), int16_t(b.add[1]), int16_t(b.add[2]), int16_t(b.add[3]));
    c.a1 = V::set16(int16_t(b.a + 1));
    c.one = V::set16(1);
    c.c255 = V::set16(255);
    c.c256 = V::set16(256);
    c.key = V::set32(key);
    c.alpha = V::set16(int16_t(b.a));
    const auto limit = [](int32_t v) { return V::set16(int16_t(std::clamp(v, -1, 256))); };
    c.lo = limit(p.lo), c.hi = limit(p.hi), c.top = limit(p.top);
    return c;
}

// Half a register of pixels, widened to one 16-bit lane per channel; for the band, chosen
// gets all ones in the lanes of the pixels it draws.
template <class V, bool BAND, bool CONST, int M, bool TONE>
inline typename V::R maskHalf(typename V::R s, typename V::R m, typename V::R d, const MaskConsts<V>& c,
                              typename V::R& chosen) {
    using R = typename V::R;
    const R z = V::zero();
    // v in every lane of its pixel.
    const R prod = V::mullo16(m, c.weights);
    R u = V::adds16(prod, V::template srli64<16>(prod));
    u = V::adds16(u, V::template srli64<32>(prod));
    u = V::adds16(u, c.bias);
    u = V::max16(V::min16(u, c.c255), z);
    const R v = V::bcastLane0(u);
    if constexpr (TONE) {
        s = V::adds16(V::template srli16<7>(V::mullo16(s, c.toneF)), c.toneAdd);
        s = V::max16(V::min16(s, c.c255), z);
    }
    R w;
    if constexpr (BAND) {
        const R ones = V::cmpeq16(z, z);
        const R inBand = V::andnot_(V::cmpgt16(c.lo, v), V::cmpgt16(c.hi, v));
        chosen = V::or_(inBand, V::andnot_(V::cmpgt16(c.top, v), ones));
        if constexpr (CONST && M == 0) return s;
        if constexpr (CONST) w = c.alpha;
        else if constexpr (M == 0) w = V::bcastLane3(s);
        else w = V::template srli16<8>(V::subsu16(V::mullo16(V::bcastLane3(s), c.a1), c.one));
    } else {
        // w = max(x * (a + 1) - 1, 0) >> 8, x being v or the source alpha's share of it.
        R x = v;
        if constexpr (!CONST) x = V::template srli16<8>(V::subsu16(V::mullo16(V::bcastLane3(s), v), c.one));
        w = V::template srli16<8>(V::subsu16(V::mullo16(x, c.a1), c.one));
    }
    const R ws = V::template srli16<7>(V::mullo16(s, V::template srli16<1>(V::add16(w, c.one))));
    if constexpr (M <= 1)
        return V::add16(ws, V::template srli16<7>(V::mullo16(d, V::template srli16<1>(V::sub16(c.c256, w)))));
    else if constexpr (M == 2) return V::add16(d, ws);
    else return V::sub16(d, ws);
}

template <class V, bool BAND, bool KEY, bool CONST, int M, bool TONE>
inline typename V::R maskPixels(typename V::R s, typename V::R m, typename V::R d, const MaskConsts<V>& c) {
    using R = typename V::R;
    const R z = V::zero();
    R chosenLo = z, chosenHi = z;
    const R lo =
        maskHalf<V, BAND, CONST, M, TONE>(V::unpacklo8(s, z), V::unpacklo8(m, z), V::unpacklo8(d, z), c, chosenLo);
    const R hi =
        maskHalf<V, BAND, CONST, M, TONE>(V::unpackhi8(s, z), V::unpackhi8(m, z), V::unpackhi8(d, z), c, chosenHi);
    R r = V::packus16(lo, hi);
    if constexpr (BAND) {
        const R chosen = V::packs16(chosenLo, chosenHi);
        r = V::or_(V::and_(chosen, r), V::andnot_(chosen, d));
    }
    if constexpr (KEY) {
        const R k = V::cmpeq32(s, c.key);
        r = V::or_(V::and_(k, d), V::andnot_(k, r));
    }
    return r;
}

template <class V, int IDX>
void maskPassT(const blt::Blend& b, uint32_t key, const fx::MaskPass& p) {
    constexpr bool KEY = IDX & 1, CONST = (IDX >> 1) & 1, TONE = (IDX >> 4) & 1, BAND = (IDX >> 5) & 1;
    constexpr int M = (IDX >> 2) & 3;
    using R = typename V::R;
    const MaskConsts<V> c = makeMaskConsts<V>(b, key, p);
    // The columns whose mask pixel exists are the same on every row.
    const int64_t x0 = std::max<int64_t>(0, -p.mx0), x1 = std::min<int64_t>(p.cols, p.mw - p.mx0);
    if (x0 >= x1) return;
    for (int64_t y = 0; y < p.rows; ++y) {
        const int64_t my = p.my0 + y;
        if (my < 0 || my >= p.mh) continue;
        const uint8_t* s = p.src + y * p.srcPitch;
        uint8_t* d = p.dst + y * p.dstPitch;
        const uint8_t* m = p.mask + my * p.maskPitch;
        int64_t x = x0;
        if (!p.sequential)
            for (; x + V::N <= x1; x += V::N)
                V::store(d + x * 4, maskPixels<V, BAND, KEY, CONST, M, TONE>(
                                        V::load(s + x * 4), V::load(m + (p.mx0 + x) * 4), V::load(d + x * 4), c));
        // The rest of the row; every pixel on its own when the destination is also read.
        for (int64_t n = 0; x < x1; x += n) {
            n = p.sequential ? 1 : x1 - x;
            const size_t r = size_t(n) * 4;
            alignas(32) uint8_t ts[V::N * 4] = {}, tm[V::N * 4] = {}, td[V::N * 4] = {};
            std::memcpy(ts, s + x * 4, r);
            std::memcpy(tm, m + (p.mx0 + x) * 4, r);
            std::memcpy(td, d + x * 4, r);
            const R out = maskPixels<V, BAND, KEY, CONST, M, TONE>(V::load(ts), V::load(tm), V::load(td), c);
            V::store(td, out);
            std::memcpy(d + x * 4, td, r);
        }
    }
}

template <class V, class Seq>
struct MaskLoops;
template <class V, size_t... I>
struct MaskLoops<V, std::index_sequence<I...>> {
    static constexpr void (*pass[64])(const blt::Blend&, uint32_t, const fx::MaskPass&) = {&maskPassT<V, int(I)>...};
};
