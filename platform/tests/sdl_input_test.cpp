/*
 * Checks how single SDL events become RawMessages, with no window and no SDL start-up: events are
 * built by hand, passed to translateEvent in order, and the results are compared as text. One
 * InputTranslation lasts through a case, because some events depend on earlier ones; a wheel
 * event, for example, is placed where the last motion left the pointer. The builders zero the
 * event first, so a field they do not set is 0.
 */
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_input.h"

namespace quillow {
namespace {

// The modifier state travels in the event itself; SDL's own keyboard state is not touched. For a
// key going up it is the state after the release, as in the cases where Super or Alt is let go.
SDL_Event key(SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the field holds. With the event zeroed beforehand, the
    // text stays terminated even when it is cut.
    std::strncpy(e.text.text, t, sizeof e.text.text - 1);
    return e;
}

SDL_Event button(uint8_t b, bool down, int x, int y, uint32_t time) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    e.button.timestamp = time;
    return e;
}

SDL_Event motion(int x, int y, uint32_t time) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.timestamp = time;
    return e;
}

// The horizontal step comes last and defaults to 0, as only one case needs it. No time is set,
// hence "t0" in the expected text.
SDL_Event wheel(int y, bool flipped, int x = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event windowEvent(uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Gives only the fields that matter for the kind: a character has no position or time, and a mouse
// message leaves out its shift state, so the expected strings do not cover those.
std::string describe(const RawMessage& m) {
    switch (m.kind) {
        case RawKind::character:
            return "char " + std::to_string(m.code) + " " + std::to_string(m.shift);
        case RawKind::mouse:
            return "mouse " + std::to_string(m.code) + " " + std::to_string(m.x) + " " +
                   std::to_string(m.y) + " " + std::to_string(m.wheel) + " t" +
                   std::to_string(m.timeMs);
        case RawKind::closeRequest:
            return "close";
    }
    return "?";
}

struct InputCase {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> expected;
};

class InputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputTest, TranslatesAsAWindowsWindowWouldSeeIt) {
    const InputCase& c = GetParam();
    // Shared by the events of one case and fresh for the next, so a held key or pointer position
    // cannot leak between cases.
    InputTranslation tr;
    std::vector<RawMessage> out;
    for (const SDL_Event& e : c.events) {
        translateEvent(e, tr, out);
    }
    std::vector<std::string> got;
    for (const RawMessage& m : out) {
        got.push_back(describe(m));
    }
    EXPECT_EQ(got, c.expected) << c.what;
}

using S = std::vector<std::string>;
using E = std::vector<SDL_Event>;

// Printable characters come from text events, so the key event of the same stroke must add
// nothing. Enter, Escape, Backspace and Ctrl combinations come from the key event: Ctrl+a gives 1
// and Ctrl+z gives 26. The last number is the shift state: 1 for Shift, 2 for Ctrl, 4 for AltGr.
// Super and Alt suppress characters, while AltGr must let them through. In the last case the bytes
// C3 A9 are UTF-8 for U+00E9, 233, and the literal is split so that the "a" is not read as part of
// the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputTest,
    ::testing::Values(
        InputCase{"m once, though SDL reports key and text",
                  E{key(SDLK_m), text("m"), key(SDLK_m, 0, false)}, S{"char 109 0"}},
        InputCase{"Shift+m", E{key(SDLK_LSHIFT, KMOD_LSHIFT), key(SDLK_m, KMOD_LSHIFT), text("M")},
                  S{"char 77 1"}},
        InputCase{"Caps Lock m", E{key(SDLK_m, KMOD_CAPS), text("M")}, S{"char 77 0"}},
        InputCase{"space and digit", E{key(SDLK_SPACE), text(" "), key(SDLK_5), text("5")},
                  S{"char 32 0", "char 53 0"}},
        InputCase{"Enter, keypad Enter, Escape, Backspace",
                  E{key(SDLK_RETURN), key(SDLK_KP_ENTER), key(SDLK_ESCAPE), key(SDLK_BACKSPACE)},
                  S{"char 13 0", "char 13 0", "char 27 0", "char 8 0"}},
        InputCase{"Ctrl+letters", E{key(SDLK_a, KMOD_LCTRL), key(SDLK_z, KMOD_RCTRL)},
                  S{"char 1 2", "char 26 2"}},
        InputCase{"Ctrl+[ \\ ] and Ctrl+Space, the space's text dropped",
                  E{key(SDLK_LEFTBRACKET, KMOD_LCTRL), key(SDLK_BACKSLASH, KMOD_LCTRL),
                    key(SDLK_RIGHTBRACKET, KMOD_RCTRL), key(SDLK_SPACE, KMOD_LCTRL), text(" ")},
                  S{"char 27 2", "char 28 2", "char 29 2", "char 32 2"}},
        InputCase{"[ without Ctrl comes as text only", E{key(SDLK_LEFTBRACKET), text("[")},
                  S{"char 91 0"}},
        InputCase{"Super+m, Super+Enter, Super+Ctrl+[",
                  E{key(SDLK_LGUI, KMOD_LGUI), key(SDLK_m, KMOD_LGUI), text("m"),
                    key(SDLK_RETURN, KMOD_LGUI), key(SDLK_LEFTBRACKET, KMOD_LGUI | KMOD_LCTRL)},
                  S{}},
        InputCase{
            "after Super is let go",
            E{key(SDLK_LGUI, KMOD_LGUI), key(SDLK_LGUI, KMOD_NONE, false), key(SDLK_m), text("m")},
            S{"char 109 0"}},
        InputCase{"Tab and Ctrl+I", E{key(SDLK_TAB), text("\t"), key(SDLK_i, KMOD_LCTRL)}, S{}},
        InputCase{"Ctrl+digit makes nothing", E{key(SDLK_1, KMOD_LCTRL), text("1")}, S{}},
        InputCase{"Alt+x and Alt+Enter",
                  E{key(SDLK_LALT, KMOD_LALT), key(SDLK_x, KMOD_LALT), text("x"),
                    key(SDLK_RETURN, KMOD_LALT)},
                  S{}},
        InputCase{
            "after Alt is let go",
            E{key(SDLK_LALT, KMOD_LALT), key(SDLK_LALT, KMOD_NONE, false), key(SDLK_x), text("x")},
            S{"char 120 0"}},
        InputCase{"AltGr makes characters", E{key(SDLK_q, KMOD_RALT | KMOD_MODE), text("@")},
                  S{"char 64 4"}},
        InputCase{"keys without a character",
                  E{key(SDLK_LEFT), key(SDLK_F1), key(SDLK_LSHIFT, KMOD_LSHIFT),
                    key(SDLK_LCTRL, KMOD_LCTRL)},
                  S{}},
        InputCase{"text beyond ASCII",
                  E{text("\xC3\xA9"
                         "a")},
                  S{"char 233 0", "char 97 0"}}));

