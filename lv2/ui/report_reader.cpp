/*
 * Checks the outer atom, then picks readState or readOverview by the object's otype. Both walk the
 * properties with LV2_ATOM_OBJECT_FOREACH, stop the whole report if a property overruns the
 * object, and decode scalars with numberOf (int, long, float, double or bool) and arrays with
 * floatVector. A state report is parsed into a copy and kept only when it carries a length;
 * overview bins are written straight into the per-channel arrays of the state.
 */
#include "lv2/ui/report_reader.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cmath>

namespace kestrune::lv2::ui {

namespace {

// NaN and infinities become 0, so the painters never see them.
float finiteOrZero(double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; }

// Whether a property's value lies wholly inside its object: a value that claims more bytes than
// the object holds is not read.
bool insideObject(const LV2_Atom_Object* object, const LV2_Atom_Property_Body* property) {
    // atom.size counts body bytes only, so the end is measured from the body, one byte past its
    // last.
    const auto* end = reinterpret_cast<const char*>(&object->body) + object->atom.size;
    const auto* value = reinterpret_cast<const char*>(&property->value);
    // The header is checked first, which keeps the subtraction from going below zero. Example: 24
    // bytes from the value to the end leave 16 for its body, so a size of 16 passes and 17 fails.
    return value + sizeof(LV2_Atom) <= end &&
           property->value.size <= static_cast<size_t>(end - value) - sizeof(LV2_Atom);
}

}  // namespace

ReportKind ReportReader::read(const void* buffer, uint32_t bufferSize, FaceState& state) const {
    // Too short even for an atom header.
    if (!buffer || bufferSize < sizeof(LV2_Atom)) {
        return ReportKind::none;
    }
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    // The body must fit in the rest of the buffer (the earlier check keeps bufferSize minus the
    // header from wrapping) and hold at least an object body's id and otype; blank objects are
    // taken as well.
    if (atom->size > bufferSize - sizeof(LV2_Atom) || atom->size < sizeof(LV2_Atom_Object_Body) ||
        (atom->type != urids_.atomObject && atom->type != urids_.atomBlank)) {
        return ReportKind::none;
    }
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->body.otype == urids_.stateType) {
        // A copy, so a report rejected for lacking a length leaves the state untouched; fields a
        // report leaves out keep their last values.
        LoopStatus status = state.status;
        if (!readState(object, status)) {
            return ReportKind::none;
        }
        state.status = status;
        state.statusKnown = true;
        return ReportKind::state;
    }
    if (object->body.otype == urids_.overviewType && readOverview(object, state)) {
        return ReportKind::overview;
    }
    return ReportKind::none;
}

bool ReportReader::readState(const LV2_Atom_Object* object, LoopStatus& status) const {
    bool hasLength = false;
    LV2_ATOM_OBJECT_FOREACH(object, property) {
        if (!insideObject(object, property)) {
            return false;
        }
        double value = 0;
        // A property of an unknown type or a non-finite value is skipped, not fatal.
        if (!numberOf(&property->value, value) || !std::isfinite(value)) {
            continue;
        }
        const LV2_URID key = property->key;
        // The 1e12 ceiling keeps the conversion to int64_t in range; out-of-range or negative
        // values keep the old field.
        if (key == urids_.length && value >= 0 && value < 1e12) {
            status.length = static_cast<int64_t>(value);
            hasLength = true;
        } else if (key == urids_.seconds && value >= 0) {
            status.seconds = static_cast<float>(value);
        } else if (key == urids_.channels && (value == 1 || value == 2)) {
            status.channels = static_cast<int32_t>(value);
        } else if (key == urids_.position && value >= 0 && value < 1e12) {
            status.position = static_cast<int64_t>(value);
        } else if (key == urids_.marker && value >= 0 && value < 1e12) {
            status.marker = static_cast<int64_t>(value);
        } else if (key == urids_.reverse) {
            status.reverse = value != 0;
        } else if (key == urids_.halfSpeed) {
            status.halfSpeed = value != 0;
        } else if (key == urids_.recording) {
            status.recording = value != 0;
        } else if (key == urids_.inputPeak) {
            status.inputPeak = finiteOrZero(std::fabs(value));
        } else if (key == urids_.loopPeak) {
            status.loopPeak = finiteOrZero(std::fabs(value));
        }
    }
    // Position is clamped into the loop: length 48000 with position 50000 gives 47999; an empty
    // loop forces 0.
    if (status.length > 0) {
        status.position = std::min(status.position, status.length - 1);
    } else {
        status.position = 0;
    }
    // Without a length the whole report is dropped, even if other fields parsed.
    return hasLength;
}

