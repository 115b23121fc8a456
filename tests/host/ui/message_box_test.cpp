// The runtime's own message box on the headless host: its look in each style (goldens, checked
// by eye; GSX_UPDATE_GOLDEN=1 rewrites them) and its answers to each input.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/i18n.h"
#include "host/headless/headless_host.h"
#include "host/png_write.h"
#include "host/sdl/sdl_present.h"
#include "host/ui/message_box.h"
#include "testkit/frame.h"
#include "testkit/golden.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using host::Buttons;
using host::Icon;

constexpr uint32_t kRed = 0xFFFF0000;  // the page under the box: 0xAARRGGBB, as B, G, R, A bytes

class Box : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::pinFonts("ipa");
        hh = host::makeHeadlessHost();
        hh->display->create(800, 600, false);
        page.assign(800 * 600, kRed);
        present();
        // One pass a turn, as the main loop counts them while a box is up.
        hh->dialogs->setModalTurn([this] {
            hh->scripted->beginPass(++pass);
            return pass < kLastPass;
        });
    }
    void present() {
        host::PageView v{reinterpret_cast<const uint8_t*>(page.data()), 800, 600, 800 * 4};
        hh->display->present(v, {}, 0, 0);
    }
    // The scripted input, its lines as an input file has them.
    void input(const std::string& text) {
        std::string err;
        ASSERT_TRUE(host::parseInputScript(*hh, text, err)) << err;
    }
    testkit::Frame shown() const {
        testkit::TempDir dir;
        const fs::path png = dir / "shown.png";
        EXPECT_TRUE(host::writeScreenPng(*hh->display, png.string()));
        return testkit::readFrame(png);
    }
    static constexpr int64_t kLastPass = 400;
    std::unique_ptr<host::HeadlessHost> hh;
    std::vector<uint32_t> page;
    int64_t pass = 0;
};

