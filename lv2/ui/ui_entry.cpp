// The UI library's one export: the descriptor of the face, with the idle, show and resize
// interfaces a host asks for through extension_data.
#include <lv2/ui/ui.h>

#include <cstring>

#include "lv2/report_protocol.h"
#include "lv2/ui/loop_face.h"

namespace {

using kestrune::lv2::ui::LoopFace;

LoopFace* faceOf(LV2UI_Handle handle) { return static_cast<LoopFace*>(handle); }

// A null from open reaches the host as a null handle; otherwise ownership passes to the host
// through release and comes back in cleanup's delete.
LV2UI_Handle instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* /*pluginUri*/,
                         const char* /*bundlePath*/, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    std::unique_ptr<LoopFace> face = LoopFace::open(write, controller, features);
    if (!face) {
        return nullptr;
    }
    *widget = face->widget();
    return face.release();
}

// Deletes the face that instantiate released to the host.
void cleanup(LV2UI_Handle handle) { delete faceOf(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
    // Every host callback casts the handle back to the LoopFace and forwards the call unchanged.
    faceOf(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return faceOf(handle)->idle(); }
int show(LV2UI_Handle handle) { return faceOf(handle)->show(); }
int hide(LV2UI_Handle handle) { return faceOf(handle)->hide(); }
int resize(LV2UI_Feature_Handle handle, int width, int height) {
    return faceOf(handle)->resize(width, height);
}

// The interface structs are built once and handed out by address; an unknown URI gets null, which
// the host reads as not supported.
const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface{idle};
    static const LV2UI_Show_Interface showInterface{show, hide};
    static const LV2UI_Resize resizeInterface{nullptr, resize};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) {
        return &idleInterface;
    }
    if (std::strcmp(uri, LV2_UI__showInterface) == 0) {
        return &showInterface;
    }
    if (std::strcmp(uri, LV2_UI__resize) == 0) {
        return &resizeInterface;
    }
    return nullptr;
}

// Bundles the entry points under the URI the report protocol names for the UI.
const LV2UI_Descriptor kDescriptor{kestrune::lv2::report::kUiUri, instantiate, cleanup, portEvent,
                                   extensionData};

}  // namespace

// Only index 0 has a descriptor; null for any other index ends the host's enumeration.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
