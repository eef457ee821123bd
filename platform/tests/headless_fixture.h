// A toolkit over the headless backend with its one window made.
#pragma once

#include <memory>

#include "platform/headless.h"
#include "platform/toolkit.h"

namespace quillow {

struct HeadlessFixture {
    explicit HeadlessFixture(int32_t width = 1024, int32_t height = 768)
        : owned(std::make_unique<HeadlessBackend>(width, height)),
          screen(*owned),
          tk(std::move(owned)),
          id(createEx(tk, WINDOW, "Quillow", 0, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, 0, 0)) {}

    std::unique_ptr<HeadlessBackend> owned;
    HeadlessBackend& screen;
    Toolkit tk;
    WindowId id;
};

}  // namespace quillow
