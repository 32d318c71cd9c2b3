// Two extensions that Ardour (and hosts that follow it) offers LV2 plug-ins, which Debian's LV2
// headers do not declare: a small picture in the mixer strip, and names for MIDI notes and
// controllers. The records are plain C; their layout is the hosts'.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>

namespace kestrune::lv2 {

#define KESTRUNE_INLINE_DISPLAY_URI "http://harrisonconsoles.com/lv2/inlinedisplay"
inline constexpr const char* kInlineDisplayInterface = KESTRUNE_INLINE_DISPLAY_URI "#interface";
inline constexpr const char* kInlineDisplayQueueDraw = KESTRUNE_INLINE_DISPLAY_URI "#queue_draw";
#undef KESTRUNE_INLINE_DISPLAY_URI

// Pixels in cairo's ARGB32 format: 32-bit native-endian words, alpha in the top byte, the
// colours premultiplied by it.
struct InlineDisplaySurface {
    unsigned char* data;
    int width;
    int height;
    int stride;  // bytes from one row to the next
};

struct InlineDisplayInterface {
    // On the host's GUI thread. `width` is what the host offers, `maxHeight` the most it allows.
    // The surface stays the plug-in's, valid until the next render() or cleanup().
    InlineDisplaySurface* (*render)(LV2_Handle instance, uint32_t width, uint32_t maxHeight);
};

// The data of the queue_draw feature: run() calls queueDraw to ask for a render() soon.
struct InlineDisplayQueueDraw {
    void* handle;
    void (*queueDraw)(void* handle);
};

#define KESTRUNE_MIDNAM_URI "http://ardour.org/lv2/midnam"
inline constexpr const char* kMidnamInterface = KESTRUNE_MIDNAM_URI "#interface";
inline constexpr const char* kMidnamUpdate = KESTRUNE_MIDNAM_URI "#update";
#undef KESTRUNE_MIDNAM_URI

struct MidnamInterface {
    // A MIDINameDocument for this instance; the host frees it with release().
    char* (*midnam)(LV2_Handle instance);
    // The document's model name, unique to the instance; freed with release() too.
    char* (*model)(LV2_Handle instance);
    void (*release)(char* text);
};

}  // namespace kestrune::lv2
