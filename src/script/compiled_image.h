#pragma once
// The compiled script file "GSX1": a 40-byte header, then the data area, the labels, the
// control table and the instructions. All numbers are 32-bit little-endian; positions are
// offsets (strings into the data area, targets into the instructions, -1 none).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/fnv.h"
#include "script/script_types.h"

inline constexpr uint32_t kGsxHeaderSize = 40;

struct ScrLabel {
    int32_t nameOffset;  // into the data area, -1 none
    int32_t target;      // instruction index, -1 none
};

// Control-table kinds.
enum : uint16_t { kCtrlIf2 = 1, kCtrlElse = 2, kCtrlEndIf = 4, kCtrlSwitch = 16, kCtrlCase = 32, kCtrlEndSwitch = 64 };

struct CtrlEntry {
    int16_t depth;
    uint16_t kind;
    int32_t target;  // instruction index, -1 none
};

// A compiled script in memory. String operand values stay data-area offsets and command
// values source offsets; targets are instruction indices.
struct ScrImage {
    std::vector<char> data;
    std::vector<ScrLabel> labels;
    std::vector<CtrlEntry> ctrl;
    std::vector<ScrToken> tokens;
};

// The file form of an image (data area padded to a multiple of 8).
std::vector<uint8_t> SCRbuildImage(const ScrImage& img, uint32_t signature);

// A hash of everything an image holds (data, labels, control table, instructions).
uint32_t SCRimageFingerprint(const ScrImage& img);
// The same in 128 bits: what a save tells an unchanged module by.
gsx::Fnv128 SCRimageId(const ScrImage& img);

// Whether a file's bytes are a compiled script rather than source text.
bool SCRlooksCompiled(std::span<const uint8_t> bytes);

enum class ScrImageStatus { Ok, NotCompiled, WrongSignature, Corrupt };
// Reads and checks a file: header and section bounds, command indices, string offsets and
// targets. Anything but Ok leaves out unusable; why says what was wrong.
ScrImageStatus SCRparseImage(std::span<const uint8_t> file, uint32_t signature, ScrImage& out, std::string& why);