// A box the run ends under stays on the screen: its picture is the golden.
TEST_F(Box, EachStyleLooksAsItsGolden) {
    struct Case {
        const char* name;
        const char* text;
        Buttons buttons;
        Icon icon;
        int32_t defaultButton;
    };
    const Case cases[] = {
        {"ok_information", "The game has been saved.", Buttons::Ok, Icon::Information, 0},
        {"okcancel_warning", "ゲームを終了します\nよろしいですか？", Buttons::OkCancel, Icon::Warning, 0},
        {"yesno_question", "Overwrite the saved game?", Buttons::YesNo, Icon::Question, 1},
        {"yesnocancel_none", "Save before you quit?", Buttons::YesNoCancel, Icon::None, 0},
        {"retrycancel_error", "data\\bg01.png cannot be read.", Buttons::RetryCancel, Icon::Error, 0},
        {"abortretryignore_error", "The disc cannot be read.", Buttons::AbortRetryIgnore, Icon::Error, 2},
        {"long_japanese",
         "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
         "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで"
         "聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。\nA long line of Latin words that "
         "goes on well past the width of the box so that it has to be wrapped at its spaces.",
         Buttons::Ok, Icon::Information, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pass = kLastPass - 3;  // the run ends with the box up
        input("1000 dialog ok\n");
        EXPECT_EQ(hh->dialogs->messageBox(c.text, "Probe", c.buttons, c.icon, c.defaultButton),
                  host::ui::boxCloseAnswer(c.buttons));
        const testkit::Frame got = shown();
        const fs::path golden = testkit::sourceDir() / "tests" / "data" / "boxes" / (std::string(c.name) + ".png");
        testkit::expectGolden(
            got, [&](const fs::path& p) { host::writeScreenPng(*hh->display, p.string()); }, golden);
        // The page outside the box is as presented, and the box is centred on it.
        const auto* box = static_cast<const host::ui::DrawnDialogs*>(hh->dialogs.get())->current();
        ASSERT_NE(box, nullptr);
        const host::Rect f = box->frame();
        EXPECT_EQ(f.left + f.right, 800);
        EXPECT_NEAR(f.top + f.bottom, 600, 1);
        EXPECT_EQ(got.count(0xFF0000, 0, 0, 800, 600), 800 * 600 - f.width() * f.height());
    }
}

// In full screen the box is part of the page, which the window scales to the whole desktop
// (1920x1080 on the headless host) between black bars: the frame as the window's own drawing
// shows it is the golden, and the box stays centred on the screen, scaled with the page.
TEST_F(Box, InAScaledFullScreenPageLooksAsItsGolden) {
    hh->display->create(800, 600, true);
    present();
    pass = kLastPass - 3;  // the run ends with the box up
    input("1000 dialog ok\n");
    hh->dialogs->messageBox("ゲームを終了しますか？\nQuit the game?", "Probe", Buttons::YesNo, Icon::Question, 1);
    const auto* box = static_cast<const host::ui::DrawnDialogs*>(hh->dialogs.get())->current();
    ASSERT_NE(box, nullptr);
    std::vector<uint8_t> page, scaled;
    int32_t w = 0, h = 0, sw = 0, sh = 0;
    ASSERT_TRUE(hh->display->screenCopy(page, w, h));
    hh->display->clientSize(sw, sh);
    ASSERT_EQ(sw, 1920);
    ASSERT_EQ(sh, 1080);
    ASSERT_TRUE(host::presentedFrame(page, w, h, sw, sh, scaled));
    testkit::TempDir dir;
    ASSERT_TRUE(host::writePixelsPng(scaled, sw, sh, (dir / "shown.png").string()));
    const testkit::Frame got = testkit::readFrame(dir / "shown.png");
    const fs::path golden = testkit::sourceDir() / "tests" / "data" / "boxes" / "full_screen_1920x1080.png";
    testkit::expectGolden(
        got, [&](const fs::path& p) { host::writePixelsPng(scaled, sw, sh, p.string()); }, golden);
    // The page fills 1440x1080 between bars of 240: black bars, the page red but for the box.
    EXPECT_EQ(got.count(0, 0, 0, 240, 1080), 240 * 1080);
    EXPECT_EQ(got.count(0, 1680, 0, 1920, 1080), 240 * 1080);
    int32_t left = 1920, top = 1080, right = 0, bottom = 0;
    for (int32_t y = 0; y < 1080; ++y)
        for (int32_t x = 240; x < 1680; ++x)
            if (got.pixel(x, y) != 0xFF0000) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    const host::Rect f = box->frame();
    EXPECT_NEAR(left + right, 1920, 2);
    EXPECT_NEAR(top + bottom, 1080, 2);
    EXPECT_NEAR(right - left, f.width() * 1.8, 3);
    EXPECT_NEAR(bottom - top, f.height() * 1.8, 3);
}

// Every line of a long text fits inside the box.
TEST_F(Box, LongTextIsWrappedInsideTheBox) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "とても長い行がここにあります。それは箱の幅よりも長いのです。";
    host::ui::MessageBox box({host::ui::fromUtf8(text), u"Probe", Buttons::Ok, Icon::Warning, 0}, hh->fonts.get());
    box.layout(800, 600);
    EXPECT_GT(box.lines().size(), 10u);
    EXPECT_LE(box.frame().width(), 800);
    EXPECT_GE(box.frame().top, 0);
    EXPECT_LE(box.frame().bottom, 600);
    host::ui::UiFont font(hh->fonts.get(), host::ui::MessageBox::kTextHeight);
    for (const auto& l : box.lines()) EXPECT_LE(font.measure(l), box.frame().width() - 2 * host::ui::MessageBox::kPad);
}

struct AnswerCase {
    const char* name;
    Buttons buttons;
    int32_t defaultButton;
    std::string input;  // what comes while the box is up; "@N" is the middle of button N
    int32_t answer;
};

