// run() as hosts call it, beyond the plain case the comparison with the VST 2 plug-in covers:
// control values that are no numbers, events that are not MIDI or not in order, ports left
// unconnected or sharing buffers, and a host that maps no URIs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <lv2/midi/midi.h>

#include "tests/lv2/plugin_instance.h"

namespace kestrune::lv2_test {
namespace {

class LoopPluginTest : public ::testing::Test {
protected:
    std::unique_ptr<PluginInstance> make(const char* uri) {
        return std::make_unique<PluginInstance>(
            uri, std::vector<const LV2_Feature*>{urids.mapFeatureEntry()});
    }
    MidiSequence sequence() {
        return MidiSequence(urids.map(LV2_ATOM__Sequence), urids.map(LV2_MIDI__MidiEvent));
    }
    static float ones(int, uint32_t) { return 1.0f; }

    UridMap urids;
};

TEST_F(LoopPluginTest, AControlValueThatIsNoNumberLeavesItsGainAsItWas) {
    const auto plugin = make(kMonoUri);
    plugin->setControl(PluginInstance::kDryMix, 0.5f);
    EXPECT_EQ(plugin->run(16, ones)[0], 0.5f);
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        plugin->setControl(PluginInstance::kDryMix, bad);
        const std::vector<float> heard = plugin->run(16, ones);
        EXPECT_EQ(heard[0], 0.5f) << bad;
        EXPECT_EQ(heard[31], 0.5f) << bad;
    }
    plugin->setControl(PluginInstance::kDryMix, 0.25f);
    EXPECT_EQ(plugin->run(16, ones)[0], 0.25f);
}

// In a block of ones: recording from frame 8 to 16 (the level fades out over the next frames),
// the marker set by an event out of order (so at frame 16, where the one before it acted) and
// recalled by one past the block (so at its end). The next block, of silence, must start
// playing at slot 16: the fade-out's slots 16 to 22. An event of another type that carries a
// Record note's bytes must change nothing.
TEST_F(LoopPluginTest, OnlyMidiEventsActEachAtItsFrameOrWhereOrderAndTheBlockAllow) {
    const auto plugin = make(kMonoUri);
    MidiSequence midi = sequence();
    plugin->connectMidi(&midi);
    const uint8_t recordNote[3]{0x90, 67, 100};
    midi.add(0, {0xB0, 127, 1});
    midi.addEvent(4, urids.map(LV2_ATOM__Int), recordNote, 3);
    midi.add(8, {0x90, 67, 100});
    midi.add(16, {0x90, 67, 100});
    midi.add(-5, {0x90, 75, 100});
    midi.add(5000, {0x90, 72, 100});
    plugin->run(32, ones);
    midi.clear();
    const std::vector<float> heard = plugin->run(32, [](int, uint32_t) { return 0.0f; });
    for (uint32_t frame = 0; frame < 32; ++frame) {
        EXPECT_EQ(std::fabs(heard[2 * frame]) > 1e-4f, frame < 7) << "frame " << frame;
    }
}

TEST_F(LoopPluginTest, PlaysWithItsMidiPortUnconnected) {
    const auto plugin = make(kStereoUri);
    plugin->connectMidi(nullptr);
    plugin->setControl(PluginInstance::kDryMix, 1.0f);
    const std::vector<float> heard =
        plugin->run(64, [](int ch, uint32_t) { return ch == 0 ? 0.5f : -0.5f; });
    EXPECT_EQ(heard[0], 0.5f);
    EXPECT_EQ(heard[1], -0.5f);
}

// Hosts may process in place. Each output on its own input is always fine; the stereo
// edition's first output on its second input would spoil that input before it is read.
TEST_F(LoopPluginTest, OutputsSharingInputBuffersSoundAsSeparateOnes) {
    const LV2_Descriptor& descriptor = descriptorOf(kStereoUri);
    const LV2_Feature* const features[]{urids.mapFeatureEntry(), nullptr};
    struct Wiring {
        const char* name;
        int firstOutputOn;  // input index, or -1 for a buffer of its own
        int secondOutputOn;
    };
    std::vector<std::vector<float>> results;
    for (const Wiring& wiring : {Wiring{"separate", -1, -1}, Wiring{"each on its own input", 0, 1},
                                 Wiring{"crossed", 1, 0}}) {
        LV2_Handle handle = descriptor.instantiate(&descriptor, 44100.0, "/", features);
        float controls[]{0.9f, 1.0f, 0.7f};
        for (uint32_t port = 1; port <= 3; ++port) {
            descriptor.connect_port(handle, port, &controls[port - 1]);
        }
        MidiSequence midi = sequence();
        midi.add(1, {0xB0, 127, 1});
        midi.add(2, {0x90, 67, 100});
        descriptor.connect_port(handle, 0, midi.get());
        descriptor.activate(handle);
        std::vector<float> heard;
        for (int block = 0; block < 100; ++block) {
            std::array<std::vector<float>, 2> in;
            std::array<std::vector<float>, 2> out{std::vector<float>(1000),
                                                  std::vector<float>(1000)};
            for (int ch = 0; ch < 2; ++ch) {
                for (int i = 0; i < 1000; ++i) {
                    in[ch].push_back(std::sin(0.01f * static_cast<float>(block * 1000 + i) *
                                              static_cast<float>(ch + 1)));
                }
                descriptor.connect_port(handle, 4 + static_cast<uint32_t>(ch), in[ch].data());
            }
            float* const first =
                wiring.firstOutputOn < 0 ? out[0].data() : in[wiring.firstOutputOn].data();
            float* const second =
                wiring.secondOutputOn < 0 ? out[1].data() : in[wiring.secondOutputOn].data();
            descriptor.connect_port(handle, 6, first);
            descriptor.connect_port(handle, 7, second);
            descriptor.run(handle, 1000);
            midi.clear();
            heard.insert(heard.end(), first, first + 1000);
            heard.insert(heard.end(), second, second + 1000);
        }
        descriptor.deactivate(handle);
        descriptor.cleanup(handle);
        results.push_back(heard);
        EXPECT_EQ(heard, results.front()) << wiring.name;
    }
}

// Without urid:map the plug-in cannot tell MIDI events or keep state, but it plays.
TEST_F(LoopPluginTest, AHostWithoutAUriMapGetsAPlayingLoopWithoutMidiOrState) {
    PluginInstance plugin(kMonoUri, {});
    plugin.setControl(PluginInstance::kDryMix, 0.5f);
    EXPECT_EQ(plugin.run(8, ones)[0], 0.5f);
    const LV2_State_Interface& state = plugin.state();
    EXPECT_EQ(state.save(plugin.instance(), nullptr, nullptr, 0, nullptr),
              LV2_STATE_ERR_NO_FEATURE);
    EXPECT_EQ(state.restore(plugin.instance(), nullptr, nullptr, 0, nullptr),
              LV2_STATE_ERR_NO_FEATURE);
}

}  // namespace
}  // namespace kestrune::lv2_test
