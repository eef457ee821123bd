#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text.h"

namespace quillow {

namespace {

constexpr int fallbackRefreshHz = 60;

// How long a wait sleeps at most before it looks for a hang-up: a signal
// wakes no SDL wait, and may come to another thread anyway.
constexpr int hangUpCheckMs = 100;

// Set by the SIGHUP handler, taken by the backend. A signal handler has no
// backend to reach and may safely do no more than store to such a flag, so
// it is the one variable at file scope.
volatile std::sig_atomic_t hungUp = 0;

void noteHangUp(int) { hungUp = 1; }

class SdlBackend : public Backend {
public:
    SdlBackend() { openTextRenderer(text_); }

    ~SdlBackend() override {
        closeChime(chime_);
        closeTextRenderer(text_);
        destroyWindow();
        SDL_Quit();
    }

    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // The window is made borderless over the whole display from the start,
    // so that going full screen changes nothing but a flag. Without a window
    // manager, desktop full screen alone leaves a window at its old size
    // while SDL reports the new one, and moving or remaking the window
    // afterwards leaves pointer positions relative to the old place in the
    // queue. The program only ever shows this window full screen; the size
    // it asks for before that does not matter.
    bool createWindow(std::string_view title, int32_t x, int32_t y, int32_t width,
                      int32_t height) override {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        title_ = std::string(title);
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(0, &bounds) != 0) {
            return false;
        }
        window_ = SDL_CreateWindow(title_.c_str(), bounds.x, bounds.y, bounds.w, bounds.h,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
        if (window_ == nullptr) {
            return false;
        }
        attachSurface();
        return true;
    }

    void showWindow() override {
        if (window_ == nullptr) {
            return;
        }
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
        fullPresent_ = true;
    }

    void makeFullscreen() override {
        if (window_ == nullptr) {
            return;
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0) {
            SDL_RaiseWindow(window_);
            SDL_SetWindowInputFocus(window_);
        }
        attachSurface();
    }

    void destroyWindow() override {
        freeShadow();
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        surface_ = nullptr;
        frame_ = Framebuffer{};
        pointerKnown_ = false;
    }

    ClientRect clientRect() override {
        if (window_ == nullptr) {
            return ClientRect{0, 0, 0, 0};
        }
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        const Framebuffer fb = framebuffer();
        return ClientRect{x, y, fb.width, fb.height};
    }

    bool present(const DirtyArea& dirty, bool beforeWait) override {
        if (window_ == nullptr || surface_ == nullptr) {
            return true;
        }
        const uint32_t now = SDL_GetTicks();
        if (!beforeWait && now - lastPresentMs_ < refreshMs_) {
            return false;  // the screen could not show it yet
        }
        lastPresentMs_ = now;
        if (fullPresent_ || isEmpty(dirty.bounds)) {
            presentWhole();
            return true;
        }
        rects_.clear();
        for (const PixelRect& r : rectsToPresent(dirty)) {
            rects_.push_back(SDL_Rect{r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1});
            copyShadow(rects_.back());
        }
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
        return true;
    }

    bool pollMessage(RawMessage& message) override {
        takeHangUp();
        SDL_Event e;
        while (pending_.empty() && SDL_PollEvent(&e) != 0) {
            handle(e);
        }
        return takePending(message);
    }

    bool waitMessage(RawMessage& message) override {
        SDL_Event e;
        while (pending_.empty()) {
            takeHangUp();
            if (!pending_.empty()) {
                break;
            }
            if (SDL_WaitEventTimeout(&e, hangUpCheckMs) != 0) {
                handle(e);
            } else if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
                return false;  // no event can ever come
            }
        }
        return takePending(message);
    }

    // The motion events are the truth while the window has the pointer (the
    // global state can lag behind a jump of the pointer), the newest one
    // still waiting in SDL's queue included. Otherwise, before the window is
    // shown, and after the window itself moved, the global state.
    Point pointerScreenPos() override {
        SDL_PumpEvents();
        if (window_ != nullptr && SDL_GetMouseFocus() == window_) {
            SDL_Event motions[256];
            const int n =
                SDL_PeepEvents(motions, 256, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
            if (n > 0) {
                return screenPoint(motions[n - 1].motion.x, motions[n - 1].motion.y);
            }
            if (pointerKnown_) {
                return pointer_;
            }
        }
        int gx = 0;
        int gy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        return Point{gx, gy};
    }

    void beep(int32_t type) override {
        (void)type;  // every type is the information sound
        playChime(chime_);
    }

    void sleep(double seconds) override {
        const double ms = seconds * 1000.0;
        SDL_Delay(ms >= 4.0e9 ? 4'000'000'000u : static_cast<Uint32>(ms + 0.5));
    }

    PixelRect drawText(int32_t x, int32_t y, std::string_view text, uint32_t colour,
                       const FontSpec& font) override {
        return renderText(text_, framebuffer(), x, y, text, colour, font);
    }

private:
    void attachSurface() {
        // SDL remakes the surface after a size change, and the old pixels
        // are still readable until it does: the drawing is kept across.
        keep_.clear();
        int keptWidth = 0;
        int keptHeight = 0;
        if (surface_ != nullptr && shadow_ == nullptr) {
            keptWidth = surface_->w;
            keptHeight = surface_->h;
            for (int y = 0; y < keptHeight; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch);
                keep_.insert(keep_.end(), row, row + keptWidth);
            }
        }
        surface_ = window_ != nullptr ? SDL_GetWindowSurface(window_) : nullptr;
        if (surface_ == nullptr) {
            freeShadow();
            frame_ = Framebuffer{};
            return;
        }
        if (!keep_.empty()) {
            const int w = std::min(keptWidth, surface_->w);
            for (int y = 0; y < std::min(keptHeight, surface_->h); ++y) {
                std::copy_n(keep_.data() + static_cast<size_t>(y) * static_cast<size_t>(keptWidth),
                            w,
                            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) +
                                                        y * surface_->pitch));
            }
            keep_.clear();
        }
        // The toolkit draws 0x00RRGGBB words straight into the surface (a
        // separate buffer would cost one more copy of every changed pixel
        // per present); a screen of any other form gets a buffer of that
        // form, copied over at each present.
        const uint32_t format = surface_->format->format;
        const bool drawable =
            format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
        if (drawable) {
            freeShadow();
        } else if (shadow_ == nullptr || shadow_->w != surface_->w || shadow_->h != surface_->h) {
            freeShadow();
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                     SDL_PIXELFORMAT_RGB888);
        }
        SDL_DisplayMode mode{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        const int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                           ? mode.refresh_rate
                           : fallbackRefreshHz;
        refreshMs_ = static_cast<uint32_t>(1000 / hz);
        fullPresent_ = true;
        SDL_Surface* drawn = shadow_ != nullptr ? shadow_ : surface_;
        frame_ = Framebuffer{static_cast<uint32_t*>(drawn->pixels), drawn->w, drawn->h,
                             drawn->pitch / 4};
    }

