#pragma once
// The text room's part of the page snapshot, one block in the snapshot's order: the 32 text
// windows, the message-hide list with its count, requests and hidden state, the cursor-hide
// word, the face conversion table and the Menu set's tables. Little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "text/menu_chars.h"
#include "text/text_window.h"

inline constexpr size_t kTxtSnapWindows = 0;
inline constexpr size_t kTxtSnapHideList = kTxtSnapWindows + kTextWindows * sizeof(TextWindow);
inline constexpr size_t kTxtSnapHideCount = kTxtSnapHideList + 32 * 8;
inline constexpr size_t kTxtSnapHideRequest = kTxtSnapHideCount + 4;
inline constexpr size_t kTxtSnapShowRequest = kTxtSnapHideRequest + 4;
inline constexpr size_t kTxtSnapHidden = kTxtSnapShowRequest + 4;
inline constexpr size_t kTxtSnapCursorHide = kTxtSnapHidden + 4;
inline constexpr size_t kTxtSnapFaceConv = kTxtSnapCursorHide + 4;
inline constexpr size_t kTxtSnapMenus = kTxtSnapFaceConv + 48;
inline constexpr size_t kTxtSnapSize = kTxtSnapMenus + sizeof(CharMenuTables);
static_assert(kTxtSnapHideList == 19072 && kTxtSnapFaceConv == 19348 && kTxtSnapSize == 19928);

// Two entries of six words: 0 while the message replay re-runs a page, 1 otherwise.
using FaceConvTable = std::array<std::array<int32_t, 6>, 2>;

void TXTwriteSnapBlock(std::span<uint8_t, kTxtSnapSize> out);
// Why a stored block cannot be taken back (a count outside its table), or nullptr.
const char* TXTcheckSnapBlock(std::span<const uint8_t, kTxtSnapSize> in);
// Takes a checked block back.
void TXTreadSnapBlock(std::span<const uint8_t, kTxtSnapSize> in);
