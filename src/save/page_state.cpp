#include "save/page_state.h"

#include "save/progress_state.h"

int32_t gPageId = -1;
int32_t gPageStartOffset = 0;
std::array<int32_t, kHistEntries> gHistIds{};
std::array<uint8_t, kHistEntries> gHistChoices{};
int32_t gHistCount = 0;
int32_t gHistIndex = 0;
int32_t gPageRead = 0;
int32_t gPrevPageRead = 0;
int32_t gAutoWaitAcc = 0;
int32_t gSkipPresentCountdown = 0;
std::string gPageHookScript;
std::string gPageHookLabel;

void SAVpageStateInit() {
    gPageId = -1;
    gPageStartOffset = 0;
    gHistIds.fill(0);
    gHistChoices.fill(0);
    gHistCount = 0;
    gHistIndex = 0;
    gPageRead = 0;
    gPrevPageRead = 0;
    gAutoWaitAcc = 0;
    gSkipPresentCountdown = 0;
    gPageHookScript.clear();
    gPageHookLabel.clear();
}
