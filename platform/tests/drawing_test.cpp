/*
 * Checks the toolkit's drawing calls against a headless backend, pixel by pixel. Tests draw
 * through the fixture's toolkit and window, then read either pixel(), the picture as drawn, or
 * screenPixel(), what a present has put on the screen. doEvents and sleepSeconds are the steps
 * that carry the first to the second. The default fixture has a 200 x 100 client area, which the
 * loops and totals below rely on.
 */
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/headless_fixture.h"

namespace quillow {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PixelRect and outside the unnamed one. Failed comparisons then print coordinates instead of raw
// bytes.
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "{" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << "}";
}

namespace {

constexpr int32_t desktop = rgb(0, 128, 128);

// Looks at the w x h area from the top-left corner. A count equal to w * h proves that the area
// has that colour throughout.
int countColour(const HeadlessBackend& s, int32_t colour, int32_t w, int32_t h) {
    int n = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            n += s.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

// The first four numbers go to drawRectangle as they are. An expected rectangle of {0, 0, 0, 0}
// holds no pixel, so nothing may turn red.
struct RectCase {
    int32_t x1, y1, x2, y2;
    PixelRect expected;  // what must be red, clipped to the 200 x 100 client area
};

class RectangleTest : public ::testing::TestWithParam<RectCase> {};

// Exactly x1..x2 - 1 by y1..y2 - 1 turns red, clipped, whatever the coordinates.
TEST_P(RectangleTest, FillsExactlyTheHalfOpenAreaClipped) {
    HeadlessFixture f;
    const RectCase c = GetParam();
    // A known background comes first, so that pixels painted outside the area show up as well as
    // those left out.
    setWindowBackground(f.tk, f.id, BRIGHTWHITE);
    setPenColor(f.tk, f.id, BRIGHTRED);
    drawRectangle(f.tk, f.id, 1, c.x1, c.y1, c.x2, c.y2);
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const bool inside =
                x >= c.expected.x1 && x < c.expected.x2 && y >= c.expected.y1 && y < c.expected.y2;
            // ASSERT stops at the first wrong pixel; EXPECT could report up to 20000 of them for
            // one bad case.
            ASSERT_EQ(f.screen.pixel(x, y), inside ? BRIGHTRED : BRIGHTWHITE)
                << "at " << x << "," << y;
        }
    }
}

// The last case spans the whole int32_t range: its width is 4294967295, which no int32_t holds, so
// it guards against size arithmetic done before clipping.
INSTANTIATE_TEST_SUITE_P(
    Edges, RectangleTest,
    ::testing::Values(RectCase{10, 20, 14, 23, {10, 20, 14, 23}},        // right, bottom left out
                      RectCase{14, 23, 10, 20, {10, 20, 14, 23}},        // corners swapped
                      RectCase{5, 5, 5, 50, {0, 0, 0, 0}},               // no width
                      RectCase{5, 5, 6, 6, {5, 5, 6, 6}},                // one pixel
                      RectCase{-5, -7, 3, 2, {0, 0, 3, 2}},              // over the top-left
                      RectCase{190, 95, 260, 300, {190, 95, 200, 100}},  // over the bottom-right
                      RectCase{300, 10, 400, 20, {0, 0, 0, 0}},          // wholly outside
                      RectCase{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {0, 0, 200, 100}}));

TEST(Drawing, OutlineRectangleDrawsOnlyTheBorder) {
    HeadlessFixture f;
    setWindowBackground(f.tk, f.id, BLACK);
    setPenColor(f.tk, f.id, BRIGHTGREEN);
    // The far edges are left out, so the outline runs over columns 10 to 14 and rows 10 to 13.
    drawRectangle(f.tk, f.id, 0, 10, 10, 15, 14);
    EXPECT_EQ(f.screen.pixel(10, 10), BRIGHTGREEN);
    EXPECT_EQ(f.screen.pixel(14, 13), BRIGHTGREEN);
    EXPECT_EQ(f.screen.pixel(12, 10), BRIGHTGREEN);
    EXPECT_EQ(f.screen.pixel(12, 12), BLACK);  // inside
    EXPECT_EQ(f.screen.pixel(15, 13), BLACK);  // right edge excluded
    // Two rows of 5 pixels, plus two sides of 2 pixels between them, make 14. The total also shows
    // that nothing was drawn elsewhere.
    EXPECT_EQ(countColour(f.screen, BRIGHTGREEN, 200, 100), 5 * 2 + 2 * 2);
}