// The middle of a button of a box laid out on the 800x600 page.
std::string buttonMiddle(Buttons b, int32_t i) {
    host::ui::MessageBox box({u"Probe", u"Probe", b, Icon::None, 0}, nullptr);
    box.layout(800, 600);
    const host::Rect r = box.buttons().rect(i);
    return std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
}

std::string clickOn(Buttons b, int32_t i) {
    const std::string at = buttonMiddle(b, i);
    return "5 mouse " + at + "\n5 button left down\n6 button left up\n";
}

TEST_F(Box, AnswersEachInput) {
    using namespace host;
    std::vector<AnswerCase> cases = {
        {"Return presses the default", Buttons::YesNo, 1, "5 key down 0x1C\n", AnswerNo},
        {"Return on the first", Buttons::OkCancel, 0, "5 key down 0x1C\n", AnswerOk},
        {"Space presses the focused", Buttons::YesNoCancel, 2, "5 key down 0x39\n", AnswerCancel},
        {"Escape cancels", Buttons::OkCancel, 0, "5 key down 0x01\n", AnswerCancel},
        {"Escape on OK alone", Buttons::Ok, 0, "5 key down 0x01\n", AnswerOk},
        {"Escape on Retry", Buttons::RetryCancel, 0, "5 key down 0x01\n", AnswerCancel},
        {"Escape on Abort", Buttons::AbortRetryIgnore, 1, "5 key down 0x01\n", AnswerAbort},
        {"Escape on Yes and No does nothing", Buttons::YesNo, 0, "5 key down 0x01\n6 key down 0x1C\n", AnswerYes},
        {"Tab moves on", Buttons::YesNoCancel, 0, "5 key down 0x0F\n6 key down 0x1C\n", AnswerNo},
        {"Tab wraps", Buttons::YesNo, 1, "5 key down 0x0F\n6 key down 0x1C\n", AnswerYes},
        {"Shift+Tab goes back", Buttons::YesNoCancel, 0, "5 key down 0x0F shift\n6 key down 0x1C\n", AnswerCancel},
        {"Right moves on", Buttons::RetryCancel, 0, "5 key down 0xCD\n6 key down 0x1C\n", AnswerCancel},
        {"Left goes back", Buttons::OkCancel, 1, "5 key down 0xCB\n6 key down 0x1C\n", AnswerOk},
        {"A letter presses its button", Buttons::AbortRetryIgnore, 0, "5 key down 0x17\n", AnswerIgnore},
        {"Controller's first button", Buttons::YesNo, 1, "5 joy 0 button 0 down\n", AnswerNo},
        {"Controller's second button", Buttons::OkCancel, 0, "5 joy 0 button 1 down\n", AnswerCancel},
        {"Controller's stick moves once", Buttons::YesNoCancel, 0,
         "5 joy 0 axis 0 65535\n6 joy 0 axis 0 65000\n7 joy 0 button 0 down\n", AnswerNo},
        {"The close box", Buttons::OkCancel, 0, "5 close\n", AnswerCancel},
        {"The close box on Yes and No", Buttons::YesNo, 0, "5 close\n", 0},
        {"A stop signal", Buttons::YesNoCancel, 0, "5 destroy\n", AnswerCancel},
        {"Alt+F4", Buttons::RetryCancel, 0, "5 key down 0x3E alt\n", AnswerCancel},
        {"A click let go off its button", Buttons::OkCancel, 0,
         "5 mouse " + buttonMiddle(Buttons::OkCancel, 1) +
             "\n5 button left down\n6 mouse 0 0\n6 button left up\n7 key down 0x1C\n",
         AnswerCancel},  // pressed, it took the focus
    };
    for (Buttons b : {Buttons::Ok, Buttons::OkCancel, Buttons::AbortRetryIgnore, Buttons::YesNoCancel, Buttons::YesNo,
                      Buttons::RetryCancel}) {
        const auto list = ui::boxButtons(b);
        for (size_t i = 0; i < list.size(); ++i)
            cases.push_back({"a click", b, 0, clickOn(b, int32_t(i)), list[i].answer});
    }
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.input);
        SetUp();
        // The backstop answer comes long after: the box must have answered before it.
        input(c.input + "300 dialog retry\n");
        const int32_t got = hh->dialogs->messageBox("Probe", "Probe", c.buttons, Icon::None, c.defaultButton);
        EXPECT_EQ(got, c.answer);
        EXPECT_LT(pass, 300);
        // Closing is handed on to the game once the box is gone.
        const bool closes = c.input.find("close") != std::string::npos ||
                            c.input.find("destroy") != std::string::npos || c.input.find("alt") != std::string::npos;
        host::Event e;
        bool handedOn = false;
        while (hh->events->poll(e))
            handedOn |= e.type == EventType::CloseRequest || e.type == EventType::Destroy ||
                        (e.type == EventType::KeyDown && (e.value & ModAlt));
        EXPECT_EQ(handedOn, closes);
    }
}

