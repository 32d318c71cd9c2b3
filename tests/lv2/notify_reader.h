// Reads what the plug-in wrote on its notify port, as a UI would: the state reports, and the
// overview reports applied to a copy of the overview.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "lv2/report_protocol.h"
#include "tests/lv2/urid_map.h"

namespace kestrune::lv2_test {

using StateReport = lv2::report::State;

// One overview bin's low and high value, both zero until a report sets them; the defaulted
// equality lets a test compare whole bins or channels at once.
struct OverviewBin {
    float low = 0.0f;
    float high = 0.0f;
    bool operator==(const OverviewBin&) const = default;
};

// Keeps what it has read across calls to read(): states grows by one for each state report, and
// bins holds the latest low and high of every bin. Only statesInRun and binsInRun describe a
// single run.
class NotifyReader {
public:
    explicit NotifyReader(UridMap& map) : map(map) {}

    // One run's sequence; throws on an event that is not a well-formed report.
    void read(const LV2_Atom_Sequence* sequence) {
        // Only the per-run counters start over, so states and bins keep adding up across runs
        // while these two count only this sequence.
        statesInRun = 0;
        binsInRun = 0;
        LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
            // Any event that is not an object throws, so unexpected content on notify fails the
            // test instead of being skipped.
            if (event->body.type != map.map(LV2_ATOM__Object)) {
                throw std::runtime_error("an event that is no object on notify");
            }
            const auto* const object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            if (object->body.otype == map.map(lv2::report::kStateType)) {
                states.push_back(stateOf(object));
                ++statesInRun;
            } else if (object->body.otype == map.map(lv2::report::kOverviewType)) {
                applyOverview(object);
            } else {
                throw std::runtime_error("an object of an unknown type on notify");
            }
        }
    }

    std::vector<StateReport> states;
    // Two channels, each of kOverviewBins zeroed bins. A report overwrites only the range it
    // names, so bins no report has touched keep their previous value, and stay zero until the
    // first one.
    std::array<std::vector<OverviewBin>, 2> bins{
        std::vector<OverviewBin>(lv2::report::kOverviewBins),
        std::vector<OverviewBin>(lv2::report::kOverviewBins)};
    // State reports found by the last call to read().
    int statesInRun = 0;
    int binsInRun = 0;  // bins of channel 0 in the last run

private:
    // Every key is required: a missing property or one of another type throws, naming the key and
    // the type it expected.
    const LV2_Atom* property(const LV2_Atom_Object* object, const char* key, const char* type) {
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, map.map(key), &value, 0);
        if (value == nullptr || value->type != map.map(type)) {
            throw std::runtime_error(std::string("report without ") + key + " of type " + type);
        }
        return value;
    }
    template <typename Body>
    Body bodyOf(const LV2_Atom_Object* object, const char* key, const char* type) {
        Body body;
        // Adding one to the atom pointer steps past its header to the body. memcpy copies
        // sizeof(Body) bytes from there, which avoids casting a possibly unaligned body.
        std::memcpy(&body, property(object, key, type) + 1, sizeof(body));
        return body;
    }

    StateReport stateOf(const LV2_Atom_Object* object) {
        using namespace lv2::report;
        StateReport report;
        report.length = bodyOf<int64_t>(object, kLength, LV2_ATOM__Long);
        report.seconds = bodyOf<float>(object, kSeconds, LV2_ATOM__Float);
        report.channels = bodyOf<int32_t>(object, kChannels, LV2_ATOM__Int);
        report.position = bodyOf<int64_t>(object, kPosition, LV2_ATOM__Long);
        report.marker = bodyOf<int64_t>(object, kMarker, LV2_ATOM__Long);
        // Bool atoms carry an int32 body, so it is read as int32_t, and any nonzero value counts
        // as true.
        report.reverse = bodyOf<int32_t>(object, kReverse, LV2_ATOM__Bool) != 0;
        report.halfSpeed = bodyOf<int32_t>(object, kHalfSpeed, LV2_ATOM__Bool) != 0;
        report.recording = bodyOf<int32_t>(object, kRecording, LV2_ATOM__Bool) != 0;
        report.inputPeak = bodyOf<float>(object, kInputPeak, LV2_ATOM__Float);
        report.loopPeak = bodyOf<float>(object, kLoopPeak, LV2_ATOM__Float);
        return report;
    }

    void applyOverview(const LV2_Atom_Object* object) {
        using namespace lv2::report;
        const auto channel = bodyOf<int32_t>(object, kChannel, LV2_ATOM__Int);
        const auto first = bodyOf<int32_t>(object, kFirstBin, LV2_ATOM__Int);
        const auto* const lows =
            reinterpret_cast<const LV2_Atom_Vector*>(property(object, kLows, LV2_ATOM__Vector));
        const auto* const highs =
            reinterpret_cast<const LV2_Atom_Vector*>(property(object, kHighs, LV2_ATOM__Vector));
        // atom.size includes the vector body header (child size and child type), so a size of 8 +
        // 16 * 4 = 72 gives (72 - 8) / 4 = 16 floats.
        const auto count =
            static_cast<uint32_t>((lows->atom.size - sizeof(LV2_Atom_Vector_Body)) / sizeof(float));
        // Because || short-circuits, a negative first throws before first + count is computed in
        // unsigned arithmetic. The report must cover bins first through first + count - 1, all
        // inside kOverviewBins.
        if (lows->body.child_type != map.map(LV2_ATOM__Float) ||
            highs->atom.size != lows->atom.size || channel < 0 || channel > 1 || first < 0 ||
            first + count > kOverviewBins) {
            throw std::runtime_error("an overview report out of shape");
        }
        // Adding one to the vector pointer skips the atom header and the vector body, landing on
        // the first float element.
        const auto* const low = reinterpret_cast<const float*>(lows + 1);
        const auto* const high = reinterpret_cast<const float*>(highs + 1);
        for (uint32_t i = 0; i < count; ++i) {
            bins[static_cast<size_t>(channel)][first + i] = {low[i], high[i]};
        }
        // Only channel 0 counts, so a stereo report covering both channels adds its bins once
        // rather than twice.
        if (channel == 0) {
            binsInRun += static_cast<int>(count);
        }
    }

    // Must outlive the reader; each report read looks its URIDs up here again.
    UridMap& map;
};

}  // namespace kestrune::lv2_test