TEST(Drawing, BackgroundClearsEverythingAndNamesSystemColours) {
    HeadlessFixture f;
    // Red is the low byte: 0x00808000 reads as red 0, green 128 and blue 128, the same colour as
    // `desktop`.
    EXPECT_EQ(getSystemColor(f.tk, COLOR_DESKTOP), 0x00808000);
    setPenColor(f.tk, f.id, BRIGHTRED);
    // The red square gives the next background call something to wipe out.
    drawRectangle(f.tk, f.id, 1, 0, 0, 50, 50);
    setWindowBackground(f.tk, f.id, BRIGHTBLUE);
    EXPECT_EQ(countColour(f.screen, BRIGHTBLUE, 200, 100), 200 * 100);
    // A negative background stands for system colour -value - 1, so -2 leads to 1.
    setWindowBackground(f.tk, f.id, -2);  // system colour 1
    EXPECT_EQ(countColour(f.screen, desktop, 200, 100), 200 * 100);
    // INT32_MIN has no positive counterpart in int32_t, which makes it the hardest value for that
    // conversion.
    setWindowBackground(f.tk, f.id, INT32_MIN);  // no such system colour: black, no overflow
    EXPECT_EQ(countColour(f.screen, BLACK, 200, 100), 200 * 100);
}

TEST(Drawing, FullScreenTakesTheScreenSizeAndShowsTheBackground) {
    HeadlessFixture f(640, 480);
    setWindowBackground(f.tk, f.id, -2);
    // Taken before going full screen, to show that the 640 below comes from displayWindow.
    EXPECT_EQ(getClientSize(f.tk, f.id).width, 200);
    displayWindow(f.tk, f.id, "fullscreen");
    const ClientRect r = getClientSize(f.tk, f.id);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_TRUE(f.screen.windowFullscreen());
    // No background is set after the switch, so the enlarged area must have been filled with the
    // earlier colour.
    EXPECT_EQ(countColour(f.screen, desktop, 640, 480), 640 * 480);
}

TEST(Drawing, TextIsDrawnLetterForLetterInsideItsBoxOnly) {
    HeadlessFixture f;
    setWindowBackground(f.tk, f.id, BLACK);
    setFont(f.tk, f.id, "Arial", 24, FONT_BOLD);
    setFontColor(f.tk, f.id, BRIGHTWHITE);
    // The text holds a format specifier on purpose: it must arrive as the three characters
    // written, with no formatting applied.
    printText(f.tk, f.id, 20, 30, "5%s");
    ASSERT_EQ(f.screen.texts.size(), 1u);
    EXPECT_EQ(f.screen.texts[0].text, "5%s");
    EXPECT_EQ(f.screen.texts[0].colour, BRIGHTWHITE);
    EXPECT_EQ(f.screen.texts[0].font.face, "Arial");
    const PixelRect box = HeadlessBackend::textBox(20, 30, "5%s", f.screen.texts[0].font);
    // 24 * 96 / 72 = 32.
    EXPECT_EQ(box.y2 - box.y1, 32);  // 24 points at 96 dpi
    int inside = 0;
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const bool in = x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2;
            if (!in) {
                // Outside the box the background must be untouched. Inside, only some pixels need
                // be white, as letters do not fill their box.
                ASSERT_EQ(f.screen.pixel(x, y), BLACK) << x << "," << y;
            }
            inside += in && f.screen.pixel(x, y) == BRIGHTWHITE ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 0);
    printText(f.tk, f.id, 190, 90, "clipped at the edge");  // must not write out of bounds
}

// Each message step shows what was drawn; a picture redrawn unchanged, frame
// after frame, costs no present once the toolkit has seen it stay the same.
TEST(Drawing, ChangesReachTheScreenAndAnUnchangedPictureCostsNoPresent) {
    HeadlessFixture f;
    // Draws 40 cells in two rows of 20, each 9 x 9 pixels on a 10-pixel grid. Cell 25 sits in
    // column 5 of row 1, from 50, 10 up to 59, 19. Raising `shift` by one swaps red and blue in
    // every cell.
    const auto drawGrid = [&](int32_t shift) {
        for (int32_t i = 0; i < 40; ++i) {
            setPenColor(f.tk, f.id, (i + shift) % 2 == 0 ? BRIGHTRED : BRIGHTBLUE);
            drawRectangle(f.tk, f.id, 1, (i % 20) * 10, (i / 20) * 10, (i % 20) * 10 + 9,
                          (i / 20) * 10 + 9);
        }
    };
    for (int32_t frame = 0; frame < 4; ++frame) {  // every cell changes each frame
        drawGrid(frame);
        doEvents(f.tk, 0);
        for (int32_t i = 0; i < 40; ++i) {
            // The offset of 3 lands inside the 9-pixel cell, away from the gaps.
            const int32_t x = (i % 20) * 10 + 3;
            const int32_t y = (i / 20) * 10 + 3;
            ASSERT_EQ(f.screen.screenPixel(x, y), (i + frame) % 2 == 0 ? BRIGHTRED : BRIGHTBLUE)
                << "frame " << frame << ", cell " << i;
        }
    }
    for (int32_t frame = 0; frame < 4; ++frame) {  // now it stands still
        // Shift 3 repeats the last moving frame, so the picture is already the same from the first
        // round. The rounds give the toolkit time to notice before the count is taken.
        drawGrid(3);
        doEvents(f.tk, 0);
    }
    const int presents = f.screen.presents();
    drawGrid(3);
    doEvents(f.tk, 0);
    EXPECT_EQ(f.screen.presents(), presents);
    setPenColor(f.tk, f.id, BRIGHTGREEN);
    drawRectangle(f.tk, f.id, 1, 2, 2, 3, 3);
    // Cell 0 covers this pixel, and with shift 3 it is blue. The screen must keep that until
    // doEvents presents the green one.
    EXPECT_EQ(f.screen.screenPixel(2, 2), BRIGHTBLUE);  // drawn, not yet presented
    doEvents(f.tk, 0);
    EXPECT_EQ(f.screen.presents(), presents + 1);
    EXPECT_EQ(f.screen.screenPixel(2, 2), BRIGHTGREEN);
}

