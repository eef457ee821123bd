/*
 * Checks that showBanner wipes the screen, shows its text for one second and wipes again, all
 * without taking a message. The headless screen records texts, sleeps and steps, and it calls
 * onSleep while the banner is up, which is the moment to look at the pixels. The rest is checked
 * once showBanner has returned.
 */
#include "replay/banner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay_fixture.h"

namespace quillow {
namespace {

using replaytest::ReplayRig;

// Counts white pixels inside and outside a box on the screen.
struct WhiteCount {
    int inside = 0;
    int outside = 0;
};

// The box is half-open: x1 and y1 belong to it, x2 and y2 do not.
WhiteCount countWhite(const HeadlessBackend& screen, const PixelRect& box) {
    WhiteCount count;
    for (int32_t y = 0; y < screen.screenHeight(); ++y) {
        for (int32_t x = 0; x < screen.screenWidth(); ++x) {
            if (screen.screenPixel(x, y) != BRIGHTWHITE) continue;
            const bool in = x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2;
            (in ? count.inside : count.outside) += 1;
        }
    }
    return count;
}

bool allDesktop(const ReplayRig& rig) {
    for (int32_t y = 0; y < rig.screen.screenHeight(); ++y) {
        for (int32_t x = 0; x < rig.screen.screenWidth(); ++x) {
            if (rig.screen.pixel(x, y) != rig.desktop) return false;
        }
    }
    return true;
}

TEST(Banner, ShowsWhiteTextAtAThirdAndTwoFifthsForOneSecondThenWipes) {
    struct Case {
        int32_t width;
        int32_t height;
        int32_t x;
        int32_t y;
    };
    // The expected places are 0.33 of the width and 0.4 of the height, cut to whole pixels: 1024
    // gives 337.92, so 337, and 768 gives 307.2, so 307.
    for (const Case& c : {Case{1024, 768, 337, 307}, Case{800, 600, 264, 240}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ReplayRig rig(c.width, c.height);
        // Something on the screen for the first wipe to remove.
        setPenColor(rig.toolkit, rig.state.Window1, BRIGHTRED);
        drawRectangle(rig.toolkit, rig.state.Window1, 1, 0, 0, 100, 100);

        const std::string text = "RECORDING 600 FRAMES";
        WhiteCount during;
        bool wipedFirst = false;
        // Runs inside showBanner, so the locals captured by reference are still alive. Pixel (50,
        // 50) lies in the red rectangle and clear of the text, so it shows whether the wipe came
        // before the sleep.
        rig.screen.onSleep = [&](HeadlessBackend& screen, double) {
            const FontSpec font{"Arial", 24, 1};
            during = countWhite(screen, HeadlessBackend::textBox(c.x, c.y, text, font));
            wipedFirst = screen.screenPixel(50, 50) == rig.desktop;
        };
        showBanner(rig.state, text);

        ASSERT_EQ(rig.screen.texts.size(), 1u);
        const HeadlessText& shown = rig.screen.texts[0];
        EXPECT_EQ(shown.text, text);
        EXPECT_EQ(shown.x, c.x);
        EXPECT_EQ(shown.y, c.y);
        EXPECT_EQ(shown.colour, BRIGHTWHITE);
        EXPECT_EQ(shown.font.face, "Arial");
        EXPECT_EQ(shown.font.points, 24);
        EXPECT_EQ(shown.font.attributes, 1);
        ASSERT_EQ(rig.screen.sleeps.size(), 1u);
        EXPECT_EQ(rig.screen.sleeps[0].seconds, 1.0);
        EXPECT_GT(during.inside, 0);
        EXPECT_EQ(during.outside, 0);
        EXPECT_TRUE(wipedFirst);
        EXPECT_TRUE(allDesktop(rig));
    }
}

// A text taken as a printf format would not come out unchanged here.
TEST(Banner, APercentSignIsShownAsItIs) {
    ReplayRig rig;
    showBanner(rig.state, "100% %s %d");
    ASSERT_EQ(rig.screen.texts.size(), 1u);
    EXPECT_EQ(rig.screen.texts[0].text, "100% %s %d");
}

// A message step inside showBanner would use up the queued key.
TEST(Banner, HandlesNoMessageDuringItsSecond) {
    ReplayRig rig;
    rig.screen.pushChar('x');
    showBanner(rig.state, "MOVIE DONE");
    EXPECT_EQ(rig.screen.steps(), 0);
    EXPECT_EQ(rig.screen.pendingMessages(), 1u);
}

}  // namespace
}  // namespace quillow
