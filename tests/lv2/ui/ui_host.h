// A small host for the face on an X display (the tests run it under Xvfb): it loads the UI
// library through its descriptor as a host does, with ui:parent a window of its own, urid:map and
// ui:resize; delivers port events; idles the UI; grabs the UI window's pixels; and clicks, drags
// and types into it with XTest. It keeps everything the UI writes.
#pragma once

// The atom forge first: Xlib defines Bool as a macro, which the forge uses as a name.
#include "tests/lv2/ui/report_atoms.h"

#include <X11/Xlib.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lv2/ui/palette.h"
#include "tests/lv2/urid_map.h"

namespace kestrune::lv2_test {

// What the UI passed to the host's write function.
struct Written {
    uint32_t port;
    uint32_t protocol;
    std::vector<uint8_t> bytes;
};

// A window's pixels, 0xRRGGBB each.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    bool is(int x, int y, const lv2::ui::Colour& colour, int tolerance = 10) const;
    // How many pixels of the rectangle [x0, x1) x [y0, y1) have this colour.
    int count(int x0, int y0, int x1, int y1, const lv2::ui::Colour& colour) const;
    bool writePng(const std::string& path) const;
};

class UiHost {
public:
    UiHost(const std::string& library, int width, int height);
    ~UiHost();
    UiHost(const UiHost&) = delete;
    UiHost& operator=(const UiHost&) = delete;

    const std::string& error() const { return error_; }
    const LV2UI_Descriptor* descriptor() const { return descriptor_; }
    Window uiWindow() const { return uiWindow_; }
    Window parentWindow() const { return parent_; }
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }
    UridMap& urids() { return map_; }
    std::vector<Written>& written() { return written_; }

    void sendReport(uint32_t port, const ReportAtom& atom);
    void setControl(uint32_t port, float value);
    // Idles the UI for about `milliseconds`, letting the X server catch up in between.
    void idle(int milliseconds = 150);
    // Idles until the UI has written something more than `before` entries, or a second passed.
    bool idleUntilWritten(size_t before);
    Picture grab();
    void click(int x, int y);
    void drag(int fromX, int fromY, int toX, int toY);
    void type(char key);
    // As an embedding host does when its window changes size: the parent and the UI's window.
    void resize(int width, int height);
    // As a host that closes its window before it cleans the UI up.
    void destroyParentWindow();
    void cleanUpUi();
    int windowWidth();
    int windowHeight();

private:
    static void writeCall(LV2UI_Controller controller, uint32_t port, uint32_t size,
                          uint32_t protocol, const void* buffer);
    static int resizeCall(LV2UI_Feature_Handle handle, int width, int height);
    void pointerTo(int x, int y);

    std::string error_;
    Display* display_ = nullptr;
    Window parent_ = 0;
    Window uiWindow_ = 0;
    void* library_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    UridMap map_;
    std::vector<Written> written_;
    int requestedWidth_ = 0;
    int requestedHeight_ = 0;
    LV2UI_Resize hostResize_{this, resizeCall};
};

}  // namespace kestrune::lv2_test
