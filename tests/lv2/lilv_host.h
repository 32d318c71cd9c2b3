// A small LV2 host on liblilv, as hosts load plug-ins: it reads the bundle's description, finds
// the looper by URI and its ports by symbol, instantiates it with the features it offers (the
// URI map and a log), sends MIDI as atom events at chosen frames, and saves and restores state
// through lilv, files and all. As Ardour does, it connects every port: the notify port to a
// buffer of the size the port declares (rsz:minimumSize), the state outputs and the command
// inputs (all off) to values of their own.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/common/flush_denormals.h"
#include "host/midi/midi_message.h"
#include "lv2/ports.h"
#include "tests/lv2/editions.h"
#include "tests/lv2/midi_sequence.h"
#include "tests/lv2/port_buffers.h"
#include "tests/lv2/urid_map.h"

namespace kestrune::lv2_test {

class LilvHost {
public:
    explicit LilvHost(const std::filesystem::path& bundle)
        : world(lilv_world_new(), lilv_world_free) {
        const std::string folder = bundle.string() + "/";
        LilvNode* const uri = lilv_new_file_uri(world.get(), nullptr, folder.c_str());
        lilv_world_load_bundle(world.get(), uri);
        lilv_node_free(uri);
    }

    LilvWorld* get() const { return world.get(); }
    UridMap& urids() { return map; }
    CapturingLog& log() { return captured; }

    const LilvPlugin* plugin(const std::string& uri) const {
        LilvNode* const node = lilv_new_uri(world.get(), uri.c_str());
        const LilvPlugin* const found =
            lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), node);
        lilv_node_free(node);
        if (found == nullptr) {
            throw std::runtime_error("lilv finds no " + uri);
        }
        return found;
    }

    const LV2_Feature* const* features() {
        featureList = {map.mapFeatureEntry(), map.unmapFeatureEntry(), captured.featureEntry(),
                       nullptr};
        return featureList.data();
    }

private:
    std::unique_ptr<LilvWorld, void (*)(LilvWorld*)> world;
    UridMap map;
    CapturingLog captured;
    std::vector<const LV2_Feature*> featureList;
};

class LilvLoop {
public:
    static constexpr uint32_t kMaxBlock = 8192;

    // Without `reports`, the notify port and the state outputs stay unconnected.
    LilvLoop(LilvHost& host, const std::string& uri, double sampleRate = 44100.0,
             bool reports = true)
        : host(host), plugin(host.plugin(uri)),
          instance(lilv_plugin_instantiate(plugin, sampleRate, host.features())),
          midi(host.urids().map(LV2_ATOM__Sequence), host.urids().map(LV2_MIDI__MidiEvent)) {
        if (instance == nullptr) {
            throw std::runtime_error("cannot instantiate " + uri);
        }
        channels = lilv_plugin_get_port_by_symbol(plugin, symbol("in_2").get()) ? 2 : 1;
        connect("midi_in", midi.get());
        connect("feedback", &buffers.controls[0]);
        connect("loop_mix", &buffers.controls[1]);
        connect("dry_mix", &buffers.controls[2]);
        if (channels == 2) {
            connect("in_1", buffers.inputs[0].data());
            connect("in_2", buffers.inputs[1].data());
        } else {
            connect("in", buffers.inputs[0].data());
        }
        connect("out_1", buffers.outputs[0].data());
        connect("out_2", buffers.outputs[1].data());
        const auto ports = static_cast<uint32_t>(channels);
        if (reports) {
            notifyWords.resize(declaredNotifySize() / 8);
            lilv_instance_connect_port(instance, lv2::ports::notify(ports), notifyWords.data());
            for (uint32_t i = 0; i < lv2::ports::kStateOutputs; ++i) {
                lilv_instance_connect_port(
                    instance, lv2::ports::stateOutput(ports, lv2::ports::StateOutput{i}),
                    &stateOutputs[i]);
            }
        }
        for (uint32_t i = 0; i < lv2::ports::kCommandInputs; ++i) {
            lilv_instance_connect_port(instance, lv2::ports::commandInput(ports, i),
                                       &commandInputs[i]);
        }
        lilv_instance_activate(instance);
    }
    ~LilvLoop() {
        if (active) {
            lilv_instance_deactivate(instance);
        }
        lilv_instance_free(instance);
    }
    LilvLoop(const LilvLoop&) = delete;
    LilvLoop& operator=(const LilvLoop&) = delete;

    int channelCount() const { return channels; }
    void setControls(float feedback, float loopMix, float dryMix) {
        buffers.controls = {feedback, loopMix, dryMix};
    }

    // The notify port's rsz:minimumSize.
    uint32_t declaredNotifySize() const {
        const LilvPort* const port = lilv_plugin_get_port_by_symbol(plugin, symbol("notify").get());
        LilvNode* const minimumSize =
            lilv_new_uri(host.get(), "http://lv2plug.in/ns/ext/resize-port#minimumSize");
        LilvNodes* const values = lilv_port_get_value(plugin, port, minimumSize);
        const int size = values ? lilv_node_as_int(lilv_nodes_get_first(values)) : 0;
        lilv_nodes_free(values);
        lilv_node_free(minimumSize);
        return static_cast<uint32_t>(size);
    }
    // What the last run() wrote on the notify port (null when it is not connected).
    const LV2_Atom_Sequence* notified() const {
        return notifyWords.empty() ? nullptr
                                   : reinterpret_cast<const LV2_Atom_Sequence*>(notifyWords.data());
    }
    float stateOutput(lv2::ports::StateOutput which) const {
        return stateOutputs[static_cast<size_t>(which)];
    }
    void setCommandInput(uint32_t index, float value) { commandInputs[index] = value; }
    // The next run() sends the UI's request for the whole overview first.
    void requestOverview() { overviewRequested = true; }

