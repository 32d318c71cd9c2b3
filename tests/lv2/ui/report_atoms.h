// The plug-in's reports as it sends them on notify, built with the atom forge: what a test feeds
// the face through port events.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <vector>

#include "lv2/report_protocol.h"

namespace kestrune::lv2_test {

using StateReport = lv2::report::State;

// A mono loop of four seconds, played forwards from its start.
inline StateReport fourSecondLoop() {
    // Fields not set here keep the defaults of lv2::report::State.
    StateReport report;
    // 4 seconds at 44100 frames per second is 176400 frames, matching seconds below.
    report.length = 4 * 44100;
    report.seconds = 4.0f;
    return report;
}

// One atom, 8-byte aligned, as a port event hands it over.
class ReportAtom {
public:
    // The atom header sits at the start of the words, and 64-bit words keep it 8-byte aligned.
    const void* data() const { return words.data(); }
    // An atom's size counts only its body, so the header's bytes are added.
    uint32_t size() const { return static_cast<uint32_t>(sizeof(LV2_Atom) + atom()->size); }
    const LV2_Atom* atom() const { return reinterpret_cast<const LV2_Atom*>(words.data()); }

    // The forge gets these 1024 words, 8192 bytes, as its whole buffer.
    std::vector<uint64_t> words = std::vector<uint64_t>(1024);
};

class ReportForge {
public:
    // The map must outlive the forge, since urid() calls it for every key.
    explicit ReportForge(LV2_URID_Map* map) : map_(map) { lv2_atom_forge_init(&forge_, map); }

    // Writes every field as one object keyed by the protocol's URIs, each field with its own atom
    // type: length, position and marker as longs, seconds and the peaks as floats, channels as an
    // int, and the switches as bools.
    ReportAtom state(const StateReport& report) {
        ReportAtom atom;
        start(atom);
        LV2_Atom_Forge_Frame frame;
        // Id 0 leaves the object blank; its type is the state type's URID.
        lv2_atom_forge_object(&forge_, &frame, 0, urid(lv2::report::kStateType));
        lv2_atom_forge_key(&forge_, urid(lv2::report::kLength));
        lv2_atom_forge_long(&forge_, report.length);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kSeconds));
        lv2_atom_forge_float(&forge_, report.seconds);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kChannels));
        lv2_atom_forge_int(&forge_, report.channels);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kPosition));
        lv2_atom_forge_long(&forge_, report.position);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kMarker));
        lv2_atom_forge_long(&forge_, report.marker);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kReverse));
        lv2_atom_forge_bool(&forge_, report.reverse);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kHalfSpeed));
        lv2_atom_forge_bool(&forge_, report.halfSpeed);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kRecording));
        lv2_atom_forge_bool(&forge_, report.recording);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kInputPeak));
        lv2_atom_forge_float(&forge_, report.inputPeak);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kLoopPeak));
        lv2_atom_forge_float(&forge_, report.loopPeak);
        // Popping the frame closes the object so its header size covers every property written.
        lv2_atom_forge_pop(&forge_, &frame);
        return atom;
    }

    // Bins firstBin.. of one channel.
    ReportAtom overview(int32_t channel, int32_t firstBin, const std::vector<float>& lows,
                        const std::vector<float>& highs) {
        ReportAtom atom;
        start(atom);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge_, &frame, 0, urid(lv2::report::kOverviewType));
        lv2_atom_forge_key(&forge_, urid(lv2::report::kChannel));
        lv2_atom_forge_int(&forge_, channel);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kFirstBin));
        lv2_atom_forge_int(&forge_, firstBin);
        lv2_atom_forge_key(&forge_, urid(lv2::report::kLows));
        // Each run is a vector atom whose child type is the forge's Float URID, the element type a
        // reader can check.
        lv2_atom_forge_vector(&forge_, sizeof(float), forge_.Float,
                              static_cast<uint32_t>(lows.size()), lows.data());
        lv2_atom_forge_key(&forge_, urid(lv2::report::kHighs));
        lv2_atom_forge_vector(&forge_, sizeof(float), forge_.Float,
                              static_cast<uint32_t>(highs.size()), highs.data());
        lv2_atom_forge_pop(&forge_, &frame);
        return atom;
    }

    LV2_URID urid(const char* uri) { return map_->map(map_->handle, uri); }

private:
    // Points the forge at this atom's words, so each report is written from the buffer's head.
    void start(ReportAtom& atom) {
        lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(atom.words.data()),
                                  atom.words.size() * sizeof(uint64_t));
    }

    LV2_URID_Map* map_;
    LV2_Atom_Forge forge_{};
};

// An overview with sound (a swelling tone, peaks up to `peak`) in bins [soundFrom, soundTo) and
// silence elsewhere.
struct OverviewBins {
    // Both arrays hold one entry per overview bin, so bins outside the sound stay at 0. soundTo
    // must not exceed kOverviewBins.
    std::vector<float> lows = std::vector<float>(lv2::report::kOverviewBins, 0.0f);
    std::vector<float> highs = std::vector<float>(lv2::report::kOverviewBins, 0.0f);

    static OverviewBins withSound(uint32_t soundFrom, uint32_t soundTo, float peak = 0.8f) {
        OverviewBins bins;
        for (uint32_t bin = soundFrom; bin < soundTo; ++bin) {
            // swell rises linearly from 0.3 at soundFrom toward 1.0 just short of soundTo. For
            // example, with 0 to 10, bin 5 gives 0.3 + 0.7 * 0.5 = 0.65.
            const float swell = 0.3f + 0.7f * static_cast<float>(bin - soundFrom) /
                                           static_cast<float>(soundTo - soundFrom);
            bins.highs[bin] = peak * swell;
            // Lows are negative and 0.9 times the highs' size, so the two sides differ.
            bins.lows[bin] = -peak * swell * 0.9f;
        }
        return bins;
    }
};

}  // namespace kestrune::lv2_test
