/*
 * Stores and restores the text state as one fixed-size block, each part at its kTxtSnap offset.
 * The writer and the reader mirror each other, so a part added to one needs the same in the other
 * and an offset of its own. A stored block must pass TXTcheckSnapBlock before TXTreadSnapBlock,
 * which copies the counts without testing them.
 */
#include "text/text_snapshot.h"

#include "common/le.h"
#include "common/le_record.h"
#include "text/msg_state.h"
#include "text/text_services.h"
#include "text/text_state.h"

void TXTwriteSnapBlock(std::span<uint8_t, kTxtSnapSize> out) {
    uint8_t* p = out.data();
    for (size_t i = 0; i < gText.windows.size(); ++i)
        gsx::storeRecordLE(p + kTxtSnapWindows + i * sizeof(TextWindow), gText.windows[i]);
    for (size_t i = 0; i < gText.msgHideList.size(); ++i)
        gsx::storeRecordLE(p + kTxtSnapHideList + i * 8, gText.msgHideList[i]);
    gsx::writeLE32(p + kTxtSnapHideCount, uint32_t(gText.msgHideCount));
    gsx::writeLE32(p + kTxtSnapHideRequest, uint32_t(gText.msgHideRequest));
    gsx::writeLE32(p + kTxtSnapShowRequest, uint32_t(gText.msgShowRequest));
    gsx::writeLE32(p + kTxtSnapHidden, uint32_t(gMsgHidden));
    gsx::writeLE32(p + kTxtSnapCursorHide, gCursorHide);
    // Row 1, word 2 lands at byte (6 + 2) * 4 = 32 of the table's 48.
    for (size_t e = 0; e < 2; ++e)
        for (size_t w = 0; w < 6; ++w)
            gsx::writeLE32(p + kTxtSnapFaceConv + (e * 6 + w) * 4, uint32_t(gText.faceConv[e][w]));
    gsx::storeRecordLE(p + kTxtSnapMenus, gText.menus.menuSet.tables);
}

const char* TXTcheckSnapBlock(std::span<const uint8_t, kTxtSnapSize> in) {
    const uint8_t* p = in.data();
    // Read as signed, so a stored 0xFFFFFFFF becomes -1 and is refused.
    const int32_t hides = gsx::readLE32s(p + kTxtSnapHideCount);
    if (hides < 0 || hides > kMsgHideEntries) return "message-hide count outside its list";
    // Loaded into a local copy: a refused block leaves the live tables as they were.
    CharMenuTables t;
    gsx::loadRecordLE(t, p + kTxtSnapMenus);
    if (t.count < 0 || t.count > kMenuPartners) return "menu companion count outside its table";
    return nullptr;
}

void TXTreadSnapBlock(std::span<const uint8_t, kTxtSnapSize> in) {
    const uint8_t* p = in.data();
    for (size_t i = 0; i < gText.windows.size(); ++i)
        gsx::loadRecordLE(gText.windows[i], p + kTxtSnapWindows + i * sizeof(TextWindow));
    for (size_t i = 0; i < gText.msgHideList.size(); ++i)
        gsx::loadRecordLE(gText.msgHideList[i], p + kTxtSnapHideList + i * 8);
    // Taken as stored.
    gText.msgHideCount = gsx::readLE32s(p + kTxtSnapHideCount);
    gText.msgHideRequest = gsx::readLE32s(p + kTxtSnapHideRequest);
    gText.msgShowRequest = gsx::readLE32s(p + kTxtSnapShowRequest);
    gMsgHidden = gsx::readLE32s(p + kTxtSnapHidden);
    gCursorHide = gsx::readLE32(p + kTxtSnapCursorHide);
    for (size_t e = 0; e < 2; ++e)
        for (size_t w = 0; w < 6; ++w) gText.faceConv[e][w] = gsx::readLE32s(p + kTxtSnapFaceConv + (e * 6 + w) * 4);
    gsx::loadRecordLE(gText.menus.menuSet.tables, p + kTxtSnapMenus);
}