// A present updates each changed rectangle while they cover under 1 % of
// the window, and their bounding box beyond that; every change reaches the
// screen either way. The 200 x 100 window's 1 % is 200 pixels.
TEST(Drawing, APresentPutsEachSmallChangeOnTheScreenOrTheBoundingBoxOfLargeOnes) {
    struct Case {
        const char* name;
        std::vector<PixelRect> drawn;
        std::vector<PixelRect> presented;
    };
    // Three squares of 4 x 4 change 48 pixels, under the limit of 200, and stay separate. In the
    // last case 16 + 225 = 241 pixels exceed it, so one box from 0, 0 to 115, 65 is expected.
    const std::vector<Case> cases = {
        {"one pixel", {{2, 2, 3, 3}}, {{2, 2, 3, 3}}},
        {"three apart, the last one in the corner",
         {{0, 0, 4, 4}, {100, 50, 104, 54}, {196, 96, 200, 100}},
         {{0, 0, 4, 4}, {100, 50, 104, 54}, {196, 96, 200, 100}}},
        {"over 1 %", {{0, 0, 4, 4}, {100, 50, 115, 65}}, {{0, 0, 115, 65}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessFixture f;
        setWindowBackground(f.tk, f.id, BRIGHTWHITE);
        // Presents the background beforehand; otherwise its full-window change would be merged
        // with the small ones under test.
        doEvents(f.tk, 0);
        setPenColor(f.tk, f.id, BRIGHTRED);
        for (const PixelRect& r : c.drawn) {
            drawRectangle(f.tk, f.id, 1, r.x1, r.y1, r.x2, r.y2);
        }
        doEvents(f.tk, 0);
        EXPECT_EQ(f.screen.presented, c.presented);
        for (const PixelRect& r : c.drawn) {
            // The pixels are checked on the screen as well, since a right list of rectangles does
            // not prove that they were copied.
            for (int32_t y = r.y1; y < r.y2; ++y) {
                for (int32_t x = r.x1; x < r.x2; ++x) {
                    ASSERT_EQ(f.screen.screenPixel(x, y), BRIGHTRED) << "at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Drawing, SleepShowsTheDrawingFirstAndTakesNoMessage) {
    HeadlessFixture f;
    // The key is queued before the sleep, so a sleep that handled messages would be caught by the
    // handler's count.
    f.screen.pushChar('x');
    int keys = 0;
    attachHandler(f.tk, f.id, Event::KeyPress,
                  [&](WindowId, Event, const EventParams&) { ++keys; });
    setPenColor(f.tk, f.id, BRIGHTGREEN);
    drawRectangle(f.tk, f.id, 1, 0, 0, 200, 100);
    int32_t seen = -1;
    // The hook reads the screen during the sleep itself, which shows that the present came before
    // it. If the hook never ran, `seen` would stay -1 and fail the check.
    f.screen.onSleep = [&](HeadlessBackend& b, double) { seen = b.screenPixel(100, 50); };
    sleepSeconds(f.tk, 1);
    EXPECT_EQ(seen, BRIGHTGREEN);
    ASSERT_EQ(f.screen.sleeps.size(), 1u);
    EXPECT_EQ(f.screen.sleeps[0].seconds, 1.0);
    EXPECT_EQ(keys, 0);
    // The key must still be waiting, neither delivered nor thrown away.
    EXPECT_EQ(f.screen.pendingMessages(), 1u);
}

TEST(Drawing, NothingIsDrawnForAWindowThatIsClosedOrUnknown) {
    HeadlessFixture f;
    setWindowBackground(f.tk, f.id, BLACK);
    setPenColor(f.tk, f.id, BRIGHTGREEN);
    // If this call reached the open window's pen, the square below would be red.
    setPenColor(f.tk, f.id + 1, BRIGHTRED);  // no such window: pen unchanged
    drawRectangle(f.tk, f.id, 1, 0, 0, 5, 5);
    EXPECT_EQ(f.screen.pixel(1, 1), BRIGHTGREEN);
    closeWindow(f.tk, f.id);
    setPenColor(f.tk, f.id, BRIGHTRED);
    drawRectangle(f.tk, f.id, 1, 0, 0, 200, 100);
    printText(f.tk, f.id, 0, 0, "gone");
    // The pixel is still readable after closing, and green shows that the red rectangle had no
    // effect.
    EXPECT_EQ(f.screen.pixel(1, 1), BRIGHTGREEN);
    EXPECT_TRUE(f.screen.texts.empty());
    EXPECT_EQ(getClientSize(f.tk, f.id).width, 0);
}

}  // namespace
}  // namespace quillow
