/*
 * Runs the LV2 UI as a host would on an X display. The constructor opens the display, creates and
 * maps a parent window, loads the library with dlopen, asks for UI descriptor 0 and instantiates
 * it. The features it passes are urid:map, the parent window, ui:resize and the idle interface.
 * Each failure stops construction and leaves a message in error_, so callers check error() first.
 * Tests then send port events and idle the UI so it handles X events and redraws. They inject
 * pointer and key input through XTest and read the UI window back into a Picture. Everything the
 * UI writes lands in written_ through writeCall.
 */
#include "tests/lv2/ui/ui_host.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "lv2/report_protocol.h"

namespace kestrune::lv2_test {

namespace {

// Shift 16 selects red, 8 green and 0 blue from a 0xRRGGBB pixel.
int channelDistance(uint32_t pixel, int shift, uint8_t wanted) {
    return std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>(wanted));
}

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

bool Picture::is(int x, int y, const lv2::ui::Colour& colour, int tolerance) const {
    // Points outside the picture never match, so count accepts rectangles that run past its edges.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return false;
    }
    const uint32_t pixel = at(x, y);
    return channelDistance(pixel, 16, colour.red8()) <= tolerance &&
           channelDistance(pixel, 8, colour.green8()) <= tolerance &&
           channelDistance(pixel, 0, colour.blue8()) <= tolerance;
}

int Picture::count(int x0, int y0, int x1, int y1, const lv2::ui::Colour& colour) const {
    int found = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            found += is(x, y, colour) ? 1 : 0;
        }
    }
    return found;
}

bool Picture::writePng(const std::string& path) const {
    // A new RGB24 surface uses the same 0xRRGGBB word layout as pixels, so rows copy unchanged.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Flush before writing into the surface's data directly and mark it dirty afterwards, as cairo
    // requires for direct pixel access.
    cairo_surface_flush(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are copied one at a time because the surface stride may be wider than width * 4
        // bytes.
        std::memcpy(data + y * stride, &pixels[static_cast<size_t>(y * width)],
                    static_cast<size_t>(width) * sizeof(uint32_t));
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

UiHost::UiHost(const std::string& library, int width, int height) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        error_ = "cannot open the X display (DISPLAY=" +
                 std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + ")";
        return;
    }
    const int screen = DefaultScreen(display_);
    parent_ =
        XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display_, parent_);
    // Syncing makes the parent exist on the server before its id goes to the UI.
    XSync(display_, False);

    // RTLD_NOW resolves every symbol at load so unresolved ones fail here; RTLD_LOCAL keeps the
    // library's symbols out of the global namespace.
    library_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        error_ = dlerror();
        return;
    }
    using Entry = const LV2UI_Descriptor* (*)(uint32_t);
    const auto entry = reinterpret_cast<Entry>(dlsym(library_, "lv2ui_descriptor"));
    descriptor_ = entry ? entry(0) : nullptr;
    if (!descriptor_) {
        error_ = "no lv2ui_descriptor(0) in " + library;
        return;
    }
    const LV2_Feature parentFeature{LV2_UI__parent,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(parent_))};
    const LV2_Feature resizeFeature{LV2_UI__resize, &hostResize_};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    const LV2_Feature* features[] = {map_.mapFeatureEntry(), &parentFeature, &resizeFeature,
                                     &idleFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    // The host passes itself as the controller so the static writeCall can find it again.
    handle_ = descriptor_->instantiate(descriptor_, "urn:kestrune:loop", "", writeCall, this,
                                       &widget, features);
    if (!handle_) {
        error_ = "instantiate failed";
        return;
    }
    // The returned widget is the UI's X window id carried in a pointer.
    uiWindow_ = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
    idle_ = static_cast<const LV2UI_Idle_Interface*>(
        descriptor_->extension_data(LV2_UI__idleInterface));
    // A missing idle interface is recorded, but the UI stays instantiated and idle() then skips
    // the call.
    if (!idle_) {
        error_ = "no idle interface";
    }
    idle();
}

