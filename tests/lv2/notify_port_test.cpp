// The notify port in a host that gives it less room than it declares, or none worth the name:
// run() fits what it sends into the buffer it is given, never past it, and what does not fit
// waits for a later block.
#include <gtest/gtest.h>

#include <lv2/midi/midi.h>

#include <cmath>
#include <cstring>

#include "lv2/ports.h"
#include "lv2/report_protocol.h"
#include "tests/lv2/plugin_instance.h"

namespace kestrune::lv2_test {
namespace {

TEST(NotifyPort, FitsItsReportsIntoASmallerBufferThanItDeclaresAndNeverWritesPastIt) {
    for (const uint32_t capacity : {8u, 16u, 200u, 280u, 700u, 1500u}) {
        UridMap urids;
        PluginInstance plugin(kStereoUri, {urids.mapFeatureEntry()});
        MidiSequence midi(urids.map(LV2_ATOM__Sequence), urids.map(LV2_MIDI__MidiEvent));
        plugin.connectMidi(&midi);
        constexpr size_t kWords = 512;
        std::vector<uint64_t> buffer(kWords, 0xA5A5A5A5A5A5A5A5u);
        auto* const notify = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
        plugin.connect(lv2::ports::notify(2), notify);
        const LV2_URID objectType = urids.map(LV2_ATOM__Object);
        int overviewReports = 0;
        for (int block = 0; block < 400; ++block) {
            if (block % 50 == 0) {
                midi.add(0, {0x90, 84, 100});  // Double: a new overview
            }
            std::fill(buffer.begin(), buffer.end(), 0xA5A5A5A5A5A5A5A5u);
            notify->atom.size = capacity;
            plugin.run(256,
                       [](int, uint32_t i) { return std::sin(0.01f * static_cast<float>(i)); });
            midi.clear();
            const auto* const bytes = reinterpret_cast<const uint8_t*>(buffer.data());
            const size_t written = capacity >= 16 ? sizeof(LV2_Atom) + notify->atom.size : 0;
            ASSERT_LE(written, capacity) << "block " << block;
            for (size_t i = std::max<size_t>(written, capacity); i < kWords * 8; ++i) {
                ASSERT_EQ(bytes[i], 0xA5) << "byte " << i << " of block " << block;
            }
            if (capacity < 16) {
                continue;
            }
            LV2_ATOM_SEQUENCE_FOREACH(notify, event) {
                ASSERT_EQ(event->body.type, objectType);
                const auto* const object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
                overviewReports +=
                    object->body.otype == urids.map(lv2::report::kOverviewType) ? 1 : 0;
            }
        }
        if (capacity >= 700) {
            EXPECT_GT(overviewReports, 0) << capacity << " bytes";
        }
    }
}

}  // namespace
}  // namespace kestrune::lv2_test
