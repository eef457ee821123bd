// Text through fontconfig and SDL_ttf: the font named by the toolkit's font
// (face, points at 96 dpi, bold/italic), drawn in one colour with its
// anti-aliased edges blended over what is already there.
#pragma once

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace quillow {

struct LoadedFont {
    FontSpec spec;
    TTF_Font* font = nullptr;  // nullptr: nothing found for this spec
};

struct TextRenderer {
    bool ready = false;   // TTF_Init and fontconfig went well
    bool warned = false;  // the "no font" line was printed
    FcConfig* config = nullptr;
    std::vector<LoadedFont> fonts;
};

void openTextRenderer(TextRenderer& tr);
void closeTextRenderer(TextRenderer& tr);
// The font file fontconfig picks for this face, size and style; empty when
// there is none.
std::string findFontFile(TextRenderer& tr, const FontSpec& spec);
// Draws into the framebuffer, clipped; returns the box the text covers.
PixelRect renderText(TextRenderer& tr, const Framebuffer& fb, int32_t x, int32_t y,
                     std::string_view text, uint32_t colour, const FontSpec& spec);

}  // namespace quillow
