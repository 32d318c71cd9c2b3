/*
 * Saves and restores the loop through the LV2 state interface. saveState takes a snapshot from the
 * plug-in, stores length, channels, position, marker, direction and speed as portable atoms, and
 * encodes the slots as a float WAV. It writes that WAV to a host-made path and stores the file's
 * abstract path, or stores the WAV bytes as a chunk when that fails. restoreState reads every
 * value back and checks them with Looper::whyRefused and against this edition. It then finds the
 * WAV in the file or the chunk and decodes it with loopFromWav before handing it to the plug-in;
 * any failure is logged, and the plug-in starts with a fresh loop.
 */
#include "lv2/loop_state.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2_util.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>

#include "lv2/float_wav.h"
#include "lv2/loop_plugin.h"

namespace kestrune::lv2 {

namespace {

// The name handed to the host's makePath; the host decides the directory the file lands in.
constexpr const char* kLoopFileName = "loop.wav";
// Flags every stored property carries: the bodies are plain bytes with no pointers, in a form
// another machine can read.
constexpr uint32_t kPortable = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
// A WAV header of any reasonable shape, beside the samples.
constexpr size_t kHeaderAllowance = 64 * 1024;

// Frees a path that a state feature gave, as the host wants it freed.
class HostPath {
public:
    // The freePath feature is looked up once here; when the host offers none, the destructor
    // releases the path with std::free instead.
    HostPath(char* path, const LV2_Feature* const* features)
        : text(path), freePath(static_cast<const LV2_State_Free_Path*>(
                          lv2_features_data(features, LV2_STATE__freePath))) {}
    // Runs on every way out of saveAsFile and savedWav, so a path from makePath, abstract_path or
    // absolute_path is released even after an early return.
    ~HostPath() {
        if (freePath != nullptr) {
            freePath->free_path(freePath->handle, text);
        } else {
            std::free(text);
        }
    }
    // Copying is deleted so that each path is released exactly once.
    HostPath(const HostPath&) = delete;
    HostPath& operator=(const HostPath&) = delete;
    const char* get() const { return text; }

private:
    char* text;
    const LV2_State_Free_Path* freePath;
};

bool writeFile(const char* path, const std::vector<uint8_t>& bytes) {
    // trunc drops whatever a longer earlier save left in the same file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close(), so a failure while flushing the buffered bytes also
    // gives false.
    return static_cast<bool>(out);
}

std::optional<std::vector<uint8_t>> readFile(const char* path, size_t limit, std::string& error) {
    // Opening at the end lets tellg() report the file's size without reading it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = std::string("the loop file ") + path + " cannot be read";
        return std::nullopt;
    }
    // A failed tellg() gives -1, which becomes the largest size_t and so is refused as too large
    // by the check below.
    const auto size = static_cast<size_t>(in.tellg());
    // The size is checked before the buffer is allocated, so an oversized file never reaches the
    // allocation.
    if (size > limit) {
        error = std::string("the loop file ") + path + " is larger than any loop";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(size);
    // Back to the start, since the stream was opened at its end.
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in) {
        error = std::string("the loop file ") + path + " cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// Wraps the host's store callback: each property is stored under its key, with its atom type and
// the portable flags.
class StateWriter {
public:
    StateWriter(const Urids& urids, LV2_State_Store_Function store, LV2_State_Handle handle)
        : urids(urids), store(store), handle(handle) {}

    void integer(LV2_URID key, int32_t value) {
        store(handle, key, &value, sizeof value, urids.atomInt, kPortable);
    }
    void boolean(LV2_URID key, bool value) {
        // Booleans are stored as a 4-byte integer body, 1 or 0, as StateReader::boolean expects.
        const int32_t body = value ? 1 : 0;
        store(handle, key, &body, sizeof body, urids.atomBool, kPortable);
    }
    bool path(LV2_URID key, const char* abstractPath) {
        // The size counts the terminating zero, which StateReader::path requires on restore. Only
        // this store's result is reported, because saveAsFile falls back to the chunk when it
        // fails.
        return store(handle, key, abstractPath, std::strlen(abstractPath) + 1, urids.atomPath,
                     kPortable) == LV2_STATE_SUCCESS;
    }
    void chunk(LV2_URID key, const std::vector<uint8_t>& bytes) {
        store(handle, key, bytes.data(), bytes.size(), urids.atomChunk, kPortable);
    }

private:
    const Urids& urids;
    LV2_State_Store_Function store;
    LV2_State_Handle handle;
};

// Wraps the host's retrieve callback. Every getter returns nothing when the key is absent or its
// type differs, so readLoop cannot tell a missing value from a mistyped one.
class StateReader {
public:
    StateReader(const Urids& urids, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
        : urids(urids), retrieve(retrieve), handle(handle) {}

    // Every out-parameter is given: some hosts write them without looking.
    bool has(LV2_URID key) const {
        size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        return retrieve(handle, key, &size, &type, &flags) != nullptr;
    }

    std::optional<int32_t> integer(LV2_URID key) const { return word(key, urids.atomInt); }
    std::optional<bool> boolean(LV2_URID key) const {
        const std::optional<int32_t> body = word(key, urids.atomBool);
        // Any nonzero body counts as true.
        return body ? std::optional<bool>(*body != 0) : std::nullopt;
    }
    // A zero-terminated path, or null.
    const char* path(LV2_URID key) const {
        size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        const auto* const text =
            static_cast<const char*>(retrieve(handle, key, &size, &type, &flags));
        // The path is accepted only when its type is a path and its last byte is zero, so it can
        // be used as a C string without reading past the body.
        return text && type == urids.atomPath && size > 0 && text[size - 1] == '\0' ? text
                                                                                    : nullptr;
    }
    std::span<const uint8_t> chunk(LV2_URID key) const {
        size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        const void* const body = retrieve(handle, key, &size, &type, &flags);
        // An absent or mistyped chunk gives an empty span. A zero-size chunk is empty too, and
        // savedWav treats all three the same way.
        if (body == nullptr || type != urids.atomChunk) {
            return {};
        }
        return {static_cast<const uint8_t*>(body), size};
    }

private:
    std::optional<int32_t> word(LV2_URID key, LV2_URID wanted) const {
        size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        const void* const body = retrieve(handle, key, &size, &type, &flags);
        // The body must be exactly four bytes; a wider or narrower integer is refused, not cut
        // down.
        if (body == nullptr || type != wanted || size != sizeof(int32_t)) {
            return std::nullopt;
        }
        int32_t value = 0;
        // memcpy reads the value without assuming the host's buffer is aligned for int32_t.
        std::memcpy(&value, body, sizeof value);
        return value;
    }

    const Urids& urids;
    LV2_State_Retrieve_Function retrieve;
    LV2_State_Handle handle;
};

// Writes the WAV file where the host wants it and stores its path; false when the host offers
// no such place or the file cannot be written.
bool saveAsFile(LoopPlugin& plugin, StateWriter& writer, const std::vector<uint8_t>& wav,
                const LV2_Feature* const* features) {
    const auto* const makePath =
        static_cast<const LV2_State_Make_Path*>(lv2_features_data(features, LV2_STATE__makePath));
    const auto* const mapPath =
        static_cast<const LV2_State_Map_Path*>(lv2_features_data(features, LV2_STATE__mapPath));
    // Both features are needed: makePath says where to write, and mapPath turns that absolute path
    // into the abstract one the state stores.
    if (makePath == nullptr || mapPath == nullptr) {
        return false;
    }
    const HostPath path(makePath->path(makePath->handle, kLoopFileName), features);
    if (path.get() == nullptr) {
        return false;
    }
    // A failed write is the only case that logs a warning; a missing feature or path falls back to
    // the chunk silently.
    if (!writeFile(path.get(), wav)) {
        lv2_log_warning(&plugin.logger(),
                        "Kestrune Loop: cannot write %s; the loop is kept in the state itself\n",
                        path.get());
        return false;
    }
    // The abstract path lets the host move the session with the file beside it.
    const HostPath abstractPath(mapPath->abstract_path(mapPath->handle, path.get()), features);
    return abstractPath.get() != nullptr &&
           writer.path(plugin.urids()->loopFile, abstractPath.get());
}

LV2_State_Status saveState(LV2_Handle instance, LV2_State_Store_Function store,
                           LV2_State_Handle handle, uint32_t, const LV2_Feature* const* features) {
    auto& plugin = *static_cast<LoopPlugin*>(instance);
    // Without URIDs, no key can be stored.
    if (!plugin.urids()) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    try {
        const Urids& urids = *plugin.urids();
        // The snapshot may throw std::bad_alloc on the first save; the catch below turns that into
        // an error status.
        const SavedLoop loop = plugin.snapshot();
        StateWriter writer(urids, store, handle);
        // The length is a count of slots, not frames, so a stereo loop of odd length is kept
        // exactly.
        writer.integer(urids.length, static_cast<int32_t>(loop.slots.size()));
        writer.integer(urids.channels, loop.channels);
        writer.integer(urids.position, loop.position);
        writer.integer(urids.marker, loop.marker);
        writer.boolean(urids.reverse, loop.reverse);
        writer.boolean(urids.halfSpeed, loop.halfSpeed);
        const std::vector<uint8_t> wav = loopToWav(loop, plugin.sampleRate());
        // When the file path was not stored, the WAV bytes go into the state itself. Because
        // restore looks for the path first, only one of the two is ever read.
        if (!saveAsFile(plugin, writer, wav, features)) {
            writer.chunk(urids.loopWav, wav);
        }
        return LV2_STATE_SUCCESS;
    } catch (const std::bad_alloc&) {
        lv2_log_error(&plugin.logger(), "Kestrune Loop: no memory to save the loop\n");
        return LV2_STATE_ERR_UNKNOWN;
    }
}

struct RestoredLoop {
    // Owns the decoded samples beside the fields that plugin.restore takes.
    std::vector<float> slots;
    SavedLoop fields;
};

// The WAV bytes of the loop: read from the file the state names into `fileBytes`, or the
// state's own chunk as it lies; empty with `error` set when there are none.
std::span<const uint8_t> savedWav(const StateReader& reader, const Urids& urids, size_t limit,
                                  const LV2_Feature* const* features,
                                  std::vector<uint8_t>& fileBytes, std::string& error) {
    // A stored file path is preferred over a chunk.
    if (const char* const abstractPath = reader.path(urids.loopFile)) {
        const auto* const mapPath =
            static_cast<const LV2_State_Map_Path*>(lv2_features_data(features, LV2_STATE__mapPath));
        std::optional<std::vector<uint8_t>> read;
        // Without mapPath, the stored path is used as it stands.
        if (mapPath == nullptr) {
            read = readFile(abstractPath, limit, error);
        } else {
            const HostPath path(mapPath->absolute_path(mapPath->handle, abstractPath), features);
            if (path.get() == nullptr) {
                error = std::string("the host cannot find the loop file ") + abstractPath;
                return {};
            }
            read = readFile(path.get(), limit, error);
        }
        if (!read) {
            return {};
        }
        fileBytes = std::move(*read);
        // An empty file sets the error but still returns an empty span, which the caller takes as
        // failure.
        if (fileBytes.empty()) {
            error = "the loop file is no loop of this shape: it is not a WAV file";
        }
        // The span points into the caller's fileBytes and stays valid only as long as that vector
        // does.
        return fileBytes;
    }
    // This span points into the host's storage for the state.
    const std::span<const uint8_t> bytes = reader.chunk(urids.loopWav);
    if (bytes.empty()) {
        error = "it holds neither a loop file nor the loop's samples";
    }
    return bytes;
}

std::optional<RestoredLoop> readLoop(LoopPlugin& plugin, const StateReader& reader,
                                     const LV2_Feature* const* features, std::string& error) {
    const Urids& urids = *plugin.urids();
    const std::optional<int32_t> length = reader.integer(urids.length);
    const std::optional<int32_t> channels = reader.integer(urids.channels);
    const std::optional<int32_t> position = reader.integer(urids.position);
    const std::optional<int32_t> marker = reader.integer(urids.marker);
    const std::optional<bool> reverse = reader.boolean(urids.reverse);
    const std::optional<bool> halfSpeed = reader.boolean(urids.halfSpeed);
    // All six values are required; a single missing or mistyped one refuses the whole loop.
    if (!length || !channels || !position || !marker || !reverse || !halfSpeed) {
        error = "a value is missing or of the wrong type";
        return std::nullopt;
    }
    // The largest loop is judged by this edition's channel count, not by the saved one.
    const int32_t longest = LoopPlugin::longestLoop(plugin.channels());
    std::optional<std::string_view> why =
        Looper::whyRefused(*length, *channels, *position, *marker);
    // Each edition keeps loops of its own channel count, in a store sized for them.
    if (!why && *channels != plugin.channels()) {
        why = "the channel count is not this edition's";
    } else if (!why && *length > longest) {
        why = "the loop is longer than this edition's store";
    }
    if (why) {
        error = "length " + std::to_string(*length) + ", channels " + std::to_string(*channels) +
                ", position " + std::to_string(*position) + " and marker " +
                std::to_string(*marker) + " do not fit this plug-in's loop: ";
        error.append(*why);
        return std::nullopt;
    }
    // 64-bit floats are the widest samples a loop file may hold.
    const size_t limit = kHeaderAllowance + static_cast<size_t>(longest + 1) * sizeof(double);
    std::vector<uint8_t> fileBytes;
    const std::span<const uint8_t> wav = savedWav(reader, urids, limit, features, fileBytes, error);
    if (wav.empty()) {
        return std::nullopt;
    }
    std::string note;
    RestoredLoop restored{loopFromWav(wav, *length, *channels, plugin.sampleRate(), error, note),
                          {}};
    // An empty result is loopFromWav's sign of failure, with `error` already set.
    if (restored.slots.empty()) {
        return std::nullopt;
    }
    if (!note.empty()) {
        lv2_log_note(&plugin.logger(), "Kestrune Loop: %s\n", note.c_str());
    }
    // The checked values go in as read; the samples are those decoded from the WAV.
    restored.fields = {restored.slots, *channels, *position, *marker, *reverse, *halfSpeed};
    return restored;
}

LV2_State_Status restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle handle, uint32_t,
                              const LV2_Feature* const* features) {
    auto& plugin = *static_cast<LoopPlugin*>(instance);
    if (!plugin.urids()) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    try {
        const StateReader reader(*plugin.urids(), retrieve, handle);
        // A host resets a plug-in by restoring a state without any of its values.
        if (!reader.has(plugin.urids()->length)) {
            plugin.startFresh();
            return LV2_STATE_SUCCESS;
        }
        std::string error;
        const std::optional<RestoredLoop> loop = readLoop(plugin, reader, features, error);
        // The looper may still refuse the values, which is why the result of restore is checked.
        if (loop && plugin.restore(loop->fields)) {
            return LV2_STATE_SUCCESS;
        }
        // A loop that was read but refused has no error text yet, so one is given here.
        if (loop) {
            error = "the looper refuses it";
        }
        lv2_log_error(&plugin.logger(),
                      "Kestrune Loop: the saved loop is not restored: %s; starting with a fresh "
                      "loop\n",
                      error.c_str());
        // Any failed restore still reports success, with a fresh loop and the reason in the host's
        // log.
        plugin.startFresh();
        return LV2_STATE_SUCCESS;
    } catch (const std::bad_alloc&) {
        lv2_log_error(&plugin.logger(), "Kestrune Loop: no memory to restore the loop\n");
        return LV2_STATE_ERR_UNKNOWN;
    }
}

// Save first, then restore, in the order of LV2_State_Interface's members.
const LV2_State_Interface kStateInterface{saveState, restoreState};

}  // namespace

const LV2_State_Interface& loopStateInterface() { return kStateInterface; }

std::vector<uint8_t> loopToWav(const SavedLoop& loop, uint32_t sampleRate) {
    // A mono loop never pads. For a stereo loop of 7 slots, the padding is 1, and the copy grows
    // to 8 slots (4 frames) whose last right sample is silent.
    const size_t padding = loop.slots.size() % static_cast<size_t>(loop.channels);
    if (padding == 0) {
        return encodeFloatWav(loop.slots, loop.channels, sampleRate);
    }
    // The loop is copied only when it needs padding; otherwise its slots are encoded directly.
    std::vector<float> frames(loop.slots.begin(), loop.slots.end());
    frames.resize(frames.size() + static_cast<size_t>(loop.channels) - padding, 0.0f);
    return encodeFloatWav(frames, loop.channels, sampleRate);
}

namespace {

// A file of one channel for a stereo loop gives both channels its samples; one of two channels
// for a mono loop, their mean.
std::vector<float> toChannels(std::vector<float> samples, int32_t from, int32_t to) {
    if (from == 1 && to == 2) {
        std::vector<float> stereo(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            stereo[2 * i] = samples[i];
            stereo[2 * i + 1] = samples[i];
        }
        return stereo;
    }
    if (from == 2 && to == 1) {
        // Halving the sample count keeps only whole frames.
        std::vector<float> mono(samples.size() / 2);
        for (size_t i = 0; i < mono.size(); ++i) {
            mono[i] = 0.5f * samples[2 * i] + 0.5f * samples[2 * i + 1];
        }
        return mono;
    }
    // Equal channel counts pass the samples through unchanged.
    return samples;
}

std::string channelWords(int32_t count) {
    return std::to_string(count) + (count == 1 ? " channel" : " channels");
}

}  // namespace

std::vector<float> loopFromWav(std::span<const uint8_t> bytes, int32_t length, int32_t channels,
                               uint32_t sessionRate, std::string& error, std::string& note) {
    // Frames are rounded up: a stereo loop of 7 slots needs (7 + 1) / 2 = 4 frames.
    const auto frames = static_cast<size_t>((length + channels - 1) / channels);
    std::string wavError;
    // The bytes are in memory already: they bound the samples.
    std::optional<FloatWav> wav = decodeFloatWav(bytes, bytes.size(), wavError);
    if (!wav) {
        error = "the loop file is no loop of this shape: " + wavError;
        return {};
    }
    const size_t fileFrames = wav->samples.size() / static_cast<size_t>(wav->channels);
    // Only equal counts or one and two channels (summing to 3) can be converted.
    const bool convertible = wav->channels == channels || wav->channels + channels == 3;
    // The frame count must match exactly; a longer or shorter file is refused, not trimmed.
    if (!convertible || fileFrames != frames) {
        error = "the loop file holds " + std::to_string(fileFrames) + " frames of " +
                std::to_string(wav->channels) + " channels, not " + std::to_string(frames) +
                " of " + std::to_string(channels);
        return {};
    }
    if (wav->channels != channels) {
        note = "the loop file has " + channelWords(wav->channels) + ", the loop " +
               channelWords(channels) +
               (channels == 2 ? ": each sample goes to both channels"
                              : ": the two channels are mixed into one");
    }
    // A different rate is only noted: the samples are used one a slot, unchanged.
    if (wav->sampleRate != sessionRate) {
        if (!note.empty()) {
            note += "; ";
        }
        note += "the loop file's sample rate is " + std::to_string(wav->sampleRate) +
                " Hz, the session's " + std::to_string(sessionRate) +
                " Hz: its samples are kept as they are, one a frame";
    }
    std::vector<float> slots = toChannels(std::move(wav->samples), wav->channels, channels);
    // Cuts off the padding slot. Four stereo frames are 8 slots, which become the 7 the state
    // gave.
    slots.resize(static_cast<size_t>(length));
    return slots;
}

}  // namespace kestrune::lv2
