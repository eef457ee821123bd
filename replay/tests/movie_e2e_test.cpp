// The real program on a virtual 1024 x 768 X display: the movie keys as a
// user presses them, checked through the movie file and screen grabs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testsupport/xtest.h"
#include "replay/codec.h"

namespace quillow {
namespace {

namespace xt = xtest;

constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr int cellSize = 16;
constexpr int columns = screenWidth / cellSize;
constexpr size_t cells = 3072;
constexpr size_t frameBytes = cells / 4;
constexpr size_t fullMovie = 600 * frameBytes;

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The kind letter each cell shows (its top-left pixel), '-' for anything else.
std::string shownLetters(const xt::Image& shot) {
    std::string letters;
    for (size_t i = 0; i < cells; ++i) {
        const int x = static_cast<int>(i % columns) * cellSize;
        const int y = static_cast<int>(i / columns) * cellSize;
        switch (shot.at(x, y)) {
            case 0x0000FFu:
                letters.push_back('W');
                break;
            case 0x000000u:
                letters.push_back('O');
                break;
            case 0x00FF00u:
                letters.push_back('P');
                break;
            case 0xFF0000u:
                letters.push_back('A');
                break;
            default:
                letters.push_back('-');
        }
    }
    return letters;
}

// Every cell in a kind's colour: no banner, no wiped screen.
bool showsTheWorld(const xt::Image& shot) {
    return shownLetters(shot).find('-') == std::string::npos;
}

// White text in the banner's place: its top-left corner at (337, 307).
bool showsBanner(const xt::Image& shot) {
    int white = 0;
    for (int y = 307; y < 307 + 32; ++y) {
        for (int x = 337; x < 337 + 200; ++x) {
            white += shot.at(x, y) == 0xFFFFFFu ? 1 : 0;
        }
    }
    return white > 100;
}

struct MovieRun : ::testing::Test {
    void SetUp() override {
        if (!x.ok) GTEST_SKIP() << "no X server: " << x.error;
    }

    void start() {
        child =
            xt::startChild({QUILLOW_PROGRAM}, xt::programEnvironment(x.server, home), home.path);
        ASSERT_GT(child.pid, 0);
        ASSERT_NE(xt::findWindow(x.server, "Quillow", 10000), 0) << "no window";
        ASSERT_TRUE(waitForScreen(showsTheWorld)) << "the grid never covered the screen";
    }

    // Grabs the screen until `wanted` holds for a grab; false after timeoutMs.
    bool waitForScreen(const std::function<bool(const xt::Image&)>& wanted, int timeoutMs = 10000) {
        return xt::waitUntil(timeoutMs, [&] { return grab() && wanted(shot); });
    }

    bool grab() {
        return xt::grabScreen(x.server, shot) && shot.width == screenWidth &&
               shot.height == screenHeight;
    }

    // Waits for the recording's end, full or cut short by an extinction, and
    // returns the movie. Its end is the banner that follows the frames (the
    // first frame comes after the first banner has gone, and each frame is
    // on file before the next thing is drawn).
    std::vector<uint8_t> waitForMovie() {
        const std::filesystem::path path = dataDir() / "mov3072.fil";
        EXPECT_TRUE(xt::waitUntil(60000, [&] {
            std::error_code error;
            const uintmax_t size = std::filesystem::file_size(path, error);
            return !error && size > 0 && grab() && showsBanner(shot);
        })) << "no RECORDING IS DONE banner";
        return readBytes(path);
    }

    void endWithKey() {
        ASSERT_TRUE(xt::pressKey(x.server, "q"));
        const xt::ChildResult result = xt::waitChild(child, 15000);
        EXPECT_TRUE(result.exited)
            << "timed out: " << result.timedOut << ", signal " << result.signal << "\n"
            << result.err;
        EXPECT_EQ(result.status, 0) << result.err;
    }

    bool stillRunning() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
                   0 &&
               info.si_pid == 0;
    }

    std::filesystem::path dataDir() const { return home.path / "data" / "quillow"; }

    xt::ScopedXvfb x{screenWidth, screenHeight};
    xt::TempDir home;
    xt::Child child;
    xt::Image shot;
};

bool isFrameOf(const std::string& letters, const std::vector<uint8_t>& movie) {
    for (size_t at = 0; at + frameBytes <= movie.size(); at += frameBytes) {
        const std::span<const uint8_t> frame(movie.data() + at, frameBytes);
        if (decodeMovieFrame(movieAlphabet, frame) == letters) return true;
    }
    return false;
}

TEST_F(MovieRun, KeyMRecordsWholeFramesAndKeyCapitalMPlaysThemBack) {
    start();
    ASSERT_TRUE(xt::pressKey(x.server, "m"));
    EXPECT_TRUE(waitForScreen(showsBanner, 5000)) << "no RECORDING banner";
    const std::vector<uint8_t> movie = waitForMovie();
    ASSERT_FALSE(movie.empty());
    ASSERT_LE(movie.size(), fullMovie);
    ASSERT_EQ(movie.size() % frameBytes, 0u);
    if (movie.size() < fullMovie) {
        // Cut short by an extinction: the last frame holds no animal.
        const std::span<const uint8_t> last(movie.data() + movie.size() - frameBytes, frameBytes);
        EXPECT_EQ(decodeMovieFrame(movieAlphabet, last).find('A'), std::string::npos);
    }
    // The "RECORDING IS DONE" banner passes: the world is back.
    ASSERT_TRUE(waitForScreen(showsTheWorld)) << "the world did not come back";

    ASSERT_TRUE(xt::pressKey(x.server, "M"));
    EXPECT_TRUE(waitForScreen(showsBanner, 5000)) << "no MOVIE PLAYBACK banner";
    const auto showsAFrame = [&](const xt::Image& s) { return isFrameOf(shownLetters(s), movie); };
    EXPECT_TRUE(waitForScreen(showsAFrame)) << "no frame of the movie was seen";
    EXPECT_TRUE(stillRunning());
    endWithKey();
}

TEST_F(MovieRun, KeyCapitalMWithoutAMovieShowsNoMovieFileAndTheWorldGoesOn) {
    start();
    ASSERT_TRUE(xt::pressKey(x.server, "M"));
    EXPECT_TRUE(waitForScreen(showsBanner, 5000)) << "no NO MOVIE FILE banner";
    ASSERT_TRUE(waitForScreen(showsTheWorld)) << "the world did not come back";
    const std::string before = shownLetters(shot);
    EXPECT_TRUE(waitForScreen([&](const xt::Image& s) { return shownLetters(s) != before; }))
        << "the world stood still";
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "mov3072.fil"));
    endWithKey();
}

TEST_F(MovieRun, AKeyDuringAPlaybackEndsTheProgram) {
    // A movie whose every frame is stripes of plants and water, which no
    // live world shows.
    std::filesystem::create_directories(dataDir());
    {
        std::ofstream out(dataDir() / "mov3072.fil", std::ios::binary);
        const std::string frame(frameBytes, static_cast<char>(0x88));  // P W P W
        for (int f = 0; f < 600; ++f)
            out << frame;
    }
    const std::string stripes = [] {
        std::string s;
        for (size_t i = 0; i < cells; ++i)
            s.push_back(i % 2 == 0 ? 'P' : 'W');
        return s;
    }();
    start();
    ASSERT_TRUE(xt::pressKey(x.server, "M"));
    ASSERT_TRUE(waitForScreen([&](const xt::Image& s) { return shownLetters(s) == stripes; }))
        << "the movie was not shown";
    endWithKey();
}

}  // namespace
}  // namespace quillow
