/*
 * Draws small hand-made worlds into a 128 x 64 window on the headless backend, then reads single
 * pixels and the animal count back. The fixture fills the window with the desktop colour, so a
 * pixel that still has it was not painted by a cell. Each test sets state.world, calls drawWorld
 * and compares pixels with the cell kinds, whose values are also their colours.
 */
#include "shell/drawing.h"

#include <gtest/gtest.h>

#include <limits>

#include "shell/tests/headless_fixture.h"
#include "simulation/setup.h"

namespace quillow {
namespace {

Cell cellAt(int32_t kind, int32_t x, int32_t y) {
    Cell cell = makeCellTemplate(makeKindColours());
    cell.occupant.kind = kind;
    cell.position = Position{x, y};
    return cell;
}

struct DrawingTest : ::testing::Test {
    DrawingTest() {
        state.model = makeModel();
        state.Window1 = createEx(program.toolkit, WINDOW, "t", 0, 0, 0, 128, 64, 0, 0);
        desktop = getSystemColor(program.toolkit, COLOR_DESKTOP);
        setWindowBackground(program.toolkit, state.Window1, desktop);
    }
    // Must stay first: state and screen below are references into it.
    testing::HeadlessProgram program;
    ProgramState& state = program.state;
    HeadlessBackend& screen = program.screen;
    int32_t desktop = 0;
};

TEST_F(DrawingTest, CellsLeaveAOnePixelGridInTheDesktopColour) {
    // Were the two colours equal, a water cell could not be told from bare background.
    ASSERT_NE(desktop, water);
    state.world = {cellAt(plant, 0, 0), cellAt(detritus, 16, 0), cellAt(animal, 32, 0),
                   cellAt(water, 0, 16), cellAt(animal, 16, 16)};
    drawWorld(state);

    for (int32_t i = 0; i <= 14; ++i) {
        EXPECT_EQ(screen.pixel(i, 0), plant) << i;
        EXPECT_EQ(screen.pixel(0, i), plant) << i;
        EXPECT_EQ(screen.pixel(i, 14), plant) << i;
        EXPECT_EQ(screen.pixel(15, i), desktop) << i;
        EXPECT_EQ(screen.pixel(i, 15), desktop) << i;
    }
    EXPECT_EQ(screen.pixel(16, 0), detritus);
    EXPECT_EQ(screen.pixel(30, 14), detritus);
    EXPECT_EQ(screen.pixel(32, 0), animal);
    EXPECT_EQ(screen.pixel(0, 16), water);
    EXPECT_EQ(screen.pixel(16, 16), animal);
    EXPECT_EQ(screen.pixel(48, 0), desktop) << "no cell there";
    EXPECT_EQ(state.animalCount, 2);
}

TEST_F(DrawingTest, CellSizeComesFromTheGeometry) {
    state.geometry.cellHeight = 16;
    state.geometry.cellWidth = 8;
    state.world = {cellAt(animal, 8, 16)};
    // The cell at (8, 16) is now 8 wide and 16 high, so it paints x 8 to 14 and y 16 to 30,
    // leaving column 15 and row 31 as grid.
    drawWorld(state);
    EXPECT_EQ(screen.pixel(8, 16), animal);
    EXPECT_EQ(screen.pixel(14, 30), animal);
    EXPECT_EQ(screen.pixel(15, 30), desktop);
    EXPECT_EQ(screen.pixel(14, 31), desktop);
    EXPECT_EQ(screen.pixel(7, 16), desktop);
}

TEST_F(DrawingTest, CountsOnlyAnimalsAndRestartsFromZero) {
    // A stale count shows whether drawWorld resets it or adds to it.
    state.animalCount = 99;
    drawWorld(state);
    EXPECT_EQ(state.animalCount, 0) << "empty world";

    state.world = {cellAt(plant, 0, 0), cellAt(plant, 16, 0), cellAt(detritus, 32, 0)};
    drawWorld(state);
    EXPECT_EQ(state.animalCount, 0) << "plants are not counted";
}

TEST_F(DrawingTest, CellsOutsideTheWindowAreClipped) {
    constexpr int32_t maxInt = std::numeric_limits<int32_t>::max();
    constexpr int32_t minInt = std::numeric_limits<int32_t>::min();
    // All four cells count, visible or not. The one at (-8, -8) paints up to -8 + 14 = 6, so pixel
    // (7, 7) is grid; the extreme positions would overflow int32_t if a cell size were simply
    // added or an offset subtracted.
    state.world = {cellAt(animal, 120, 56), cellAt(animal, maxInt, maxInt),
                   cellAt(animal, minInt, minInt), cellAt(animal, -8, -8)};
    drawWorld(state);
    EXPECT_EQ(state.animalCount, 4);
    EXPECT_EQ(screen.pixel(127, 63), animal);
    EXPECT_EQ(screen.pixel(0, 0), animal) << "the part of (-8, -8) inside the window";
    EXPECT_EQ(screen.pixel(7, 7), desktop);
}

}  // namespace
}  // namespace quillow
