/*
 * Builds whole play sessions as text, joining key, pointer and click events that each carry the
 * pass they happen on. The timing is fixed in advance and nothing here looks at the game's state,
 * so a change in how many passes a page takes means moving the numbers. Each function starts from
 * the title and returns the finished script.
 */
#include "testkit/walkthroughs.h"

#include "testkit/keys.h"
#include "testkit/played_input.h"

namespace testkit::story {

using keys::kDown;
using keys::kReturn;

std::string keyboardRun(int first, int second, int until) {
    // Any option but 2 acts as the first. With first = 2, Down comes at 554 and 560 and Return at
    // 568.
    const auto choose = [](int at, int option) {
        return keyPress(at, kDown) + (option == 2 ? keyPress(at + 6, kDown) : "") + keyPress(at + 14, kReturn);
    };
    std::string in = keyPress(5, kReturn);
    // The last of these falls on 548, six passes before the first choice begins.
    for (int p = 20; p <= 548; p += 12) in += keyPress(p, kReturn);
    in += choose(554, first);
    for (int p = 583; p <= 704; p += 12) in += keyPress(p, kReturn);
    in += choose(712, second);
    // With the default 824 the last press is at 813; an until below 741 adds none, and the script
    // ends at the second choice.
    for (int p = 741; p <= until; p += 12) in += keyPress(p, kReturn);
    return in;
}

std::string mouseRun(int first, int second, int until) {
    // The options lie 32 pixels apart: 1 gives y = 528 and 2 gives 560.
    const auto option = [](int n) { return 528 + 32 * (n - 1); };
    std::string in = pointer(3, 400, 350) + click(5) + pointer(10, 400, 300);
    for (int p = 20; p <= 548; p += 12) in += click(p);
    in += pointer(556, 300, option(first)) + click(568) + pointer(573, 400, 300);
    // The pointer left the option at 573, so these clicks land on the scene again.
    for (int p = 583; p <= 704; p += 12) in += click(p);
    in += pointer(714, 300, option(second)) + click(726) + pointer(731, 400, 300);
    for (int p = 741; p <= until; p += 12) in += click(p);
    return in;
}

std::string slotsByKeys(bool load) {
    std::string in = keyPress(5, kReturn);
    for (int p = 20; p <= 140; p += 12) in += keyPress(p, kReturn);
    in += keyPress(150, "0x1F") + keyPress(156, "0xCD") + keyPress(160, "0xD0") + keyPress(165, kReturn);
    for (int p : {180, 192, 204}) in += keyPress(p, kReturn);
    // The same moves as for saving, 70 passes later: 150, 156, 160 and 165 become 220, 226, 230
    // and 235.
    if (load) in += keyPress(220, "0x1E") + keyPress(226, "0xCD") + keyPress(230, "0xD0") + keyPress(235, kReturn);
    return in;
}

std::string slotsByMouse() {
    std::string in = pointer(3, 400, 350) + click(5) + pointer(10, 400, 300);
    for (int p = 20; p <= 140; p += 12) in += click(p);
    in += pointer(148, 154, 29) + click(150) + pointer(158, 595, 310) + click(162) + pointer(170, 400, 300);
    for (int p : {180, 192, 204}) in += click(p);
    // The slot is clicked at the same place as before; only the button differs, at x = 246 instead
    // of 154.
    return in + pointer(215, 246, 29) + click(220) + pointer(228, 595, 310) + click(232);
}

std::string mapPin(int pin) {
    std::string in = keyPress(5, kReturn) + keyPress(40, "0x2E");
    // Pin 3 presses Right at 70, 76 and 82. Up to pin 7 the last press, at 106, still comes before
    // the Return at 110.
    for (int k = 0; k < pin; ++k) in += keyPress(70 + 6 * k, keys::kRight);
    return in + keyPress(110, kReturn);
}

}  // namespace testkit::story

namespace testkit::tour {

using keys::kDown;
using keys::kReturn;

namespace {
std::string key(int pass, const char* code) { return keyPress(pass, code); }
std::string mouse(int pass, int x, int y) { return pointer(pass, x, y); }
}  // namespace

std::string keyboardRun() {
    std::string in = key(2, kReturn) + key(15, kReturn);
    for (int p : {25, 35, 45, 55, 65}) in += key(p, kReturn);
    in += key(70, "0x1F") + key(75, kReturn) + key(85, kReturn) + key(90, "0xC9") + key(105, "0x2D");
    in += key(115, kReturn) + key(125, kReturn) + key(140, "0x1E");
    for (int p : {160, 170, 180, 190, 200, 210, 220}) in += key(p, kReturn);
    in += key(230, kDown) + key(240, kReturn);
    for (int p : {250, 260, 270, 280}) in += key(p, kReturn);
    in += key(305, kReturn);
    // The bound is exclusive, so the last of these eleven presses is at 415.
    for (int p = 315; p < 420; p += 10) in += key(p, kReturn);
    return in;
}

// The wheel event is spelled out as a raw line, so it has to match the text form that played input
// is read in. Steps are appended in pass order, the pointer before the click where both share pass
// 2.
std::string mouseRun() {
    std::string in = mouse(2, 400, 300) + click(2) + mouse(10, 400, 350) + click(15) + mouse(20, 400, 300);
    for (int p : {25, 35, 45}) in += click(p);
    in += key(48, "0x1F") + click(50, "right") + click(60) + click(65) + click(75);
    in += key(80, "0x2E") + mouse(90, 602, 430) + click(115) + mouse(120, 400, 300) + click(135) + click(160);
    in += "170 wheel 120\n" + click(185, "right");
    for (int p : {195, 205, 215, 225, 235}) in += click(p);
    in += mouse(245, 400, 560) + click(255) + mouse(260, 400, 300);
    for (int p : {270, 280, 290, 300}) in += click(p);
    in += mouse(310, 400, 400) + click(315);
    return in;
}

}  // namespace testkit::tour
