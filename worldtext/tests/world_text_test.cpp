/*
 * Tests the world's text form in both directions: the exact characters the writer gives, the world
 * that comes back from them, and the texts the reader must refuse. Worlds made in memory by
 * gridWorld go through worldToText and readWorldText and are compared field by field in
 * expectSameWorld. Texts put together by hand from list, cell and world let a case spoil one part
 * of a cell while the rest stays valid. Those cases sit in one table that a single parameterised
 * test runs through, checking the status and how many cells come back.
 */
#include "worldtext/world_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "valuetext/value_text.h"

namespace quillow {
namespace {

// A world laid out as a grid gives it: row-major positions, neighbour
// indices with the off-grid places, and occupant fields that differ from
// cell to cell and reach both ends of the 32-bit range.
World gridWorld(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight) {
    World world;
    // The last kind matches none of the named ones. The reader keeps a kind as it finds it, so
    // such a cell must come back unchanged too.
    const int32_t kinds[] = {water, detritus, plant, animal, 12345};
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t i = r * columns + c;
            Cell cell{};
            // maxAge and maxFood must stay at least 1 here, because the reader refuses a whole
            // world for one plant or animal below that. Food is the largest 32-bit value in cells
            // 0, 7, 14 and so on and the smallest in the others; the smallest is written as a
            // difference because 2147483648 does not fit an int.
            cell.occupant =
                Occupant{i % 2, kinds[i % 5], 1000 + i, -i,
                         i % 4, 5000 + i,     3,        i % 7 == 0 ? 2147483647 : -2147483647 - 1,
                         1000,  5000};
            cell.position = Position{c * cellWidth, r * cellHeight};
            const int32_t offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                           {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
            for (int k = 0; k < 8; ++k) {
                const int32_t nc = c + offsets[k][0];
                const int32_t nr = r + offsets[k][1];
                // Entries count cells from 1: in a grid of 3 columns, the right neighbour of cell
                // index 0 is 0 * 3 + 1 + 1 = 2.
                int32_t entry = nr * columns + nc + 1;
                // The sides are tested before the top, so a place both above the grid and past its
                // side, such as the upper left of the first cell, counts as beyondEdge and not as
                // aboveTop.
                if (nc < 0 || nc >= columns || nr >= rows) {
                    entry = beyondEdge;
                } else if (nr < 0) {
                    entry = aboveTop;
                }
                cell.neighbours[(k + i) % 8] = entry;  // a different order in each cell
            }
            world.push_back(cell);
        }
    }
    return world;
}

void expectSameWorld(const World& a, const World& b) {
    // A fatal check, since the loop indexes b by the size of a. It leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const Occupant& x = a[i].occupant;
        const Occupant& y = b[i].occupant;
        // Gathering the ten fields in a vector lets one check print them all when a cell differs.
        const std::vector<int32_t> xf{x.pending,      x.kind,   x.age,        x.maturityAge,
                                      x.maturityGene, x.maxAge, x.maxAgeGene, x.food,
                                      x.breedFood,    x.maxFood};
        const std::vector<int32_t> yf{y.pending,      y.kind,   y.age,        y.maturityAge,
                                      y.maturityGene, y.maxAge, y.maxAgeGene, y.food,
                                      y.breedFood,    y.maxFood};
        EXPECT_EQ(xf, yf) << "cell " << i + 1;
        EXPECT_EQ(a[i].position.x, b[i].position.x) << "cell " << i + 1;
        EXPECT_EQ(a[i].position.y, b[i].position.y) << "cell " << i + 1;
        EXPECT_EQ(a[i].neighbours, b[i].neighbours) << "cell " << i + 1;
    }
}

TEST(WorldToText, WritesACellCharacterForCharacter) {
    Cell cell{};
    cell.occupant = Occupant{0, water, 1000, 1000, 1, 5000, 1, 100, 1000, 5000};
    cell.position = Position{0, 0};
    // The writer does not check neighbours, so 65 and 66 are fine in a world of one cell.
    // readWorldText would refuse this text, as its largest entry, 66, is above the cell count.
    cell.neighbours = {65, -1, 2, -2, -2, 66, -1, -2};
    EXPECT_EQ(worldToText(World{cell}),
              "{{{0,16711680,1000,1000,1,5000,1,100,1000,5000},{0,0},{65,-1,2,-2,-2,66,-1,-2}}}");
    EXPECT_EQ(worldToText(World{}), "{}");
    // printValue must append and leave what the string already holds.
    std::string out = "before";
    printValue(out, World{cell});
    EXPECT_EQ(out, "before" + worldToText(World{cell}));
}

