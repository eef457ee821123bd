// Drawing into the framebuffer: background, rectangles, text, colours.
// Everything is clipped to the client area, so any coordinates are safe.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/backend.h"
#include "platform/toolkit.h"
#include "platform/toolkit_state.h"

namespace quillow {

namespace {

// Updating changed rectangles one by one beats one update of their bounding
// box only while they are few and cover under about 1 % of the screen;
// beyond either limit a present takes the bounding box.
constexpr size_t maxDirtyRects = 256;
constexpr int64_t rectShareDivisor = 100;

// Reading a pixel before writing it costs a second trip to memory that the
// display server has just read; worth it only while most rectangles are
// drawn over their own colour.
constexpr int32_t trendLimit = 8;
constexpr uint32_t trendSampleEvery = 8;

// The classic Windows colour scheme, 0x00BBGGRR, by system colour index.
constexpr std::array<int32_t, 21> systemColours = {
    rgb(192, 192, 192),  // 0 scroll bar
    rgb(0, 128, 128),    // 1 desktop
    rgb(0, 0, 128),      // 2 active caption
    rgb(128, 128, 128),  // 3 inactive caption
    rgb(192, 192, 192),  // 4 menu
    rgb(255, 255, 255),  // 5 window
    rgb(0, 0, 0),        // 6 window frame
    rgb(0, 0, 0),        // 7 menu text
    rgb(0, 0, 0),        // 8 window text
    rgb(255, 255, 255),  // 9 caption text
    rgb(192, 192, 192),  // 10 active border
    rgb(192, 192, 192),  // 11 inactive border
    rgb(128, 128, 128),  // 12 application workspace
    rgb(0, 0, 128),      // 13 highlight
    rgb(255, 255, 255),  // 14 highlight text
    rgb(192, 192, 192),  // 15 button face
    rgb(128, 128, 128),  // 16 button shadow
    rgb(128, 128, 128),  // 17 grey text
    rgb(0, 0, 0),        // 18 button text
    rgb(192, 192, 192),  // 19 inactive caption text
    rgb(255, 255, 255),  // 20 button highlight
};

int32_t clampTo(int64_t v, int32_t limit) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit));
}

// Four pixels at a time. Rows of cells are short (7, 15 or 31 pixels), so a row
// is covered by whole blocks and one last block that ends at the row's end,
// overlapping the one before it, never by a pixel loop.
using Pixels4 = uint32_t __attribute__((vector_size(16)));

Pixels4 load4(const uint32_t* p) {
    Pixels4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(uint32_t* p, Pixels4 v) { std::memcpy(p, &v, sizeof v); }

bool rowsDiffer(const uint32_t* row, size_t pitch, size_t width, int32_t rows, uint32_t colour) {
    if (width < 4) {
        uint32_t diff = 0;
        for (int32_t y = 0; y < rows; ++y, row += pitch) {
            for (size_t i = 0; i < width; ++i) {
                diff |= row[i] ^ colour;
            }
        }
        return diff != 0;
    }
    const Pixels4 c = {colour, colour, colour, colour};
    const size_t tail = width - 4;
    Pixels4 diff = {0, 0, 0, 0};
    for (int32_t y = 0; y < rows; ++y, row += pitch) {
        for (size_t i = 0; i < tail; i += 4) {
            diff |= load4(row + i) ^ c;
        }
        diff |= load4(row + tail) ^ c;
    }
    return (diff[0] | diff[1] | diff[2] | diff[3]) != 0;
}

void fillRows(uint32_t* row, size_t pitch, size_t width, int32_t rows, uint32_t colour) {
    if (width < 4) {
        for (int32_t y = 0; y < rows; ++y, row += pitch) {
            std::fill_n(row, width, colour);
        }
        return;
    }
    const Pixels4 c = {colour, colour, colour, colour};
    const size_t tail = width - 4;
    for (int32_t y = 0; y < rows; ++y, row += pitch) {
        for (size_t i = 0; i < tail; i += 4) {
            store4(row + i, c);
        }
        store4(row + tail, c);
    }
}

// Whether rectangles mostly change: a running score, up for each change and
// down for each rectangle drawn over its own colour.
void followTrend(ToolkitState& st, bool changed) {
    st.changeTrend = std::clamp(st.changeTrend + (changed ? 1 : -1), -trendLimit, trendLimit);
}

uint32_t* firstRow(const Framebuffer& fb, const PixelRect& r) {
    return fb.pixels + static_cast<size_t>(r.y1) * static_cast<size_t>(fb.pitch) +
           static_cast<size_t>(r.x1);
}

// Fills r (already clipped) and tells whether any pixel changed. Pixels
// that already hold the colour are only read: an unchanged cell then costs
// no present, and no write into memory the display server has just read
// (writing there costs more than reading). All loads come before the
// stores, as a load overlapping a store just made would wait for it.
bool fillPixels(const Framebuffer& fb, const PixelRect& r, uint32_t colour) {
    const size_t width = static_cast<size_t>(r.x2 - r.x1);
    const size_t pitch = static_cast<size_t>(fb.pitch);
    uint32_t* row = firstRow(fb, r);
    const int32_t rows = r.y2 - r.y1;
    if (!rowsDiffer(row, pitch, width, rows, colour)) {
        return false;
    }
    fillRows(row, pitch, width, rows, colour);
    return true;
}

void growBounds(PixelRect& bounds, const PixelRect& r) {
    if (isEmpty(bounds)) {
        bounds = r;
        return;
    }
    bounds.x1 = std::min(bounds.x1, r.x1);
    bounds.y1 = std::min(bounds.y1, r.y1);
    bounds.x2 = std::max(bounds.x2, r.x2);
    bounds.y2 = std::max(bounds.y2, r.y2);
}

PixelRect clipRect(const Framebuffer& fb, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return PixelRect{clampTo(x1, fb.width), clampTo(y1, fb.height), clampTo(x2, fb.width),
                     clampTo(y2, fb.height)};
}

void fillClipped(Toolkit& tk, const Framebuffer& fb, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                 uint32_t colour) {
    const PixelRect r = clipRect(fb, x1, y1, x2, y2);
    if (isEmpty(r)) {
        return;
    }
    ToolkitState& st = tk.state();
    if (st.changeTrend > 0) {
        // Most rectangles change: write without reading first, and look at
        // one pixel now and then to notice when that stops.
        uint32_t* row = firstRow(fb, r);
        if (++st.fillCount % trendSampleEvery == 0) {
            followTrend(st, *row != colour);
        }
        fillRows(row, static_cast<size_t>(fb.pitch), static_cast<size_t>(r.x2 - r.x1), r.y2 - r.y1,
                 colour);
        markDirty(st, r, fb);
        return;
    }
    const bool changed = fillPixels(fb, r, colour);
    followTrend(st, changed);
    if (changed) {
        markDirty(st, r, fb);
    }
}

}  // namespace