    void presentWhole() {
        if (window_ == nullptr || surface_ == nullptr) {
            return;
        }
        copyShadow(SDL_Rect{0, 0, surface_->w, surface_->h});
        SDL_UpdateWindowSurface(window_);
        fullPresent_ = false;
    }

    void freeShadow() {
        if (shadow_ != nullptr) {
            SDL_FreeSurface(shadow_);
            shadow_ = nullptr;
        }
    }

    void copyShadow(SDL_Rect r) {
        if (shadow_ != nullptr) {
            SDL_Rect dst = r;
            SDL_BlitSurface(shadow_, &r, surface_, &dst);
        }
    }

    Point screenPoint(int32_t x, int32_t y) {
        int wx = 0;
        int wy = 0;
        SDL_GetWindowPosition(window_, &wx, &wy);
        return Point{wx + x, wy + y};
    }

    void handle(const SDL_Event& e) {
        if (window_ != nullptr && e.type == SDL_MOUSEMOTION) {
            pointer_ = screenPoint(e.motion.x, e.motion.y);
            pointerKnown_ = true;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    attachSurface();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_LEAVE:
                    pointerKnown_ = false;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The screen lost the window's pixels; the drawing is whole
                    // at every message step, so it goes back at once.
                    presentWhole();
                    break;
                default:
                    break;
            }
        }
        std::vector<RawMessage> out;
        translateEvent(e, input_, out);
        pending_.insert(pending_.end(), out.begin(), out.end());
    }

    // A hang-up asks what a close from the window system asks: one close
    // request, however many signals came before it was taken.
    void takeHangUp() {
        if (hungUp != 0) {
            hungUp = 0;
            pending_.push_back(RawMessage{RawKind::closeRequest, 0, 0, 0, 0, 0, SDL_GetTicks()});
        }
    }

    bool takePending(RawMessage& message) {
        if (pending_.empty()) {
            return false;
        }
        message = pending_.front();
        pending_.pop_front();
        return true;
    }

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Surface* shadow_ = nullptr;
    bool fullPresent_ = true;
    bool pointerKnown_ = false;  // pointer_ comes from a motion in the window
    Point pointer_{0, 0};
    uint32_t refreshMs_ = 1000 / fallbackRefreshHz;
    uint32_t lastPresentMs_ = 0;
    std::vector<SDL_Rect> rects_;
    std::vector<uint32_t> keep_;
    std::string title_;
    std::deque<RawMessage> pending_;
    InputTranslation input_;
    TextRenderer text_;
    Chime chime_;
};

// The drivers that show a window to someone. SDL would otherwise fall back
// to its offscreen driver, where the program would run unseen and forever.
constexpr const char* displayDrivers[] = {"x11", "wayland"};

bool initVideo(std::string& error) {
    QuietStderr quiet;  // a missing Wayland prints its own complaint
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    if (forced != nullptr && *forced != '\0') {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        error = SDL_GetError();
        return false;
    }
    for (const char* driver : displayDrivers) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        if (!error.empty()) {
            error += "; ";
        }
        error += SDL_GetError();
        SDL_Quit();
    }
    return false;
}

// SDL turns SIGINT and SIGTERM into a quit, which reaches the window as a
// close; a hang-up (the terminal or the session going away) asks the same.
// It goes through a flag of its own, not through SIGTERM: SDL catches no
// SIGTERM that was ignored from the start, and that one is the user's.
void closeOnHangUp() {
    struct sigaction current {};
    // Left alone when ignored from the start, as under nohup.
    if (sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction onHangUp {};
        onHangUp.sa_handler = noteHangUp;
        sigemptyset(&onHangUp.sa_mask);
        onHangUp.sa_flags = SA_RESTART;  // reads and writes elsewhere go on unbroken
        sigaction(SIGHUP, &onHangUp, nullptr);
    }
}

}  // namespace

std::unique_ptr<Backend> createSdlBackend(std::string& error) {
    // A window surface through a hidden OpenGL renderer costs several times
    // more per present than plain framebuffer updates.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    error.clear();
    if (!initVideo(error)) {
        SDL_Quit();
        return nullptr;
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        error = "no display found";
        SDL_Quit();
        return nullptr;
    }
    SDL_StartTextInput();
    closeOnHangUp();
    return std::make_unique<SdlBackend>();
}

}  // namespace quillow