// Buttons other than left and right produce nothing. A wheel event takes the position of the last
// motion, here (7, 8), and a flipped direction reverses the sign, so 2 becomes -2; a purely
// horizontal step is dropped. Of the two window events only the close counts, since being exposed
// is no input.
INSTANTIATE_TEST_SUITE_P(
    Mouse, InputTest,
    ::testing::Values(
        InputCase{"move", E{motion(10, 20, 5)}, S{"mouse 512 10 20 0 t5"}},
        InputCase{
            "left and right buttons",
            E{button(SDL_BUTTON_LEFT, true, 1, 2, 10), button(SDL_BUTTON_LEFT, false, 1, 2, 20),
              button(SDL_BUTTON_RIGHT, true, 3, 4, 30), button(SDL_BUTTON_RIGHT, false, 3, 4, 40)},
            S{"mouse 513 1 2 0 t10", "mouse 514 1 2 0 t20", "mouse 516 3 4 0 t30",
              "mouse 517 3 4 0 t40"}},
        InputCase{
            "middle and extra buttons make nothing",
            E{button(SDL_BUTTON_MIDDLE, true, 1, 1, 1), button(SDL_BUTTON_MIDDLE, false, 1, 1, 2),
              button(SDL_BUTTON_X1, true, 1, 1, 3)},
            S{}},
        InputCase{"wheel at the pointer, either direction",
                  E{motion(7, 8, 1), wheel(1, false), wheel(2, true), wheel(0, false, 3)},
                  S{"mouse 512 7 8 0 t1", "mouse 522 7 8 1 t0", "mouse 522 7 8 -2 t0"}},
        InputCase{"close button and quit",
                  E{windowEvent(SDL_WINDOWEVENT_CLOSE), windowEvent(SDL_WINDOWEVENT_EXPOSED)},
                  S{"close"}}));

// SDL_QUIT is not tied to a window, yet it must lead to the same message as the window's close
// button.
TEST(Input, AQuitFromTheSessionIsACloseRequest) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    InputTranslation tr;
    std::vector<RawMessage> out;
    translateEvent(e, tr, out);
    // Fatal on purpose: with an empty list the next line would read past the end.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, RawKind::closeRequest);
}

}  // namespace
}  // namespace quillow