// A stick counts as pushed only below the low threshold or above the high one, as the game's
// own input reads it: at exactly a threshold it stays where it is.
TEST_F(Box, AStickIsPushedOnlyPastItsThresholds) {
    using namespace host;
    const struct {
        Buttons buttons;
        int32_t value;
        int32_t answer;  // the focused button's after the push (or none), pressed
    } cases[] = {
        {Buttons::YesNoCancel, 0, AnswerYes},        {Buttons::YesNoCancel, 16382, AnswerYes},
        {Buttons::YesNoCancel, 16383, AnswerYes},    {Buttons::YesNoCancel, 16384, AnswerNo},
        {Buttons::YesNoCancel, 16385, AnswerNo},     {Buttons::YesNoCancel, 32768, AnswerNo},
        {Buttons::YesNoCancel, 49151, AnswerNo},     {Buttons::YesNoCancel, 49152, AnswerNo},
        {Buttons::YesNoCancel, 49153, AnswerCancel}, {Buttons::YesNoCancel, 65535, AnswerCancel},
        {Buttons::OkCancel, 49152, AnswerOk},        {Buttons::OkCancel, 49153, AnswerCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        SetUp();
        input("5 joy 0 axis 0 " + std::to_string(c.value) + "\n6 joy 0 button 0 down\n300 dialog retry\n");
        const int32_t focused = c.buttons == Buttons::OkCancel ? 0 : 1;
        EXPECT_EQ(hh->dialogs->messageBox("Probe", "Probe", c.buttons, Icon::None, focused), c.answer);
    }
}

// Alt+Return while a box is up switches the display as it does without one: the box's
// default button is not pressed, and Return alone still presses it afterwards.
TEST_F(Box, AltReturnSwitchesTheDisplayAndPressesNothing) {
    int switches = 0;
    hh->dialogs->setDisplaySwitch([&] { ++switches; });
    input("5 key down 0x1C alt\n5 key up 0x1C alt\n8 key down 0x1C\n300 dialog retry\n");
    EXPECT_EQ(hh->dialogs->messageBox("Quit?", "Probe", Buttons::YesNo, Icon::Question, 0), host::AnswerYes);
    EXPECT_EQ(pass, 8) << "answered by the Return alone";
    EXPECT_EQ(switches, 1);
}

// A text that ends in line breaks is laid out as the text without them.
TEST_F(Box, TrailingLineBreaksAreDropped) {
    for (const char16_t* text : {u"Label nowhere not found.\n", u"Label nowhere not found.\r\n\n"}) {
        host::ui::MessageBox box({text, u"Probe", Buttons::Ok, Icon::Error, 0}, hh->fonts.get());
        host::ui::MessageBox plain({u"Label nowhere not found.", u"Probe", Buttons::Ok, Icon::Error, 0},
                                   hh->fonts.get());
        box.layout(800, 600);
        plain.layout(800, 600);
        EXPECT_EQ(box.lines(), plain.lines());
        EXPECT_EQ(box.frame().top, plain.frame().top);
        EXPECT_EQ(box.frame().bottom, plain.frame().bottom);
    }
}

// The box stays up until the pass of its scripted answer; with none to come it takes its
// cancel button at once; an answer already given is taken at once.
TEST_F(Box, WaitsForItsScriptedAnswer) {
    input("20 dialog yes\n");
    EXPECT_EQ(hh->dialogs->messageBox("Probe", "Probe", Buttons::YesNo, Icon::None, 0), host::AnswerYes);
    EXPECT_EQ(pass, 20);
    EXPECT_EQ(hh->dialogs->messageBox("Probe", "Probe", Buttons::OkCancel, Icon::None, 0), host::AnswerCancel);
    EXPECT_EQ(pass, 20);
    input("25 dialog ok\n");
    while (pass < 30) hh->scripted->beginPass(++pass);
    EXPECT_EQ(hh->dialogs->messageBox("Probe", "Probe", Buttons::OkCancel, Icon::None, 0), host::AnswerOk);
    EXPECT_EQ(pass, 30);
    ASSERT_EQ(hh->answers->shown().size(), 3u);
    EXPECT_EQ(hh->answers->shown()[0].answer, host::AnswerYes);
}

// Nothing of the page is written: once the box goes the screen is the page again, and a page
// presented while the box is up shows under it.
TEST_F(Box, LeavesThePageAsItWas) {
    input("10 key down 0x1C\n");
    EXPECT_EQ(hh->dialogs->messageBox("Probe", "Probe", Buttons::Ok, Icon::Error, 0), host::AnswerOk);
    const testkit::Frame after = shown();
    EXPECT_EQ(after.count(0xFF0000, 0, 0, 800, 600), 800 * 600);
    EXPECT_EQ(hh->capture->screen().size(), size_t(800 * 600 * 4));
}

// Without a window the box goes to standard error and answers as its cancel button would.
TEST_F(Box, WithoutAWindowGoesToStandardError) {
    hh->display->destroy();
    input("10 dialog ok\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(hh->dialogs->messageBox("No window here", "Probe", Buttons::OkCancel, Icon::Error, 0),
              host::AnswerCancel);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Probe: No window here"), std::string::npos);
}

}  // namespace

