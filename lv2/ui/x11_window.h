// The face's X11 window: a child of the host's window (ui:parent) or, for a host that only asks
// to show it, a top-level window of its own. Has its own display connection, read only when the
// host idles the UI, and hands what happens to an X11Events.
#pragma once

#include <X11/Xlib.h>
#include <cairo.h>

#include <cstdint>

namespace kestrune::lv2::ui {

class X11Events {
public:
    virtual ~X11Events() = default;
    virtual void resized(int width, int height) = 0;
    virtual void exposed() = 0;
    virtual void pressed(int x, int y, unsigned button) = 0;
    virtual void released() = 0;
    virtual void moved(int x, int y) = 0;
    virtual void typed(char key) = 0;
};

class X11Window {
public:
    // parent 0: a top-level window titled title.
    X11Window(Window parent, int width, int height, const char* title);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    bool isOpen() const { return window_ != 0; }
    Window id() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void show();
    void hide();
    void resize(int width, int height);
    // Handles every event waiting; false once the window manager closed a top-level window.
    bool dispatch(X11Events& events);
    // Draws through a back buffer of the window's size, then shows it in one copy.
    template <typename Paint>
    void draw(Paint paint) {
        if (cairo_t* cr = beginDraw()) {
            paint(cr);
            endDraw(cr);
        }
    }

private:
    cairo_t* beginDraw();
    void endDraw(cairo_t* cr);
    void handle(const XEvent& event, X11Events& events);
    void setSizeHints();

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom deleteWindow_ = 0;
    bool closed_ = false;
    int width_;
    int height_;
    cairo_surface_t* surface_ = nullptr;
    cairo_surface_t* backBuffer_ = nullptr;
    int backWidth_ = 0;
    int backHeight_ = 0;
};

}  // namespace kestrune::lv2::ui