    // Runs `frames` frames from frame `start` of the run: the messages due in this block go into
    // the MIDI port at their frames within it. `input` and `output` hold frames x channels
    // samples, interleaved; the output has two channels.
    void run(std::span<const ScheduledMessage> messages, int64_t start, const float* input,
             float* output, uint32_t frames) {
        midi.clear();
        if (overviewRequested) {
            overviewRequested = false;
            LV2_Atom_Object_Body request{0,
                                         host.urids().map("urn:kestrune:report:OverviewRequest")};
            midi.addEvent(0, host.urids().map(LV2_ATOM__Object),
                          reinterpret_cast<const uint8_t*>(&request), sizeof(request));
        }
        if (!notifyWords.empty()) {
            // As the atom port's rules say: the capacity, which the plug-in replaces.
            auto* const notify = reinterpret_cast<LV2_Atom_Sequence*>(notifyWords.data());
            notify->atom.size = static_cast<uint32_t>(notifyWords.size() * 8);
            notify->atom.type = 0;
        }
        for (const ScheduledMessage& scheduled : messages) {
            if (scheduled.frame >= start && scheduled.frame < start + frames) {
                const std::array<uint8_t, 3>& bytes = scheduled.message.bytes;
                midi.add(scheduled.frame - start, {bytes[0], bytes[1], bytes[2]});
            }
        }
        for (uint32_t i = 0; i < frames; ++i) {
            for (int ch = 0; ch < channels; ++ch) {
                buffers.inputs[ch][i] =
                    input[i * static_cast<uint32_t>(channels) + static_cast<uint32_t>(ch)];
            }
        }
        {
            // As hosts' audio threads, and kestrune's, run plug-ins.
            const FlushDenormals flushing;
            lilv_instance_run(instance, frames);
        }
        for (uint32_t i = 0; i < frames; ++i) {
            output[2 * i] = buffers.outputs[0][i];
            output[2 * i + 1] = buffers.outputs[1][i];
        }
    }

    void activate() {
        lilv_instance_activate(instance);
        active = true;
    }
    void deactivate() {
        lilv_instance_deactivate(instance);
        active = false;
    }

    // Saves the state into `folder` (state.ttl and the plug-in's files) as a host saves a
    // session; the plug-in is deactivated for it.
    void saveState(const std::filesystem::path& folder) {
        LilvState* const state = lilv_state_new_from_instance(
            plugin, instance, host.urids().mapFeature(), nullptr, nullptr, nullptr, folder.c_str(),
            portValue, this, 0, host.features());
        const int status =
            lilv_state_save(host.get(), host.urids().mapFeature(), host.urids().unmapFeature(),
                            state, nullptr, folder.c_str(), "state.ttl");
        lilv_state_free(state);
        if (status != 0) {
            throw std::runtime_error("lilv cannot save the state into " + folder.string());
        }
    }
    // Restores the state saved into `folder`, port values and all.
    void restoreState(const std::filesystem::path& folder) {
        LilvState* const state = lilv_state_new_from_file(host.get(), host.urids().mapFeature(),
                                                          nullptr, (folder / "state.ttl").c_str());
        if (state == nullptr) {
            throw std::runtime_error("lilv cannot read the state in " + folder.string());
        }
        lilv_state_restore(state, instance, setPortValue, this, 0, host.features());
        lilv_state_free(state);
    }

private:
    struct NodeDeleter {
        void operator()(LilvNode* node) const { lilv_node_free(node); }
    };
    std::unique_ptr<LilvNode, NodeDeleter> symbol(const char* name) const {
        return std::unique_ptr<LilvNode, NodeDeleter>(lilv_new_string(host.get(), name));
    }
    uint32_t portIndex(const char* name) const {
        const LilvPort* const port = lilv_plugin_get_port_by_symbol(plugin, symbol(name).get());
        if (port == nullptr) {
            throw std::runtime_error(std::string("no port ") + name);
        }
        return lilv_port_get_index(plugin, port);
    }
    void connect(const char* name, void* data) {
        lilv_instance_connect_port(instance, portIndex(name), data);
    }

    float* control(const char* name) {
        const std::string wanted(name);
        if (wanted == "feedback") return &buffers.controls[0];
        if (wanted == "loop_mix") return &buffers.controls[1];
        if (wanted == "dry_mix") return &buffers.controls[2];
        return nullptr;
    }
    static const void* portValue(const char* name, void* self, uint32_t* size, uint32_t* type) {
        auto& loop = *static_cast<LilvLoop*>(self);
        *size = sizeof(float);
        *type = loop.host.urids().map(LV2_ATOM__Float);
        return loop.control(name);
    }
    static void setPortValue(const char* name, void* self, const void* value, uint32_t size,
                             uint32_t type) {
        auto& loop = *static_cast<LilvLoop*>(self);
        if (float* const target = loop.control(name);
            target && size == sizeof(float) && type == loop.host.urids().map(LV2_ATOM__Float)) {
            *target = *static_cast<const float*>(value);
        }
    }

    LilvHost& host;
    const LilvPlugin* plugin;
    LilvInstance* instance;
    MidiSequence midi;
    int channels = 1;
    bool active = true;
    PortBuffers buffers{kMaxBlock};
    std::vector<uint64_t> notifyWords;  // 8-byte aligned, as atoms must be
    std::array<float, lv2::ports::kStateOutputs> stateOutputs{};
    std::array<float, lv2::ports::kCommandInputs> commandInputs{};
    bool overviewRequested = false;
};

}  // namespace kestrune::lv2_test