namespace {

// Under a Japanese locale the buttons are labelled in Japanese, and the English letter each
// label shows still presses it (N: いいえ(N), R: 再試行(R)).
TEST_F(Box, ATranslatedButtonIsPressedByTheLetterItShows) {
    const std::string build = GSX_BINARY_DIR;
    setenv("LOCPATH", (build + "/locales").c_str(), 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    unsetenv("LC_ALL"), unsetenv("LC_MESSAGES"), unsetenv("LANGUAGE");
    gsx::startLocale({build + "/share/locale"});
    EXPECT_STREQ(gsx::tr(""), "") << "the empty text, never the catalogue's header";
    const auto yesNo = host::ui::boxButtons(Buttons::YesNo);
    ASSERT_EQ(yesNo.size(), 2u);
    EXPECT_EQ(yesNo[0].label, u"はい(Y)");
    EXPECT_EQ(yesNo[1].label, u"いいえ(N)");
    struct Case {
        Buttons buttons;
        const char* key;
        int32_t answer;
    } cases[] = {{Buttons::YesNo, "0x31", host::AnswerNo},
                 {Buttons::YesNoCancel, "0x15", host::AnswerYes},
                 {Buttons::RetryCancel, "0x13", host::AnswerRetry},
                 {Buttons::AbortRetryIgnore, "0x1E", host::AnswerAbort}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        input(std::string("5 key down ") + c.key + "\n300 dialog ok\n");
        EXPECT_EQ(hh->dialogs->messageBox("Probe", "Probe", c.buttons, Icon::None, 0), c.answer);
    }
    std::setlocale(LC_ALL, "C");
    setenv("LC_ALL", "C.UTF-8", 1);  // what runs after speaks English again
}

}  // namespace
