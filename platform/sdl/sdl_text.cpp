/*
 * Finds, caches and draws fonts for one TextRenderer. openTextRenderer comes first; renderText
 * then asks loadFont for the font, which goes to findFontFile only for a spec not met before, and
 * blends the glyphs into the framebuffer. The cache in TextRenderer owns the open fonts until
 * closeTextRenderer releases them. When no font can be had, text is skipped and drawing goes on.
 */
#include "platform/sdl/sdl_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quillow {

namespace {

// Windows sizes fonts at 96 dots per inch: 24 points are 32 pixels.
constexpr unsigned int screenDpi = 96;

// The returned font belongs to the cache, so callers must not close it. The result may be nullptr.
TTF_Font* loadFont(TextRenderer& tr, const FontSpec& spec) {
    for (const LoadedFont& f : tr.fonts) {
        if (f.spec.face == spec.face && f.spec.points == spec.points &&
            f.spec.attributes == spec.attributes) {
            return f.font;
        }
    }
    TTF_Font* font = nullptr;
    const std::string file = findFontFile(tr, spec);
    if (!file.empty() && spec.points > 0) {
        // At 96 dpi a size of 24 points gives 24 * 96 / 72 = 32 pixels. Sizes of zero or less
        // never reach this call.
        font = TTF_OpenFontDPI(file.c_str(), spec.points, screenDpi, screenDpi);
    }
    if (font != nullptr) {
        // A family without a bold or italic face gets the style drawn for it.
        const char* style = TTF_FontFaceStyleName(font);
        const std::string faceStyle = style != nullptr ? style : "";
        int synthetic = TTF_STYLE_NORMAL;
        // The style is synthesised only when the face's own name lacks it; otherwise a real bold
        // face would be thickened again.
        if ((spec.attributes & FONT_BOLD) != 0 && faceStyle.find("Bold") == std::string::npos) {
            synthetic |= TTF_STYLE_BOLD;
        }
        if ((spec.attributes & FONT_ITALIC) != 0 && faceStyle.find("Italic") == std::string::npos &&
            faceStyle.find("Oblique") == std::string::npos) {
            synthetic |= TTF_STYLE_ITALIC;
        }
        TTF_SetFontStyle(font, synthetic);
    }
    // Failures are cached too, so a missing font costs one search and not one for each text drawn.
    tr.fonts.push_back(LoadedFont{spec, font});
    return font;
}

// Mixes each channel by alpha out of 255, with 127 added to round to the nearest value. Colour 255
// over 0 at alpha 128 gives (32640 + 127) / 255 = 128; alpha 255 gives the colour itself. The top
// byte of the result is zero.
uint32_t blend(uint32_t dst, uint32_t colour, uint32_t alpha) {
    const uint32_t inv = 255 - alpha;
    const uint32_t r = (((colour >> 16) & 0xFF) * alpha + ((dst >> 16) & 0xFF) * inv + 127) / 255;
    const uint32_t g = (((colour >> 8) & 0xFF) * alpha + ((dst >> 8) & 0xFF) * inv + 127) / 255;
    const uint32_t b = ((colour & 0xFF) * alpha + (dst & 0xFF) * inv + 127) / 255;
    return (r << 16) | (g << 8) | b;
}

}  // namespace

void openTextRenderer(TextRenderer& tr) {
    tr.config = FcInitLoadConfigAndFonts();
    // TTF_Init is not tried without a fontconfig configuration, so `ready` also tells
    // closeTextRenderer whether TTF_Quit is due.
    tr.ready = tr.config != nullptr && TTF_Init() == 0;
}

void closeTextRenderer(TextRenderer& tr) {
    // Fonts must be closed before TTF_Quit shuts the library down. The fields are reset
    // afterwards, so a second call does nothing.
    for (LoadedFont& f : tr.fonts) {
        if (f.font != nullptr) {
            TTF_CloseFont(f.font);
        }
    }
    tr.fonts.clear();
    if (tr.ready) {
        TTF_Quit();
    }
    if (tr.config != nullptr) {
        FcConfigDestroy(tr.config);
    }
    tr.config = nullptr;
    tr.ready = false;
}

std::string findFontFile(TextRenderer& tr, const FontSpec& spec) {
    if (tr.config == nullptr) {
        return {};
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        (spec.attributes & FONT_BOLD) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT,
                        (spec.attributes & FONT_ITALIC) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig requires both substitutions before FcFontMatch. The match is the nearest font, so
    // an absent face usually yields another family's file.
    FcConfigSubstitute(tr.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(tr.config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path points into `match`, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

PixelRect renderText(TextRenderer& tr, const Framebuffer& fb, int32_t x, int32_t y,
                     std::string_view text, uint32_t colour, const FontSpec& spec) {
    TTF_Font* font = tr.ready ? loadFont(tr, spec) : nullptr;
    if (font == nullptr) {
        if (!tr.warned) {
            std::fprintf(stderr, "quillow: no font found for \"%s\"; text is left out\n",
                         spec.face.c_str());
            tr.warned = true;
        }
        return PixelRect{0, 0, 0, 0};
    }
    // Single-byte text, as the program's own texts are.
    const std::string latin1(text);
    // The white is never seen: only the alpha of the glyphs is used, and blend puts in the real
    // colour.
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* glyphs = TTF_RenderText_Blended(font, latin1.c_str(), white);
    if (glyphs == nullptr) {
        return PixelRect{0, 0, 0, 0};
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    if (argb == nullptr) {
        return PixelRect{0, 0, 0, 0};
    }
    // 64-bit sums keep a position near INT32_MAX from overflowing.
    const int64_t x2 = int64_t{x} + argb->w;
    const int64_t y2 = int64_t{y} + argb->h;
    SDL_LockSurface(argb);
    // Clipping is done by the loop bounds. With x = -5 the first px is 0 and reads source column
    // 5.
    for (int64_t py = std::max<int64_t>(y, 0); py < std::min<int64_t>(y2, fb.height); ++py) {
        const auto* src = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + (py - y) * argb->pitch);
        // The framebuffer's pitch counts pixels, while the SDL surface's pitch above counts bytes.
        uint32_t* dst = fb.pixels + py * fb.pitch;
        for (int64_t px = std::max<int64_t>(x, 0); px < std::min<int64_t>(x2, fb.width); ++px) {
            const uint32_t alpha = src[px - x] >> 24;
            if (alpha != 0) {
                dst[px] = blend(dst[px], colour, alpha);
            }
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    // The box is not clipped to the framebuffer; only its far edges are held to INT32_MAX.
    return PixelRect{x, y, static_cast<int32_t>(std::min<int64_t>(x2, INT32_MAX)),
                     static_cast<int32_t>(std::min<int64_t>(y2, INT32_MAX))};
}

}  // namespace quillow
