// Screen grabs and the two file forms a human can open: PPM and PNG.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testsupport/xtest.h"

namespace quillow::xtest {

namespace {

// Copies the root window of an X display into an Image of 0x00RRGGBB pixels and writes such an
// image out as binary PPM or as PNG. The grab opens its own connection and closes it again, so
// nothing is kept between calls. For PNG the whole file is built in memory: filtered rows are
// wrapped as zlib data, framed as checksummed chunks and written in one go. Both savers report
// success through the state of the output stream.
int shiftOf(unsigned long mask) {
    int s = 0;
    // The test for zero ends the loop on an empty mask, which has no set bit to stop at. 0xFF00
    // gives 8, and 0 gives 0.
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// CRC-32 as PNG chunks need it, lowest bit first. The table holds the effect of eight single-bit
// steps for each byte value and is rebuilt on every call.
uint32_t crc32(const uint8_t* data, size_t n) {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so these two are joined before it
    // is computed.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, crc32(body.data(), body.size()));
}

// Uncompressed zlib: stored blocks need no compressor.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
    // The two header bytes read as one big-endian number must divide by 31: 0x7801 is 30721, or 31
    // * 991.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // The body runs at least once, so empty input still yields the final block that the format
    // requires.
    do {
        // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465.
        const size_t len = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + len == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(len));
        z.push_back(static_cast<uint8_t>(len >> 8));
        // The length is followed by its complement, both low byte first: 4465 (0x1171) is written
        // as 71 11 8E EE.
        z.push_back(static_cast<uint8_t>(~len));
        z.push_back(static_cast<uint8_t>(~len >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
        pos += len;
    } while (pos < raw.size());
    // Adler-32 over the raw bytes, without the block headers. Reducing at each step keeps both
    // sums below 65521, so they fit in 16 bits each.
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(z, (b << 16) | a);
    return z;
}

}  // namespace

bool grabScreen(const XServer& server, Image& image) {
    Display* d = XOpenDisplay(server.name().c_str());
    if (d == nullptr) {
        return false;
    }
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, root, &a);
    XImage* x = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width),
                          static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    // The image is written only after this check, so a failed grab leaves the caller's old
    // contents alone.
    if (x == nullptr) {
        XCloseDisplay(d);
        return false;
    }
    image.width = a.width;
    image.height = a.height;
    image.pixels.assign(static_cast<size_t>(a.width) * static_cast<size_t>(a.height), 0);
    const int rs = shiftOf(x->red_mask);
    const int gs = shiftOf(x->green_mask);
    const int bs = shiftOf(x->blue_mask);
    for (int py = 0; py < a.height; ++py) {
        for (int px = 0; px < a.width; ++px) {
            const unsigned long p = XGetPixel(x, px, py);
            const auto r = static_cast<uint32_t>((p & x->red_mask) >> rs) & 0xFF;
            const auto g = static_cast<uint32_t>((p & x->green_mask) >> gs) & 0xFF;
            const auto b = static_cast<uint32_t>((p & x->blue_mask) >> bs) & 0xFF;
            image.pixels[static_cast<size_t>(py) * static_cast<size_t>(a.width) +
                         static_cast<size_t>(px)] = (r << 16) | (g << 8) | b;
        }
    }
    XDestroyImage(x);
    XCloseDisplay(d);
    return true;
}

bool savePpm(const Image& image, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (uint32_t p : image.pixels) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

bool savePng(const Image& image, const std::filesystem::path& path) {
    std::vector<uint8_t> raw;
    // Each row takes three bytes per pixel plus one filter byte: 2 x 2 pixels need 14 bytes.
    raw.reserve(static_cast<size_t>(image.height) * (static_cast<size_t>(image.width) * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(image.width));
    putBig32(header, static_cast<uint32_t>(image.height));
    // The three zeros select the standard compression and filter methods and no interlacing. With
    // both sizes the header has 13 bytes.
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", storedZlib(raw));
    putChunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace quillow::xtest