TEST(WorldText, RoundTripsByteForByte) {
    // Wide enough that the writer fills and flushes its block several times.
    const World world = gridWorld(64, 48, 16, 16);
    // 3,072 cells of at least 47 characters make over 144,000, more than two of the writer's 64 KB
    // blocks.
    const std::string text = worldToText(world);
    const WorldTextResult read = readWorldText(text);
    ASSERT_EQ(read.status, 0);
    expectSameWorld(read.world, world);
    EXPECT_EQ(worldToText(read.world), text);
    // The world's printer writes what printValue writes for any value.
    std::string asValue;
    printValue(asValue, readValueText(text).value);
    EXPECT_EQ(asValue, text);
}

TEST(ReadWorldText, TakesBlanksAroundEveryTokenAndIgnoresWhatFollows) {
    const World world = gridWorld(3, 2, 8, 8);
    const std::string text = worldToText(world);
    std::string loose = "\r\n ";
    for (size_t k = 0; k < text.size(); ++k) {
        loose += text[k];
        // Blanks may not split a number: in "-12}" none goes in after the minus or the 1, but one
        // does after the 2.
        const bool inNumber = k + 1 < text.size() && (text[k + 1] >= '0' && text[k + 1] <= '9') &&
                              ((text[k] >= '0' && text[k] <= '9') || text[k] == '-');
        if (!inNumber) {
            loose += k % 2 == 0 ? " \t" : "\r\n";
        }
    }
    // Only the first value is read, so the unclosed list after it must not change the status.
    const WorldTextResult read = readWorldText(loose.append("{garbage"));
    ASSERT_EQ(read.status, 0);
    expectSameWorld(read.world, world);
}

TEST(ReadWorldText, EmptyListIsAnEmptyWorld) {
    const WorldTextResult read = readWorldText(" {} ");
    EXPECT_EQ(read.status, 0);
    EXPECT_TRUE(read.world.empty());
}

TEST(ReadWorldText, RefusesEveryCutOffText) {
    const std::string text = worldToText(gridWorld(2, 2, 16, 16));
    for (size_t length = 0; length < text.size(); ++length) {
        // The view is cut but the full text still lies behind it in memory, so a reader that ran
        // past the view's end would find a whole world and return 0. At the last length only the
        // world's closing brace is missing; all four cells have been built by then and must still
        // not be handed out.
        const WorldTextResult read = readWorldText(std::string_view(text).substr(0, length));
        EXPECT_NE(read.status, 0) << text.substr(0, length);
        EXPECT_TRUE(read.world.empty());
    }
}

// Two cells, a plant and an animal; each case spoils one part of one cell.
// (Built with append: g++ 12 gives a false -Wrestrict on chains of +.)
std::string list(std::initializer_list<std::string> elements) {
    std::string text = "{";
    for (const std::string& e : elements) {
        // A size above 1 means something already follows the opening brace, so the comma goes
        // before every element but the first.
        text.append(text.size() > 1 ? "," : "").append(e);
    }
    return text.append("}");
}
// The default neighbours name cells 1 and 2, so they are valid only in a world of at least two
// cells.
std::string cell(const std::string& occupant, const std::string& position = "{16,0}",
                 const std::string& neighbours = "{2,-1,-2,-2,-2,-2,1,-1}") {
    return list({occupant, position, neighbours});
}
const std::string plantFields = "{0,65280,1000,1000,1,5000,1,100,1000,5000}";
// From here on this text hides the kind constant of the same name, so gridWorld, which needs the
// constant, has to stay above.
const std::string animal = cell("{1,255,1000,5000,1,11760,1,1000,8000,10000}");
std::string world(const std::string& first) { return list({first, animal}); }

// what also becomes the test's name, so it must be unique even after its other characters turn
// into underscores.
struct ShapeCase {
    const char* what;
    std::string text;
    int status;
};

class WorldShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(WorldShape, IsCheckedBeforeTheWorldIsTaken) {
    const ShapeCase& c = GetParam();
    const WorldTextResult read = readWorldText(c.text);
    EXPECT_EQ(read.status, c.status) << c.text;
    // Accepted cases must hold exactly two cells, the varied one and the animal.
    EXPECT_EQ(read.world.size(), c.status == 0 ? 2u : 0u);
}