UiHost::~UiHost() {
    // The UI is cleaned up before its library is unloaded and before the parent window goes.
    cleanUpUi();
    if (library_) {
        dlclose(library_);
    }
    if (display_) {
        // destroyParentWindow sets parent_ to 0, so the parent is not destroyed twice.
        if (parent_) {
            XDestroyWindow(display_, parent_);
        }
        XCloseDisplay(display_);
    }
}

void UiHost::cleanUpUi() {
    // Nulling handle_ makes a later call, such as from the destructor, do nothing.
    if (handle_) {
        descriptor_->cleanup(handle_);
        handle_ = nullptr;
    }
}

void UiHost::destroyParentWindow() {
    XDestroyWindow(display_, parent_);
    XSync(display_, False);
    parent_ = 0;
}

void UiHost::writeCall(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                       const void* buffer) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // The bytes are copied into written_ so they remain after the call returns.
    static_cast<UiHost*>(controller)->written_.push_back({port, protocol, {bytes, bytes + size}});
}

int UiHost::resizeCall(LV2UI_Feature_Handle handle, int width, int height) {
    auto* host = static_cast<UiHost*>(handle);
    host->requestedWidth_ = width;
    host->requestedHeight_ = height;
    // Returning 0 accepts the request; only the size is recorded, and no window changes.
    return 0;
}

void UiHost::sendReport(uint32_t port, const ReportAtom& atom) {
    // Atom reports use the atom:eventTransfer protocol, mapped to its URID here.
    descriptor_->port_event(handle_, port, atom.size(), map_.map(LV2_ATOM__eventTransfer),
                            atom.data());
}

void UiHost::setControl(uint32_t port, float value) {
    // Protocol 0 passes a plain float control value.
    descriptor_->port_event(handle_, port, sizeof value, 0, &value);
}

void UiHost::idle(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // do-while runs at least one round, even for 0 ms. Each round syncs with X, idles the UI and
    // sleeps 10 ms.
    do {
        XSync(display_, False);
        if (idle_) {
            idle_->idle(handle_);
        }
        pause(10);
    } while (std::chrono::steady_clock::now() < end);
}

bool UiHost::idleUntilWritten(size_t before) {
    // Runs at most 100 rounds of about 10 ms each, roughly a second, and stops as soon as written_
    // grows past before.
    for (int round = 0; round < 100 && written_.size() <= before; ++round) {
        idle(10);
    }
    return written_.size() > before;
}

Picture UiHost::grab() {
    // Idling first lets pending drawing reach the window.
    idle();
    Picture picture;
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, uiWindow_, &attributes);
    XImage* image = XGetImage(display_, uiWindow_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // If the image cannot be read, the result is an empty 0 by 0 picture.
    if (!image) {
        return picture;
    }
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<size_t>(picture.width * picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.pixels[static_cast<size_t>(y * picture.width + x)] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return picture;
}

void UiHost::pointerTo(int x, int y) {
    int rootX = 0;
    int rootY = 0;
    Window child;
    // XTest moves in root coordinates, so the window point is translated first.
    XTranslateCoordinates(display_, uiWindow_, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void UiHost::click(int x, int y) {
    pointerTo(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void UiHost::drag(int fromX, int fromY, int toX, int toY) {
    pointerTo(fromX, fromY);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    // Idling after the press lets the UI take the press before any motion arrives.
    idle(30);
    constexpr int kSteps = 5;
    for (int step = 1; step <= kSteps; ++step) {
        // Integer steps from start to target. For example, x from 0 to 100 visits 20, 40, 60, 80
        // and 100.
        pointerTo(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
        idle(20);
    }
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void UiHost::type(char key) {
    const char name[] = {key, '\0'};
    // The key's own character serves as its keysym name.
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    // Focus moves to the UI window so it receives the fake key events.
    XSetInputFocus(display_, uiWindow_, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

void UiHost::resize(int width, int height) {
    // Resizes the parent, then the UI window, then syncs and idles so the UI has handled the new
    // size before the test looks.
    XResizeWindow(display_, parent_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XResizeWindow(display_, uiWindow_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
    idle();
}

int UiHost::windowWidth() {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, uiWindow_, &attributes);
    return attributes.width;
}

int UiHost::windowHeight() {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, uiWindow_, &attributes);
    return attributes.height;
}

}  // namespace kestrune::lv2_test
