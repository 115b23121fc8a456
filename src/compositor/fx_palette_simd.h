// The palette blend over the vector interface V, included by fx_palette_sse2.cpp and
// fx_palette_avx2.cpp inside a namespace of their own. With factors of -128 to 128 every
// product fits a signed 16-bit lane and shifts as the scalar >> 7 does; the tone add
// saturates in 16 bits, which the clamp to 0-255 cannot tell from the exact sum.

template <class V>
struct PaletteLanes {
    using R = typename V::R;
    R fs, fd, add, k, z;
    PaletteLanes(const PaletteBlend& b, uint32_t key)
        : fs(V::set4x16(int16_t(b.fs[0]), int16_t(b.fs[1]), int16_t(b.fs[2]), int16_t(b.fs[3]))),
          fd(V::set4x16(int16_t(b.fd[0]), int16_t(b.fd[1]), int16_t(b.fd[2]), int16_t(b.fd[3]))),
          add(V::set4x16(int16_t(b.add[0]), int16_t(b.add[1]), int16_t(b.add[2]), int16_t(b.add[3]))),
          k(V::set32(key)),
          z(V::zero()) {}
    R half(R cs, R ds) const {
        const R a = V::template srai16<7>(V::mullo16(cs, fs)), e = V::template srai16<7>(V::mullo16(ds, fd));
        return V::adds16(V::add16(a, e), add);
    }
    // Colours cv onto pixels dv; a colour equal to the key leaves its pixel.
    R blend(R cv, R dv) const {
        const R out =
            V::packus16(half(V::unpacklo8(cv, z), V::unpacklo8(dv, z)), half(V::unpackhi8(cv, z), V::unpackhi8(dv, z)));
        const R m = V::cmpeq32(cv, k);
        return V::or_(V::and_(m, dv), V::andnot_(m, out));
    }
    // The last n < V::N colours at c onto the pixels at d.
    void tail(const uint32_t* c, uint8_t* d, int64_t n) const {
        alignas(32) uint32_t tc[V::N] = {}, td[V::N] = {};
        std::memcpy(tc, c, size_t(n) * 4);
        std::memcpy(td, d, size_t(n) * 4);
        V::store(td, blend(V::load(tc), V::load(td)));
        std::memcpy(d, td, size_t(n) * 4);
    }
};

template <class V>
void paletteRowT(const PaletteBlend& b, uint32_t key, const uint32_t* c, uint8_t* d, int64_t n) {
    const PaletteLanes<V> l(b, key);
    int64_t i = 0;
    for (; i + V::N <= n; i += V::N) V::store(d + 4 * i, l.blend(V::load(c + i), V::load(d + 4 * i)));
    if (i < n) l.tail(c + i, d + 4 * i, n - i);
}

// n source pixels at s looked up and blended onto the pixels at d in one pass. The entries
// are worked out in lanes a register at a time and the colours read with one plain load
// each: a packed gather is slow on some processors. Only where every sum fits 32 bits
// (shift below 32, mask >> shift plus the bias's size at most INT32_MAX, top likewise).
template <class V>
struct PaletteEntries {
    using R = typename V::R;
    R m, bv, lo, hi;
    __m128i count;
    PaletteEntries(uint32_t mask, uint32_t shift, int32_t bias, int32_t top)
        : m(V::set32(mask)),
          bv(V::set32(uint32_t(bias))),
          lo(V::zero()),
          hi(V::set32(uint32_t(top))),
          count(_mm_cvtsi32_si128(int32_t(shift))) {}
    R of(const uint8_t* s) const { return V::clamp32(V::add32(V::srl32(V::and_(V::load(s), m), count), bv), lo, hi); }
};

// Gather reads the colours with one packed gather a register (V::lookup, AVX2 only), else one
// plain load each.
template <class V, bool Gather>
void paletteDrawT(const PaletteBlend& b, uint32_t key, const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift,
                  int32_t bias, int32_t top, const uint8_t* pal, uint8_t* d) {
    const PaletteLanes<V> l(b, key);
    const PaletteEntries<V> e(mask, shift, bias, top);
    alignas(32) int32_t at[V::N];
    int64_t i = 0;
    for (; i + V::N <= n; i += V::N) {
        if constexpr (Gather) {
            V::store(d + 4 * i, l.blend(V::lookup(pal, e.of(s + 4 * i)), V::load(d + 4 * i)));
        } else {
            V::store(at, e.of(s + 4 * i));
            V::store(d + 4 * i, l.blend(V::pick(pal, at), V::load(d + 4 * i)));
        }
    }
    if (i < n) {
        uint32_t c[V::N];
        for (int64_t k = 0; k < n - i; ++k) {
            uint32_t p;
            std::memcpy(&p, s + 4 * (i + k), 4);
            std::memcpy(&c[k], pal + 4 * size_t(BLTpaletteIndex(p, mask, shift, bias, top + 1)), 4);
        }
        l.tail(c, d + 4 * i, n - i);
    }
}

// n source pixels at s looked up in colours already blended (t, entries as paletteDrawT) and
// written to d as they are: for a draw whose destination weights are all zero and whose usable
// entries hold no key colour, where a pixel is its entry's colour alone.
template <class V, bool Gather>
void paletteMapT(const uint8_t* s, int64_t n, uint32_t mask, uint32_t shift, int32_t bias, int32_t top,
                 const uint32_t* t, uint8_t* d) {
    const PaletteEntries<V> e(mask, shift, bias, top);
    alignas(32) int32_t at[V::N];
    int64_t i = 0;
    for (; i + V::N <= n; i += V::N) {
        if constexpr (Gather) {
            V::store(d + 4 * i, V::lookup(reinterpret_cast<const uint8_t*>(t), e.of(s + 4 * i)));
        } else {
            // One store a pixel: putting the colours into a register first costs more shuffles.
            V::store(at, e.of(s + 4 * i));
#pragma GCC unroll 8
            for (int k = 0; k < V::N; ++k) std::memcpy(d + 4 * (i + k), &t[at[k]], 4);
        }
    }
    for (; i < n; ++i) {
        uint32_t p;
        std::memcpy(&p, s + 4 * i, 4);
        std::memcpy(d + 4 * i, &t[BLTpaletteIndex(p, mask, shift, bias, top + 1)], 4);
    }
}