// Most refusals come while a cell is being read, but a neighbour above N shows only at the end,
// when the cell count is known: entry 3 passes in its cell and is then refused against 2 cells.
// The limits on maxFood and maxAge bind plants and animals only, so 0 is accepted in water and
// detritus.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldShape,
    ::testing::Values(
        ShapeCase{"well formed", world(cell(plantFields)), 0},
        ShapeCase{"neighbours 1 and N", world(cell(plantFields, "{0,0}", "{1,2,1,2,1,2,-1,-2}")),
                  0},
        ShapeCase{"any kind, any stored y", world(cell("{0,7,0,0,0,0,0,0,0,0}", "{-5,2147483647}")),
                  0},
        ShapeCase{"maxFood 0 in water", world(cell("{0,16711680,1000,1000,1,5000,1,100,1000,0}")),
                  0},
        ShapeCase{"maxAge 0 in detritus", world(cell("{0,0,1000,1000,1,0,1,100,1000,5000}")), 0},

        ShapeCase{"empty", "", -1}, ShapeCase{"blanks only", " \n\t ", -1},
        ShapeCase{"cut after {", "{", -1}, ShapeCase{"cut after a number", "{{{0,65280", 1},
        ShapeCase{"a number for the world", "5", 1},
        ShapeCase{"a number for a cell", world("5"), 1},
        ShapeCase{"a number for the occupant", world("{5,{16,0},{2,-1,-2,-2,-2,-2,1,-1}}"), 1},
        ShapeCase{"a list for a field", world(cell("{0,65280,{},1000,1,5000,1,100,1000,5000}")), 1},
        ShapeCase{"a list for a neighbour",
                  world(cell(plantFields, "{0,0}", "{2,-1,-2,{1},-2,-2,1,-1}")), 1},
        ShapeCase{"cell of 2", world(list({plantFields, "{16,0}"})), 1},
        ShapeCase{"cell of 4",
                  world(list({plantFields, "{16,0}", "{2,-1,-2,-2,-2,-2,1,-1}", "{}"})), 1},
        ShapeCase{"occupant of 9", world(cell("{0,65280,1000,1000,1,5000,1,100,1000}")), 1},
        ShapeCase{"occupant of 11", world(cell("{0,65280,1000,1000,1,5000,1,100,1000,5000,0}")), 1},
        ShapeCase{"position of 1", world(cell(plantFields, "{16}")), 1},
        ShapeCase{"position of 3", world(cell(plantFields, "{16,0,0}")), 1},
        ShapeCase{"neighbours 7", world(cell(plantFields, "{0,0}", "{2,-1,-2,-2,-2,-2,1}")), 1},
        ShapeCase{"neighbours 9", world(cell(plantFields, "{0,0}", "{2,-1,-2,-2,-2,-2,1,-1,-1}")),
                  1},
        ShapeCase{"neighbour 0", world(cell(plantFields, "{0,0}", "{2,-1,-2,0,-2,-2,1,-1}")), 1},
        ShapeCase{"neighbour N + 1", world(cell(plantFields, "{0,0}", "{2,-1,-2,3,-2,-2,1,-1}")),
                  1},
        ShapeCase{"neighbour -3", world(cell(plantFields, "{0,0}", "{2,-1,-2,-3,-2,-2,1,-1}")), 1},
        ShapeCase{"maxFood 0 in a plant", world(cell("{0,65280,1000,1000,1,5000,1,100,1000,0}")),
                  1},
        ShapeCase{"maxAge 0 in a plant", world(cell("{0,65280,1000,1000,1,0,1,100,1000,5000}")), 1},
        ShapeCase{"maxFood -1 in an animal",
                  world(cell("{0,255,1000,5000,1,11760,1,1000,8000,-1}")), 1},
        ShapeCase{"maxAge 0 in an animal", world(cell("{0,255,1000,5000,1,0,1,1000,8000,10000}")),
                  1},
        ShapeCase{"a number past 2^31 - 1",
                  world(cell("{0,65280,2147483648,1000,1,5000,1,100,1000,5000}")), 1},
        ShapeCase{"one cell short of a neighbour", list({cell(plantFields)}), 1}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) {
            // GoogleTest takes only letters, digits and underscores in these names: "neighbour -3"
            // becomes neighbour__3. The cast matters because isalnum is undefined for negative
            // char values.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

}  // namespace
}  // namespace quillow
