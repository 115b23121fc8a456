#pragma once
// The message key masks as the input frame reads them; the text room owns the table.
#include <cstdint>

// Masks 1..9 as MsgKeySet sets them (index 0 unused), the fixed action words of masks 3..6
// (0x10000 clears both skip filters, 0x20000 selects the first, 0x40000 the second, 0x100000
// clears mode bit 0x200000) and the key status word (0x4 enables masks 3..6, 0x8 mask 7,
// 0x40 mask 8, 0x80 mask 9). Read by every input frame.
struct MsgKeyMasks {
    uint32_t mask[10];
    uint32_t action[4];
    uint32_t status;
};

inline constexpr MsgKeyMasks kDefaultMsgKeyMasks = {{0, 0xA010, 0xA010, 0x400000, 0x8000, 0, 0, 0xA03F, 0x2000, 0xA03F},
                                                    {0x110000, 0x110000, 0x120000, 0x140000},
                                                    0xCF};
