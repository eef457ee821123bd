/*
 * Sorts SDL events into characters, mouse messages and close requests, appended to the caller's
 * list in the order they arrive. A typed key may reach translateEvent twice, as a key press and as
 * text, so keyCharacter takes the keys that make no usable text and the text branch takes the
 * rest. The modifiers and pointer position kept in InputTranslation link the events: text, mouse
 * and wheel handling read what earlier ones stored. One InputTranslation must therefore see the
 * events of a window in their order.
 */
#include "platform/sdl/sdl_input.h"

#include <cstdint>
#include <vector>

namespace quillow {

namespace {

constexpr int32_t tabCharacter = 9;

// Either key of a pair sets the bit, since the KMOD masks cover left and right. Alt counts here
// even with the mode key down, unlike in altHeld.
int32_t shiftMask(uint16_t mods) {
    return ((mods & KMOD_SHIFT) != 0 ? SHIFT_MASK : 0) |
           ((mods & KMOD_CTRL) != 0 ? CONTROL_MASK : 0) | ((mods & KMOD_ALT) != 0 ? ALT_MASK : 0);
}

// AltGr (reported as the mode key) makes characters; a plain Alt makes
// system keys, never characters.
bool altHeld(uint16_t mods) { return (mods & KMOD_ALT) != 0 && (mods & KMOD_MODE) == 0; }
// The mode key rules out Ctrl, so an AltGr that also reports Ctrl still types its character.
bool controlHeld(uint16_t mods) { return (mods & KMOD_CTRL) != 0 && (mods & KMOD_MODE) == 0; }
// A key pressed with the Windows (Super) key makes no character either.
bool noCharacterHeld(uint16_t mods) { return altHeld(mods) || (mods & KMOD_GUI) != 0; }

void addCharacter(std::vector<RawMessage>& out, int32_t code, uint16_t mods) {
    // Tab is dropped here for every source. The Tab key itself has no case in keyCharacter, so in
    // practice this catches Ctrl+I, which works out as 9.
    if (code == tabCharacter) {
        return;
    }
    out.push_back(characterMessage(code, shiftMask(mods)));
}

// The characters that arrive only as keys, never as text: Enter, Escape,
// Backspace and the control codes of Ctrl with a letter, [, \, ] or space.
int32_t keyCharacter(const SDL_Keysym& key) {
    // A result of 0 means that the key gives no character here; a printable one then comes with
    // SDL_TEXTINPUT.
    const bool control = controlHeld(key.mod);
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return control ? 10 : 13;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_BACKSPACE:
            return control ? 127 : 8;
        case SDLK_LEFTBRACKET:
            return control ? 27 : 0;
        case SDLK_BACKSLASH:
            return control ? 28 : 0;
        case SDLK_RIGHTBRACKET:
            return control ? 29 : 0;
        case SDLK_SPACE:
            return control ? 32 : 0;  // without Ctrl it comes as text
        default:
            break;
    }
    if (control && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        // SDL's letter key codes are the lower-case ASCII codes whatever Shift does, so Ctrl+A
        // gives 1 and Ctrl+Z gives 26.
        return static_cast<int32_t>(key.sym - SDLK_a) + 1;  // Ctrl+I is Tab, dropped later
    }
    return 0;
}

// Decodes UTF-8 text into code points; a broken sequence gives nothing.
std::vector<int32_t> codePoints(const char* text) {
    std::vector<int32_t> codes;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // The lead byte tells how many continuation bytes follow, and each adds six bits: C3 A9 starts
    // as 3, then (3 << 6) | 0x29 gives 233. Decoding stops at the first broken sequence, keeping
    // the characters before it and losing the rest.
    while (*p != 0) {
        int32_t code = 0;
        int more = 0;
        if (*p < 0x80) {
            code = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            code = *p & 0x1F;
            more = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            code = *p & 0x0F;
            more = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            code = *p & 0x07;
            more = 3;
        } else {
            return codes;
        }
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            // The closing zero byte fails this test too, so a sequence cut short cannot run past
            // the end of the text.
            if ((*p & 0xC0) != 0x80) {
                return codes;
            }
            code = (code << 6) | (*p & 0x3F);
        }
        codes.push_back(code);
    }
    return codes;
}

void addMouse(std::vector<RawMessage>& out, int32_t message, int32_t x, int32_t y, uint32_t time,
              uint16_t mods, int32_t wheel) {
    out.push_back(mouseMessage(message, x, y, time, shiftMask(mods), wheel));
}

int32_t buttonMessage(uint8_t button, bool down) {
    if (button == SDL_BUTTON_LEFT) {
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
    if (button == SDL_BUTTON_RIGHT) {
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    }
    return 0;  // middle and extra buttons make no message
}

}  // namespace

// Needs the same `tr` from call to call; `out` is only appended to, so messages already waiting
// there stay.
void translateEvent(const SDL_Event& event, InputTranslation& tr, std::vector<RawMessage>& out) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            // Stored before the early return, because text and mouse events carry no modifiers of
            // their own and depend on this value.
            tr.mods = event.key.keysym.mod;
            if (noCharacterHeld(tr.mods)) {
                return;
            }
            const int32_t code = keyCharacter(event.key.keysym);
            if (code != 0) {
                addCharacter(out, code, tr.mods);
            }
            return;
        }
        case SDL_KEYUP:
            tr.mods = event.key.keysym.mod;
            return;
        case SDL_TEXTINPUT:
            // The text of a key pressed with Alt, Super or Ctrl is no character of ours.
            if (noCharacterHeld(tr.mods) || controlHeld(tr.mods)) {
                return;
            }
            for (int32_t code : codePoints(event.text.text)) {
                // Control codes and 127 are left to the key branch; taking them here as well could
                // deliver one key twice.
                if (code >= 32 && code != 127) {
                    addCharacter(out, code, tr.mods);
                }
            }
            return;
        case SDL_MOUSEMOTION:
            tr.pointerX = event.motion.x;
            tr.pointerY = event.motion.y;
            addMouse(out, WM_MOUSEMOVE, event.motion.x, event.motion.y, event.motion.timestamp,
                     tr.mods, 0);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            tr.pointerX = event.button.x;
            tr.pointerY = event.button.y;
            const int32_t message =
                buttonMessage(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
            if (message != 0) {
                addMouse(out, message, event.button.x, event.button.y, event.button.timestamp,
                         tr.mods, 0);
            }
            return;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports the opposite sign, which is undone here. A purely sideways
            // scroll has y = 0 and makes no message.
            int32_t steps = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                steps = -steps;
            }
            if (steps != 0) {
                // The position comes from the last motion or button event, and is 0, 0 before the
                // first.
                addMouse(out, WM_MOUSEWHEEL, tr.pointerX, tr.pointerY, event.wheel.timestamp,
                         tr.mods, steps);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.push_back(
                    RawMessage{RawKind::closeRequest, 0, 0, 0, 0, 0, event.window.timestamp});
            }
            return;
        case SDL_QUIT:  // a signal or the session ending
            out.push_back(RawMessage{RawKind::closeRequest, 0, 0, 0, 0, 0, event.quit.timestamp});
            return;
        default:
            return;
    }
}

}  // namespace quillow