bool ReportReader::readOverview(const LV2_Atom_Object* object, FaceState& state) const {
    // The -1 starting values fail the check below when a property is missing.
    double channel = -1;
    double firstBin = -1;
    const LV2_Atom_Vector* lows = nullptr;
    const LV2_Atom_Vector* highs = nullptr;
    uint32_t lowCount = 0;
    uint32_t highCount = 0;
    LV2_ATOM_OBJECT_FOREACH(object, property) {
        if (!insideObject(object, property)) {
            return false;
        }
        if (property->key == urids_.channel) {
            numberOf(&property->value, channel);
        } else if (property->key == urids_.firstBin) {
            numberOf(&property->value, firstBin);
        } else if (property->key == urids_.lows) {
            lows = floatVector(&property->value, lowCount);
        } else if (property->key == urids_.highs) {
            highs = floatVector(&property->value, highCount);
        }
    }
    // Channel must be exactly 0 or 1; a NaN firstBin fails the comparison and is rejected too.
    if ((channel != 0 && channel != 1) || !(firstBin >= 0 && firstBin < report::kOverviewBins) ||
        !lows || !highs) {
        return false;
    }
    const auto first = static_cast<uint32_t>(firstBin);
    // Limited by the shorter vector and by the bins left after first: with first ten bins from the
    // end and 64 values, only 10 are written.
    const uint32_t count = std::min({lowCount, highCount, report::kOverviewBins - first});
    const auto* lowValues = static_cast<const float*>(LV2_ATOM_CONTENTS(LV2_Atom_Vector, lows));
    const auto* highValues = static_cast<const float*>(LV2_ATOM_CONTENTS(LV2_Atom_Vector, highs));
    // A partial update: bins outside first..first+count keep their earlier values.
    ChannelOverview& overview = state.overview[static_cast<size_t>(channel)];
    for (uint32_t i = 0; i < count; ++i) {
        overview.lows[first + i] = finiteOrZero(lowValues[i]);
        overview.highs[first + i] = finiteOrZero(highValues[i]);
    }
    return true;
}

bool ReportReader::numberOf(const LV2_Atom* atom, double& value) const {
    const void* body = LV2_ATOM_BODY_CONST(atom);
    // Each size check keeps the read inside the atom's body; a bool is read as a 32-bit int and
    // folded to 0 or 1.
    if (atom->type == urids_.atomInt && atom->size >= sizeof(int32_t)) {
        value = *static_cast<const int32_t*>(body);
    } else if (atom->type == urids_.atomLong && atom->size >= sizeof(int64_t)) {
        value = static_cast<double>(*static_cast<const int64_t*>(body));
    } else if (atom->type == urids_.atomFloat && atom->size >= sizeof(float)) {
        value = *static_cast<const float*>(body);
    } else if (atom->type == urids_.atomDouble && atom->size >= sizeof(double)) {
        value = *static_cast<const double*>(body);
    } else if (atom->type == urids_.atomBool && atom->size >= sizeof(int32_t)) {
        value = *static_cast<const int32_t*>(body) != 0 ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

const LV2_Atom_Vector* ReportReader::floatVector(const LV2_Atom* atom, uint32_t& count) const {
    if (atom->type != urids_.atomVector || atom->size < sizeof(LV2_Atom_Vector_Body)) {
        return nullptr;
    }
    const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(atom);
    if (vector->body.child_type != urids_.atomFloat || vector->body.child_size != sizeof(float)) {
        return nullptr;
    }
    // Counts the floats after the vector header; stray trailing bytes are dropped by the division.
    count = static_cast<uint32_t>((atom->size - sizeof(LV2_Atom_Vector_Body)) / sizeof(float));
    return vector;
}

}  // namespace kestrune::lv2::ui
