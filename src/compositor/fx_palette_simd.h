// The palette blend over the vector interface V, included by fx_palette_sse2.cpp and
// fx_palette_avx2.cpp inside a namespace of their own. With factors of -128 to 128 every
// product fits a signed 16-bit lane and shifts as the scalar >> 7 does; the tone add
// saturates in 16 bits, which the clamp to 0-255 cannot tell from the exact sum.

template <class V>
void paletteRowT(const PaletteBlend& b, uint32_t key, const uint32_t* c, uint8_t* d, int64_t n) {
    using R = typename V::R;
    const R fs = V::set4x16(int16_t(b.fs[0]), int16_t(b.fs[1]), int16_t(b.fs[2]), int16_t(b.fs[3]));
    const R fd = V::set4x16(int16_t(b.fd[0]), int16_t(b.fd[1]), int16_t(b.fd[2]), int16_t(b.fd[3]));
    const R add = V::set4x16(int16_t(b.add[0]), int16_t(b.add[1]), int16_t(b.add[2]), int16_t(b.add[3]));
    const R k = V::set32(key), z = V::zero();
    auto half = [&](R cs, R ds) {
        const R a = V::template srai16<7>(V::mullo16(cs, fs)), e = V::template srai16<7>(V::mullo16(ds, fd));
        return V::adds16(V::add16(a, e), add);
    };
    auto blend = [&](R cv, R dv) {
        const R out =
            V::packus16(half(V::unpacklo8(cv, z), V::unpacklo8(dv, z)), half(V::unpackhi8(cv, z), V::unpackhi8(dv, z)));
        const R m = V::cmpeq32(cv, k);
        return V::or_(V::and_(m, dv), V::andnot_(m, out));
    };
    int64_t i = 0;
    for (; i + V::N <= n; i += V::N) V::store(d + 4 * i, blend(V::load(c + i), V::load(d + 4 * i)));
    if (i < n) {
        alignas(32) uint32_t tc[V::N] = {}, td[V::N] = {};
        std::memcpy(tc, c + i, size_t(n - i) * 4);
        std::memcpy(td, d + 4 * i, size_t(n - i) * 4);
        V::store(td, blend(V::load(tc), V::load(td)));
        std::memcpy(d + 4 * i, td, size_t(n - i) * 4);
    }
}
