// The half-size rows over the vector interface V, included by fx_half_sse2.cpp inside a
// namespace of its own. A key pixel stands in for the destination pixel, so each lane is (the
// four block pixels, or d for each key pixel) summed, over 4: BLThalfPixel's
// (sum + (4 - n) * d) >> 2, and d itself when all four are keys.

template <class V, bool KEY>
void halfRowT(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    using R = typename V::R;
    const R opaque = V::set32(0xFF000000u), k = V::set32(key), z = V::zero();
    int64_t i = 0;
    for (; i + V::N <= n; i += V::N) {
        const R a0 = V::load(s0 + 8 * i), a1 = V::load(s0 + 8 * i + 4 * V::N);
        const R b0 = V::load(s1 + 8 * i), b1 = V::load(s1 + 8 * i + 4 * V::N);
        if constexpr (KEY) {
            // Blocks of keys alone leave the destination as it is: text is mostly such blocks.
            auto isKey = [&](R s) { return V::cmpeq32(V::or_(s, opaque), k); };
            if (V::allSet(V::and_(V::and_(isKey(a0), isKey(a1)), V::and_(isKey(b0), isKey(b1))))) continue;
        }
        R e0, o0, e1, o1;
        V::evenOdd(a0, a1, e0, o0);
        V::evenOdd(b0, b1, e1, o1);
        e0 = V::or_(e0, opaque), o0 = V::or_(o0, opaque), e1 = V::or_(e1, opaque), o1 = V::or_(o1, opaque);
        const R dv = V::load(d + 4 * i);
        if constexpr (KEY) {
            auto pick = [&](R s) {
                const R m = V::cmpeq32(s, k);
                return V::or_(V::and_(m, dv), V::andnot_(m, s));
            };
            e0 = pick(e0), o0 = pick(o0), e1 = pick(e1), o1 = pick(o1);
        }
        const R lo = V::add16(V::add16(V::unpacklo8(e0, z), V::unpacklo8(o0, z)),
                              V::add16(V::unpacklo8(e1, z), V::unpacklo8(o1, z)));
        const R hi = V::add16(V::add16(V::unpackhi8(e0, z), V::unpackhi8(o0, z)),
                              V::add16(V::unpackhi8(e1, z), V::unpackhi8(o1, z)));
        V::store(d + 4 * i, V::packus16(V::template srli16<2>(lo), V::template srli16<2>(hi)));
    }
    for (; i < n; ++i) {
        uint32_t block[4], dv;
        std::memcpy(&block[0], s0 + 8 * i, 4), std::memcpy(&block[1], s0 + 8 * i + 4, 4);
        std::memcpy(&block[2], s1 + 8 * i, 4), std::memcpy(&block[3], s1 + 8 * i + 4, 4);
        std::memcpy(&dv, d + 4 * i, 4);
        dv = BLThalfPixel(block, dv, key);
        std::memcpy(d + 4 * i, &dv, 4);
    }
}

// A key whose alpha byte is not 255 never equals a block pixel, whose alpha is forced.
template <class V>
void halfRowFor(const uint8_t* s0, const uint8_t* s1, uint8_t* d, int64_t n, uint32_t key) {
    if ((key >> 24) == 0xFF) halfRowT<V, true>(s0, s1, d, n, key);
    else halfRowT<V, false>(s0, s1, d, n, key);
}
