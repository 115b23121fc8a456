#pragma once
// The script engine's small shared records: compiled instructions, operands, the argument
// cursor and the answer word of a command.
#include <cstdint>

// One compiled instruction, 8 bytes. Operands have bit 15 of code set (the tag); commands
// have the command index there. In an ArgCursor the kind byte is the next argument index.
struct ScrToken {
    uint8_t kind;   // operands: 0 integer, 1 string; commands: 8
    uint8_t count;  // commands: arguments written after the name
    int16_t code;   // command index, or operand tag
    int32_t value;  // operand value; for a command its source position
};
static_assert(sizeof(ScrToken) == 8);

enum ScrTokenKind : uint8_t { kTokInt = 0, kTokString = 1, kTokCommand = 8 };

// Operand tags.
enum ScrTag : uint16_t {
    kTagInt = 0x8000,
    kTagFloat = 0x8001,
    kTagString = 0x8002,
    kTagGlobal = 0x8010,
    kTagGlobalFloat = 0x8011,
    kTagGlobalText = 0x8012,
    kTagRuntime = 0x8020,  // compile-time placeholder, never stored
    kTagLocal = 0x8110,
    kTagLocalFloat = 0x8111,
    kTagLocalText = 0x8112,
};

inline bool SCRisOperand(const ScrToken& t) { return (uint16_t(t.code) & 0x8000) != 0; }
inline uint16_t SCRtag(const ScrToken& t) { return uint16_t(t.code); }
inline ScrToken SCRmakeOperand(uint16_t tag, int32_t value, uint8_t kind = kTokInt) {
    return ScrToken{kind, 0, int16_t(tag), value};
}

// The copy of a command instruction that a handler reads its arguments through.
struct ArgCursor {
    int8_t next;   // next argument to fetch
    int8_t count;  // arguments, left operands included
    int16_t command;
    int32_t value;
};
static_assert(sizeof(ArgCursor) == 8);

// VmFlags: a command's answer.
enum : uint32_t {
    kVmYield = 0x01,
    kVmStopped = 0x40,
    kVmAbort = 0x80,
    kVmJump = 0x100,
    kVmRepeat = 0x200,
    kVmWait = 0x201,
};

using ScrHandler = void (*)(ArgCursor& c);