void markDirty(ToolkitState& st, const PixelRect& r, const Framebuffer& fb) {
    DirtyArea& d = st.dirty;
    growBounds(d.bounds, r);
    if (d.overflowed) {
        return;
    }
    d.rectArea += int64_t{r.x2 - r.x1} * (r.y2 - r.y1);
    if (d.rects.size() < maxDirtyRects &&
        d.rectArea * rectShareDivisor < int64_t{fb.width} * fb.height) {
        d.rects.push_back(r);
    } else {
        d.overflowed = true;
        d.rects.clear();
    }
}

std::span<const PixelRect> rectsToPresent(const DirtyArea& dirty) {
    if (dirty.overflowed) {
        return {&dirty.bounds, 1};
    }
    return dirty.rects;
}

void markAllDirty(Toolkit& tk) {
    const Framebuffer& fb = tk.backend().framebuffer();
    DirtyArea& d = tk.state().dirty;
    d.bounds = PixelRect{0, 0, fb.width, fb.height};
    d.rects.clear();
    d.overflowed = true;
}

void clearToBackground(Toolkit& tk) {
    const Framebuffer& fb = tk.backend().framebuffer();
    fillPixels(fb, PixelRect{0, 0, fb.width, fb.height}, tk.state().background);
    markAllDirty(tk);
}

int32_t getSystemColor(Toolkit& tk, int32_t index) {
    (void)tk;
    if (index < 0 || index >= static_cast<int32_t>(systemColours.size())) {
        return BLACK;
    }
    return systemColours[static_cast<size_t>(index)];
}

void setWindowBackground(Toolkit& tk, WindowId id, int32_t colour) {
    ToolkitState& st = tk.state();
    if (!windowAlive(st, id)) {
        return;
    }
    // -n names system colour n - 1; INT32_MIN has no positive twin.
    const int32_t value =
        colour < 0 ? getSystemColor(tk, static_cast<int32_t>(-static_cast<int64_t>(colour) - 1))
                   : colour;
    st.background = toPixel(value);
    clearToBackground(tk);
}

void setPenColor(Toolkit& tk, WindowId id, int32_t colour) {
    ToolkitState& st = tk.state();
    if (windowAlive(st, id)) {
        st.pen = toPixel(colour);
    }
}

void drawRectangle(Toolkit& tk, WindowId id, int32_t filled, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2) {
    ToolkitState& st = tk.state();
    if (!windowAlive(st, id)) {
        return;
    }
    const Framebuffer& fb = tk.backend().framebuffer();
    // Corners in either order describe the same rectangle.
    const int64_t left = std::min(x1, x2);
    const int64_t right = std::max(x1, x2);
    const int64_t top = std::min(y1, y2);
    const int64_t bottom = std::max(y1, y2);
    if (left == right || top == bottom) {
        return;
    }
    if (filled != 0) {
        fillClipped(tk, fb, left, top, right, bottom, st.pen);
        return;
    }
    fillClipped(tk, fb, left, top, right, top + 1, st.pen);
    fillClipped(tk, fb, left, bottom - 1, right, bottom, st.pen);
    fillClipped(tk, fb, left, top, left + 1, bottom, st.pen);
    fillClipped(tk, fb, right - 1, top, right, bottom, st.pen);
}

void setFont(Toolkit& tk, WindowId id, std::string_view face, int32_t points, int32_t attributes) {
    ToolkitState& st = tk.state();
    if (windowAlive(st, id)) {
        st.font = FontSpec{std::string(face), points, attributes};
    }
}

void setFontColor(Toolkit& tk, WindowId id, int32_t colour) {
    ToolkitState& st = tk.state();
    if (windowAlive(st, id)) {
        st.fontColour = toPixel(colour);
    }
}

void printText(Toolkit& tk, WindowId id, int32_t x, int32_t y, std::string_view text) {
    ToolkitState& st = tk.state();
    if (!windowAlive(st, id) || text.empty()) {
        return;
    }
    const PixelRect drawn = tk.backend().drawText(x, y, text, st.fontColour, st.font);
    const Framebuffer& fb = tk.backend().framebuffer();
    const PixelRect r = clipRect(fb, drawn.x1, drawn.y1, drawn.x2, drawn.y2);
    if (!isEmpty(r)) {
        markDirty(st, r, fb);
    }
}

}  // namespace quillow
