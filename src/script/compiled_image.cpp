/*
 * Turns a script image into the bytes of a GSX1 file and back, and hashes images for comparison.
 * Building lays the four sections end to end behind the header and turns instruction indices into
 * byte offsets; parsing checks the header, then each section's bounds, then the entries, and turns
 * the offsets back. Both directions must agree on the entry layouts and on the signature the
 * caller passes. The two hashes work on the image in memory, not on the file form.
 */
#include "script/compiled_image.h"

#include <cstring>

#include "common/fnv.h"
#include "common/le.h"
#include "script/command_table.h"

using gsx::readLE32;
using gsx::readLE32s;
using gsx::writeLE32;

std::vector<uint8_t> SCRbuildImage(const ScrImage& img, uint32_t signature) {
    // Rounds up to a multiple of 8, so 13 bytes take 16 and none take 0.
    const uint32_t dataSize = uint32_t((img.data.size() + 7) / 8 * 8);
    const uint32_t labelSize = uint32_t(img.labels.size() * 16);
    const uint32_t ctrlSize = uint32_t(img.ctrl.size() * 8);
    const uint32_t codeSize = uint32_t(img.tokens.size() * 8);
    // The zero fill matters: the padding after the data and the first and third words of each
    // label are not written below.
    std::vector<uint8_t> f(kGsxHeaderSize + size_t(dataSize) + labelSize + ctrlSize + codeSize, 0);
    uint8_t* p = f.data();
    std::memcpy(p, "GSX1", 4);
    writeLE32(p + 4, signature);
    // Each section starts where the one before ends. With 16 bytes of data and two labels, the
    // data is at 40, the labels at 56 and the control table at 88.
    uint32_t off = kGsxHeaderSize;
    const uint32_t sizes[4] = {dataSize, labelSize, ctrlSize, codeSize};
    for (int i = 0; i < 4; ++i) {
        writeLE32(p + 8 + 8 * i, off);
        writeLE32(p + 12 + 8 * i, sizes[i]);
        off += sizes[i];
    }
    uint8_t* q = p + kGsxHeaderSize;
    if (!img.data.empty()) std::memcpy(q, img.data.data(), img.data.size());
    q += dataSize;
    // Instructions are 8 bytes each, so index 3 is stored as 24; a negative index is stored as all
    // ones, which reads back as -1.
    auto byteTarget = [](int32_t ip) { return ip < 0 ? uint32_t(0xFFFFFFFF) : uint32_t(ip) * 8u; };
    for (const ScrLabel& l : img.labels) {
        writeLE32(q + 4, uint32_t(l.nameOffset));
        writeLE32(q + 12, byteTarget(l.target));
        q += 16;
    }
    for (const CtrlEntry& c : img.ctrl) {
        gsx::writeLE16(q, uint16_t(c.depth));
        gsx::writeLE16(q + 2, c.kind);
        writeLE32(q + 4, byteTarget(c.target));
        q += 8;
    }
    for (const ScrToken& t : img.tokens) {
        q[0] = t.kind;
        q[1] = t.count;
        gsx::writeLE16(q + 2, uint16_t(t.code));
        writeLE32(q + 4, uint32_t(t.value));
        q += 8;
    }
    return f;
}

bool SCRlooksCompiled(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "GSX1", 4) == 0;
}

