/*
 * Opens its own Xlib connection and creates a window, either inside the host's parent or as a
 * top-level one, then turns X events into X11Events callbacks each time dispatch is called.
 * Drawing goes through a back buffer: beginDraw returns a context on an offscreen surface sized to
 * the window, and endDraw copies it to the window surface in one paint. The width and height kept
 * from ConfigureNotify size both surfaces, and dispatch reports false once the window manager has
 * closed a top-level window.
 */
#include "lv2/ui/x11_window.h"

#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <algorithm>

#include "lv2/ui/face_layout.h"

namespace kestrune::lv2::ui {

// Sizes below 1 are raised to 1.
X11Window::X11Window(Window parent, int width, int height, const char* title)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    display_ = XOpenDisplay(nullptr);
    // Without a display every method checks display_ and does nothing.
    if (!display_) {
        return;
    }
    const int screen = DefaultScreen(display_);
    // With no parent, the window becomes a top-level child of the root.
    const Window under = parent ? parent : RootWindow(display_, screen);
    XSetWindowAttributes attributes{};
    // The mask selects exactly the event kinds handle acts on.
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    attributes.background_pixel = BlackPixel(display_, screen);
    window_ = XCreateWindow(display_, under, 0, 0, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    // Only a top-level window gets a title and WM_DELETE_WINDOW, so closing it arrives as a
    // ClientMessage instead of ending the connection.
    if (!parent) {
        XStoreName(display_, window_, title);
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    }
    setSizeHints();
    surface_ = cairo_xlib_surface_create(display_, window_, DefaultVisual(display_, screen), width_,
                                         height_);
    // A top-level window stays unmapped until show is called.
    if (parent) {
        XMapRaised(display_, window_);  // an embedded face shows with its host's window
    }
    XFlush(display_);
}

namespace {

// Returning 0 drops the error.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Window::~X11Window() {
    if (!display_) {
        return;
    }
    // A host may destroy its window, and ours inside it, before it cleans the UI up: freeing what
    // is already gone then gives X errors, which Xlib's default handler answers by ending the
    // process. Errors on our connection are ignored while it closes; the host's handler (if any)
    // comes back before anything else of the host's runs.
    const XErrorHandler previous = XSetErrorHandler(ignoreError);
    if (backBuffer_) {
        cairo_surface_destroy(backBuffer_);
    }
    if (surface_) {
        cairo_surface_destroy(surface_);
    }
    if (window_) {
        XDestroyWindow(display_, window_);
    }
    // XSync makes errors from the destroy arrive while ignoreError is still installed, before the
    // previous handler returns.
    XSync(display_, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display_);
}

void X11Window::setSizeHints() {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) {
        return;
    }
    // The minimum comes from the layout's constants; the base is the size the window was made at.
    hints->flags = PMinSize | PBaseSize;
    hints->min_width = kMinimumWidth;
    hints->min_height = kMinimumHeight;
    hints->base_width = width_;
    hints->base_height = height_;
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);
}

void X11Window::show() {
    if (display_ && window_) {
        // Clearing closed_ lets dispatch report the window open again after a close.
        closed_ = false;
        XMapRaised(display_, window_);
        XFlush(display_);
    }
}

void X11Window::hide() {
    if (display_ && window_) {
        XUnmapWindow(display_, window_);
        XFlush(display_);
    }
}

void X11Window::resize(int width, int height) {
    // Non-positive sizes are ignored; the surfaces follow later, when ConfigureNotify arrives.
    if (display_ && window_ && width > 0 && height > 0) {
        XResizeWindow(display_, window_, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XFlush(display_);
    }
}

bool X11Window::dispatch(X11Events& events) {
    if (!display_) {
        return false;
    }
    // Drains only what is already queued, so an idle call never waits for events.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event, events);
    }
    return !closed_;
}

void X11Window::handle(const XEvent& event, X11Events& events) {
    switch (event.type) {
    case Expose:
        // A count of 0 marks the last Expose of a burst, so one burst gives one repaint.
        if (event.xexpose.count == 0) {
            events.exposed();
        }
        break;
    case ConfigureNotify:
        // ConfigureNotify also comes for moves; only a change of size reaches the face.
        if (event.xconfigure.width != width_ || event.xconfigure.height != height_) {
            width_ = std::max(event.xconfigure.width, 1);
            height_ = std::max(event.xconfigure.height, 1);
            cairo_xlib_surface_set_size(surface_, width_, height_);
            events.resized(width_, height_);
        }
        break;
    case ButtonPress:
        // Keys reach the face once it has been clicked, as with any embedded window.
        XSetInputFocus(display_, window_, RevertToParent, event.xbutton.time);
        events.pressed(event.xbutton.x, event.xbutton.y, event.xbutton.button);
        break;
    case ButtonRelease: events.released(); break;
    case MotionNotify: events.moved(event.xmotion.x, event.xmotion.y); break;
    case KeyPress: {
        // Keys held with Ctrl or Alt are not passed to the face.
        if (event.xkey.state & (ControlMask | Mod1Mask)) {
            break;  // the host's shortcuts
        }
        char text[8] = {};
        XKeyEvent key = event.xkey;
        // Only keys that give exactly one byte of text are passed on.
        if (XLookupString(&key, text, sizeof text, nullptr, nullptr) == 1) {
            events.typed(text[0]);
        }
        break;
    }
    case ClientMessage:
        // deleteWindow_ stays zero for an embedded window, so a zero first word cannot close it.
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_ && deleteWindow_) {
            closed_ = true;
            hide();
        }
        break;
    default: break;
    }
}

cairo_t* X11Window::beginDraw() {
    if (!surface_) {
        return nullptr;
    }
    // A back buffer of the wrong size is dropped and remade at the window's current size.
    if (backBuffer_ && (backWidth_ != width_ || backHeight_ != height_)) {
        cairo_surface_destroy(backBuffer_);
        backBuffer_ = nullptr;
    }
    if (!backBuffer_) {
        // Colour without alpha, matching the window's pixels.
        backBuffer_ = cairo_surface_create_similar(surface_, CAIRO_CONTENT_COLOR, width_, height_);
        backWidth_ = width_;
        backHeight_ = height_;
    }
    // The context must go to endDraw, which destroys it.
    return cairo_create(backBuffer_);
}

void X11Window::endDraw(cairo_t* cr) {
    cairo_destroy(cr);
    cairo_t* window = cairo_create(surface_);
    cairo_set_source_surface(window, backBuffer_, 0, 0);
    // SOURCE replaces the window's pixels instead of blending over them.
    cairo_set_operator(window, CAIRO_OPERATOR_SOURCE);
    cairo_paint(window);
    cairo_destroy(window);
    // Cairo's queued drawing is flushed, then Xlib's buffer, so the frame reaches the server now.
    cairo_surface_flush(surface_);
    XFlush(display_);
}

}  // namespace kestrune::lv2::ui
