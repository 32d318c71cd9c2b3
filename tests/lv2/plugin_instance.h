// One instance of an edition of the looper, made through lv2_descriptor as a host makes it, its
// ports wired to buffers of its own: the in-process tests' view of the plug-in.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/lv2/editions.h"
#include "tests/lv2/midi_sequence.h"
#include "tests/lv2/port_buffers.h"
#include "tests/lv2/urid_map.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace kestrune::lv2_test {

inline const LV2_Descriptor& descriptorOf(const std::string& uri) {
    for (uint32_t i = 0; const LV2_Descriptor* descriptor = lv2_descriptor(i); ++i) {
        if (uri == descriptor->URI) {
            return *descriptor;
        }
    }
    throw std::runtime_error("no plug-in " + uri);
}

class PluginInstance {
public:
    static constexpr uint32_t kFeedback = 1;
    static constexpr uint32_t kLoopMix = 2;
    static constexpr uint32_t kDryMix = 3;
    static constexpr uint32_t kMaxBlock = 4096;

    // `features` must outlive the instance.
    PluginInstance(const std::string& uri, const std::vector<const LV2_Feature*>& features)
        : descriptor(descriptorOf(uri)), channels(uri == kStereoUri ? 2 : 1),
          featureList(features) {
        featureList.push_back(nullptr);
        handle = descriptor.instantiate(&descriptor, 44100.0, "/nowhere/", featureList.data());
        if (handle == nullptr) {
            throw std::runtime_error("cannot instantiate " + uri);
        }
        for (uint32_t port = kFeedback; port <= kDryMix; ++port) {
            descriptor.connect_port(handle, port, &buffers.controls[port - kFeedback]);
        }
        for (int ch = 0; ch < channels; ++ch) {
            descriptor.connect_port(handle, 4 + static_cast<uint32_t>(ch),
                                    buffers.inputs[ch].data());
        }
        for (uint32_t out = 0; out < 2; ++out) {
            descriptor.connect_port(handle, 4 + static_cast<uint32_t>(channels) + out,
                                    buffers.outputs[out].data());
        }
        descriptor.activate(handle);
    }
    ~PluginInstance() {
        if (active) {
            descriptor.deactivate(handle);
        }
        descriptor.cleanup(handle);
    }
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    void setControl(uint32_t port, float value) { buffers.controls[port - kFeedback] = value; }
    // Any port to a buffer of the test's own (the notify port, state outputs, command inputs).
    void connect(uint32_t port, void* data) { descriptor.connect_port(handle, port, data); }
    const void* extensionData(const char* uri) const { return descriptor.extension_data(uri); }
    void connectMidi(MidiSequence* sequence) {
        descriptor.connect_port(handle, 0, sequence ? sequence->get() : nullptr);
    }
    void activate() {
        descriptor.activate(handle);
        active = true;
    }
    void deactivate() {
        descriptor.deactivate(handle);
        active = false;
    }

    // Runs one block of `frames` (at most kMaxBlock) whose input sample i of channel ch is
    // input(ch, i); answers the outputs, frame after frame, output 0 first.
    template <typename Input>
    std::vector<float> run(uint32_t frames, Input input) {
        for (int ch = 0; ch < channels; ++ch) {
            for (uint32_t i = 0; i < frames; ++i) {
                buffers.inputs[ch][i] = input(ch, i);
            }
        }
        descriptor.run(handle, frames);
        std::vector<float> heard;
        heard.reserve(2 * frames);
        for (uint32_t i = 0; i < frames; ++i) {
            heard.push_back(buffers.outputs[0][i]);
            heard.push_back(buffers.outputs[1][i]);
        }
        return heard;
    }

    const LV2_State_Interface& state() const {
        return *static_cast<const LV2_State_Interface*>(
            descriptor.extension_data(LV2_STATE__interface));
    }
    LV2_Handle instance() const { return handle; }
    int channelCount() const { return channels; }

private:
    const LV2_Descriptor& descriptor;
    int channels;
    std::vector<const LV2_Feature*> featureList;
    LV2_Handle handle = nullptr;
    bool active = true;
    PortBuffers buffers{kMaxBlock};
};

}  // namespace kestrune::lv2_test