ScrImageStatus SCRparseImage(std::span<const uint8_t> file, uint32_t signature, ScrImage& out, std::string& why) {
    // Clears what an earlier parse left. The sections are then filled while they are checked, so a
    // failure further down leaves out partly filled.
    out = ScrImage{};
    if (!SCRlooksCompiled(file)) {
        why = "not a compiled script";
        return ScrImageStatus::NotCompiled;
    }
    if (file.size() < kGsxHeaderSize) {
        why = "shorter than its header";
        return ScrImageStatus::Corrupt;
    }
    const uint8_t* p = file.data();
    if (readLE32(p + 4) != signature) {
        why = "compiled against another command table";
        return ScrImageStatus::WrongSignature;
    }
    uint32_t off[4], size[4];
    static const char* const names[4] = {"data area", "label table", "control table", "instructions"};
    static const uint32_t units[4] = {1, 16, 8, 8};
    for (int i = 0; i < 4; ++i) {
        off[i] = readLE32(p + 8 + 8 * i);
        size[i] = readLE32(p + 12 + 8 * i);
        // The sum is taken in 64 bits because in 32 it could wrap: offset 0xFFFFFFF8 plus size 16
        // would come out as 8 and pass. An empty section may have an offset inside the header,
        // since nothing is read from it.
        if (uint64_t(off[i]) + size[i] > file.size() || (size[i] && off[i] < kGsxHeaderSize)) {
            why = std::string(names[i]) + " outside the file";
            return ScrImageStatus::Corrupt;
        }
        if (size[i] % units[i]) {
            why = std::string(names[i]) + " size not a whole number of entries";
            return ScrImageStatus::Corrupt;
        }
    }
    const uint32_t dataSize = size[0];
    // Needed before the instructions themselves are read, because label and control targets are
    // checked against it.
    const uint32_t codeCount = size[3] / 8;
    // The upper bound is exclusive, so with an empty data area only -1 passes.
    auto dataOk = [&](int32_t v) { return v == -1 || (v >= 0 && uint32_t(v) < dataSize); };
    // A target may name the end of the instructions (a label on the last line).
    auto target = [&](int32_t v, int32_t& ip) {
        if (v == -1) {
            ip = -1;
            return true;
        }
        // With 3 instructions, 24 passes as index 3, the end; 20 fails as it falls inside an
        // instruction, and 32 as it lies past the end.
        if (v < 0 || v % 8 || uint32_t(v) / 8 > codeCount) return false;
        ip = v / 8;
        return true;
    };
    // The padding is kept as data. An image built from 13 bytes comes back with 16 and hashes
    // differently, unless its data was already padded, as the compiler does at the end of its run.
    out.data.assign(reinterpret_cast<const char*>(p + off[0]), reinterpret_cast<const char*>(p + off[0] + dataSize));
    const uint8_t* q = p + off[1];
    for (uint32_t i = 0; i < size[1] / 16; ++i, q += 16) {
        ScrLabel l{readLE32s(q + 4), -1};
        if (!dataOk(l.nameOffset) || !target(readLE32s(q + 12), l.target)) {
            why = "label " + std::to_string(i) + " outside its area";
            return ScrImageStatus::Corrupt;
        }
        out.labels.push_back(l);
    }
    q = p + off[2];
    for (uint32_t i = 0; i < size[2] / 8; ++i, q += 8) {
        CtrlEntry c{int16_t(gsx::readLE16(q)), gsx::readLE16(q + 2), -1};
        if (!target(readLE32s(q + 4), c.target)) {
            why = "control entry " + std::to_string(i) + " outside the instructions";
            return ScrImageStatus::Corrupt;
        }
        out.ctrl.push_back(c);
    }
    q = p + off[3];
    out.tokens.resize(codeCount);
    for (uint32_t i = 0; i < codeCount; ++i, q += 8) {
        ScrToken t{q[0], q[1], int16_t(gsx::readLE16(q + 2)), readLE32s(q + 4)};
        if (SCRisOperand(t)) {
            // Only operands that refer to text hold an offset; the value of any other operand is
            // taken as it is.
            if (((t.kind & 1) || SCRtag(t) == kTagString) && !dataOk(t.value)) {
                why = "string operand " + std::to_string(i) + " outside the data area";
                return ScrImageStatus::Corrupt;
            }
        } else if (t.code >= kScrCommandCount) {
            why = "instruction " + std::to_string(i) + " names no command";
            return ScrImageStatus::Corrupt;
        }
        out.tokens[i] = t;
    }
    return ScrImageStatus::Ok;
}

uint32_t SCRimageFingerprint(const ScrImage& img) {
    // FNV-1a over the sections, each led by its size.
    uint32_t h = gsx::kFnv32Basis;
    auto mix = [&h](const void* p, size_t n) { h = gsx::fnv1a32(h, p, n); };
    // The leading size keeps section borders in the hash, so the same bytes divided differently
    // between sections give another result. Entries are hashed as raw memory: a field that brought
    // padding bytes into one of these structs would make equal images hash differently.
    auto section = [&](const auto& v) {
        const uint64_t n = v.size();
        mix(&n, sizeof n);
        for (const auto& e : v) mix(&e, sizeof e);
    };
    section(img.data);
    section(img.labels);
    section(img.ctrl);
    section(img.tokens);
    return h;
}

gsx::Fnv128 SCRimageId(const ScrImage& img) {
    gsx::Fnv128 h = gsx::kFnv128Basis;
    auto mix = [&h](const void* p, size_t n) { h = gsx::fnv1a128(h, p, n); };
    auto section = [&](const auto& v) {
        const uint64_t n = v.size();
        mix(&n, sizeof n);
        // Hashes the whole array in one go, which feeds the same bytes in the same order as entry
        // by entry. An empty section still counts through its size of 0.
        if (!v.empty()) mix(v.data(), v.size() * sizeof v[0]);
    };
    section(img.data);
    section(img.labels);
    section(img.ctrl);
    section(img.tokens);
    return h;
}
