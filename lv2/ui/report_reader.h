// Reads the plug-in's reports (atoms that arrive through the host's port events on notify) into
// the face's state. A report that is not one of ours, or that does not hold together, changes
// nothing; values are checked before they are kept, since they come from another process's
// buffer.
#pragma once

#include <lv2/atom/atom.h>

#include <cstdint>

#include "lv2/ui/face_state.h"
#include "lv2/ui/ui_urids.h"

namespace kestrune::lv2::ui {

enum class ReportKind : uint8_t { none, state, overview };

class ReportReader {
public:
    explicit ReportReader(const UiUrids& urids) : urids_(urids) {}

    // One atom of bufferSize bytes (header included), as a port event delivers it.
    ReportKind read(const void* buffer, uint32_t bufferSize, FaceState& state) const;

private:
    bool readState(const LV2_Atom_Object* object, LoopStatus& status) const;
    bool readOverview(const LV2_Atom_Object* object, FaceState& state) const;
    bool numberOf(const LV2_Atom* atom, double& value) const;
    const LV2_Atom_Vector* floatVector(const LV2_Atom* atom, uint32_t& count) const;

    const UiUrids& urids_;
};

}  // namespace kestrune::lv2::ui
