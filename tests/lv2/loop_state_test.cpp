// The saved state of the LV2 edition, through its state interface as a host calls it: what is
// saved and where, a restored loop playing on, bad saved state turned away, and saving while the
// audio thread runs.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <thread>

#include "loop/looper.h"
#include "lv2/float_wav.h"
#include "lv2/urids.h"
#include "tests/lv2/state_store.h"

namespace kestrune::lv2_test {
namespace {

constexpr uint32_t kBlock = 1000;

float phrase(int ch, uint32_t frame) {
    return 0.25f * std::sin(0.01f * static_cast<float>(frame) + static_cast<float>(ch));
}

std::filesystem::path freshFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kestrune-lv2-state-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

class LoopStateTest : public ::testing::Test {
public:
    LV2_URID key(const char* uri) { return urids.map(uri); }

protected:
    std::unique_ptr<PluginInstance> make(const std::string& uri) {
        return std::make_unique<PluginInstance>(
            uri, std::vector<const LV2_Feature*>{urids.mapFeatureEntry(), log.featureEntry()});
    }

    // A one-second loop with a phrase recorded into its start, then played on for a while; the
    // edition's position is then somewhere inside the loop.
    void recordPhrase(PluginInstance& plugin, bool stillRecording = false) {
        MidiSequence midi(sequenceType(), midiEventType());
        plugin.connectMidi(&midi);
        midi.add(0, {0xB0, 127, 1});
        midi.add(5, {0x92, 67, 100});
        for (uint32_t block = 0; block < 30; ++block) {
            if (block == 20 && !stillRecording) {
                midi.add(321, {0x90, 67, 100});
            }
            plugin.run(kBlock,
                       [block](int ch, uint32_t i) { return phrase(ch, block * kBlock + i); });
            midi.clear();
        }
        plugin.connectMidi(nullptr);
    }

    // What the instance plays over `frames` frames of silence: output 0, frame after frame.
    static std::vector<float> listen(PluginInstance& plugin, uint32_t frames) {
        std::vector<float> heard;
        for (uint32_t done = 0; done < frames; done += kBlock) {
            const std::vector<float> block = plugin.run(kBlock, [](int, uint32_t) { return 0.0f; });
            for (size_t i = 0; i < block.size(); i += 2) {
                heard.push_back(block[i]);
            }
        }
        return heard;
    }

    LV2_URID sequenceType() { return urids.map(LV2_ATOM__Sequence); }
    LV2_URID midiEventType() { return urids.map(LV2_MIDI__MidiEvent); }

    int32_t integer(const StateStore& store, const char* uri) {
        const StateStore::Value& value = store.values.at(key(uri));
        EXPECT_EQ(value.type, key(LV2_ATOM__Int)) << uri;
        int32_t number = 0;
        std::memcpy(&number, value.bytes.data(), sizeof number);
        return number;
    }

    UridMap urids;
    CapturingLog log;
};

TEST_F(LoopStateTest, SavesTheLoopAsAFloatWavFileBesideTheStateAndWhereItStandsAsProperties) {
    const auto plugin = make(kMonoUri);
    recordPhrase(*plugin);
    plugin->deactivate();
    StateStore store(freshFolder("file"));
    ASSERT_EQ(store.save(*plugin), LV2_STATE_SUCCESS);
    plugin->activate();

    const StateStore::Value& file = store.values.at(key(lv2::kLoopFileKey));
    EXPECT_EQ(file.type, key(LV2_ATOM__Path));
    EXPECT_STREQ(reinterpret_cast<const char*>(file.bytes.data()), "loop.wav");
    EXPECT_EQ(store.values.count(key(lv2::kLoopWavKey)), 0u);
    EXPECT_EQ(integer(store, lv2::kLengthKey), 44100);
    EXPECT_EQ(integer(store, lv2::kChannelsKey), 1);
    EXPECT_EQ(integer(store, lv2::kMarkerKey), 0);
    for (const char* flag : {lv2::kReverseKey, lv2::kHalfSpeedKey}) {
        const StateStore::Value& value = store.values.at(key(flag));
        EXPECT_EQ(value.type, key(LV2_ATOM__Bool)) << flag;
        EXPECT_EQ(value.bytes, std::vector<uint8_t>(4, 0)) << flag;
    }
    const int32_t position = integer(store, lv2::kPositionKey);
    EXPECT_EQ(position, 30 * kBlock % 44100);

    std::ifstream in(store.folder() / "loop.wav", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    const std::optional<lv2::FloatWav> wav = lv2::decodeFloatWav(bytes, 1 << 20, error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->sampleRate, 44100u);
    ASSERT_EQ(wav->samples.size(), 44100u);
    // Played from the saved position, the loop is the file's samples from that position on.
    const std::vector<float> heard = listen(*plugin, 44100);
    for (size_t i = 0; i < 44100; ++i) {
        ASSERT_EQ(heard[i], wav->samples[(static_cast<size_t>(position) + i) % 44100]) << i;
    }
}

// A restored instance plays what the saved one plays from the moment of the save on, bit for
// bit, and is not recording even when the saved one was.
TEST_F(LoopStateTest, ARestoredLoopPlaysOnFromWhereItWasSavedWithOrWithoutAFolder) {
    struct Case {
        const char* uri;
        bool withFolder;
        bool wasRecording;
        int folds;  // Fold commands after recording: three make a stereo loop of odd length
    };
    for (const Case& c : {Case{kMonoUri, true, false, 0}, Case{kStereoUri, true, true, 0},
                          Case{kMonoUri, false, true, 0}, Case{kStereoUri, false, false, 0},
                          Case{kStereoUri, true, false, 3}}) {
        SCOPED_TRACE(std::string(c.uri) + (c.withFolder ? ", in a file" : ", in the state") +
                     (c.wasRecording ? ", saved while recording" : "") +
                     (c.folds ? ", folded" : ""));
        const auto saved = make(c.uri);
        recordPhrase(*saved, c.wasRecording);
        MidiSequence folds(sequenceType(), midiEventType());
        for (int fold = 0; fold < c.folds; ++fold) {
            folds.add(0, {0x90, 82, 100});
        }
        saved->connectMidi(&folds);
        saved->run(1, [](int, uint32_t) { return 0.0f; });
        saved->deactivate();
        StateStore store(c.withFolder ? freshFolder("roundtrip") : std::filesystem::path{});
        ASSERT_EQ(store.save(*saved), LV2_STATE_SUCCESS);
        EXPECT_EQ(store.values.count(key(lv2::kLoopWavKey)), c.withFolder ? 0u : 1u);

        const auto restored = make(c.uri);
        ASSERT_EQ(store.restore(*restored), LV2_STATE_SUCCESS);
        EXPECT_TRUE(log.messages().empty()) << log.messages().front();
        // The saved one stops recording at once; its first pass sounds as the restored one's.
        MidiSequence stop(sequenceType(), midiEventType());
        stop.add(0, {0xB0, 64, 0});
        saved->connectMidi(&stop);
        saved->activate();
        const std::vector<float> expected = listen(*saved, 44100);
        saved->connectMidi(nullptr);
        const std::vector<float> heard = listen(*restored, 2 * 44100);
        EXPECT_EQ(std::memcmp(heard.data(), expected.data(), 44100 * sizeof(float)), 0);
        EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.1f);
        // Not recording: the second pass repeats the first.
        EXPECT_EQ(std::memcmp(heard.data(), heard.data() + 44100, 44100 * sizeof(float)), 0);
    }
}

struct Spoiler {
    const char* name;
    std::function<void(LoopStateTest&, StateStore&)> spoil;
    const char* reason;
};

TEST_F(LoopStateTest, BadSavedStateIsReportedAndTheLoopStartsFresh) {
    const auto setInt = [](LoopStateTest& t, StateStore& s, const char* uri, int32_t value) {
        std::memcpy(s.values.at(t.key(uri)).bytes.data(), &value, sizeof value);
    };
    const auto rewriteFile = [](StateStore& s, const std::vector<uint8_t>& bytes) {
        std::ofstream(s.folder() / "loop.wav", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    const Spoiler spoilers[]{
        {"file missing", [](auto&, auto& s) { std::filesystem::remove(s.folder() / "loop.wav"); },
         "cannot be read"},
        {"file cut short",
         [](auto&, auto& s) { std::filesystem::resize_file(s.folder() / "loop.wav", 30000); },
         "cut short"},
        {"file of three channels",
         [&](auto&, auto& s) {
             rewriteFile(s, lv2::encodeFloatWav(std::vector<float>(132300), 3, 44100));
         },
         "frames of 3 channels"},
        {"file one frame short",
         [&](auto&, auto& s) {
             rewriteFile(s, lv2::encodeFloatWav(std::vector<float>(44099), 1, 44100));
         },
         "44099 frames"},
        {"file of 8-bit samples",
         [&](auto&, auto& s) {
             std::vector<uint8_t> bytes = lv2::encodeFloatWav(std::vector<float>(44100), 1, 44100);
             bytes[20] = 1;
             bytes[34] = 8;
             rewriteFile(s, bytes);
         },
         "neither 16-, 24- or 32-bit integers"},
        {"no WAV at all",
         [&](auto&, auto& s) {
             rewriteFile(s, {'n', 'o'});
         },
         "not a WAV file"},
        {"length beyond the file", [&](auto& t, auto& s) { setInt(t, s, lv2::kLengthKey, 44101); },
         "44100 frames"},
        {"length zero", [&](auto& t, auto& s) { setInt(t, s, lv2::kLengthKey, 0); }, "do not fit"},
        {"longer than any loop",
         [&](auto& t, auto& s) {
             setInt(t, s, lv2::kLengthKey, Looper::kStretchLimitPerChannel + 1);
         },
         "do not fit"},
        {"position at the end", [&](auto& t, auto& s) { setInt(t, s, lv2::kPositionKey, 44100); },
         "do not fit"},
        {"negative marker", [&](auto& t, auto& s) { setInt(t, s, lv2::kMarkerKey, -1); },
         "do not fit"},
        {"stereo state in the mono edition",
         [&](auto& t, auto& s) { setInt(t, s, lv2::kChannelsKey, 2); }, "do not fit"},
        {"a value of the wrong type",
         [](auto& t, auto& s) {
             s.values.at(t.key(lv2::kMarkerKey)).type = t.key(LV2_ATOM__Float);
         },
         "wrong type"},
        {"a value missing", [](auto& t, auto& s) { s.values.erase(t.key(lv2::kReverseKey)); },
         "missing"},
        {"no samples anywhere", [](auto& t, auto& s) { s.values.erase(t.key(lv2::kLoopFileKey)); },
         "neither a loop file"},
    };
    for (const Spoiler& spoiler : spoilers) {
        SCOPED_TRACE(spoiler.name);
        const auto saved = make(kMonoUri);
        recordPhrase(*saved);
        saved->deactivate();
        StateStore store(freshFolder("bad"));
        ASSERT_EQ(store.save(*saved), LV2_STATE_SUCCESS);
        spoiler.spoil(*this, store);

        const auto restored = make(kMonoUri);
        recordPhrase(*restored);
        log.clear();
        EXPECT_EQ(store.restore(*restored), LV2_STATE_SUCCESS);
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_NE(log.messages()[0].find("not restored"), std::string::npos) << log.messages()[0];
        EXPECT_NE(log.messages()[0].find(spoiler.reason), std::string::npos) << log.messages()[0];

        // A fresh loop: the initial length, from its start, silent.
        restored->deactivate();
        StateStore fresh;
        ASSERT_EQ(fresh.save(*restored), LV2_STATE_SUCCESS);
        restored->activate();
        EXPECT_EQ(integer(fresh, lv2::kLengthKey), Looper::kInitialLength);
        EXPECT_EQ(integer(fresh, lv2::kPositionKey), 0);
        const std::vector<float> heard = listen(*restored, 10 * kBlock);
        EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float x) { return x == 0.0f; }));
    }
}

// The loop saved back from an audio editor as 16-bit integers, in stereo and at another rate:
// the mono edition takes the mean of the two channels and the samples as they are, and says so.
TEST_F(LoopStateTest, ALoopFileSavedBackAsStereo16BitAtAnotherRateIsTakenAndTheLogSaysHow) {
    const auto saved = make(kMonoUri);
    recordPhrase(*saved);
    saved->deactivate();
    StateStore store(freshFolder("editor"));
    ASSERT_EQ(store.save(*saved), LV2_STATE_SUCCESS);
    std::ifstream in(store.folder() / "loop.wav", std::ios::binary);
    const std::vector<uint8_t> original{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    const std::vector<float> samples = lv2::decodeFloatWav(original, 1 << 20, error)->samples;

    // Left and right one step of 16 bits apart: their mean lies between the two.
    std::vector<uint8_t> pcm = lv2::encodeFloatWav(std::vector<float>{}, 2, 48000);
    const auto put16 = [&](size_t at, uint16_t value) { std::memcpy(&pcm[at], &value, 2); };
    put16(20, 1);
    put16(32, 4);
    put16(34, 16);
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 4);
    std::memcpy(&pcm[54], &dataBytes, 4);
    std::vector<float> expected;
    for (const float sample : samples) {
        const auto left = static_cast<int16_t>(std::lround(sample * 16384.0f) * 2);
        const auto right = static_cast<int16_t>(left + 1);
        for (const int16_t value : {left, right}) {
            pcm.push_back(static_cast<uint8_t>(value & 0xFF));
            pcm.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
        }
        expected.push_back(0.5f * static_cast<float>(left) / 32768.0f +
                           0.5f * static_cast<float>(right) / 32768.0f);
    }
    std::ofstream(store.folder() / "loop.wav", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));

    const auto restored = make(kMonoUri);
    log.clear();
    ASSERT_EQ(store.restore(*restored), LV2_STATE_SUCCESS);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find("2 channels, the loop 1 channel: the two channels are mixed "
                                     "into one; the loop file's sample rate is 48000 Hz, the "
                                     "session's 44100 Hz: its samples are kept as they are"),
              std::string::npos)
        << log.messages()[0];
    restored->deactivate();
    StateStore again;
    ASSERT_EQ(again.save(*restored), LV2_STATE_SUCCESS);
    const std::vector<float> loop =
        lv2::decodeFloatWav(again.values.at(key(lv2::kLoopWavKey)).bytes, 1 << 20, error)->samples;
    EXPECT_EQ(loop, expected);
    EXPECT_EQ(integer(again, lv2::kPositionKey), integer(store, lv2::kPositionKey));
}

TEST_F(LoopStateTest, AnEmptyStateResetsTheLoopQuietly) {
    const auto plugin = make(kMonoUri);
    recordPhrase(*plugin);
    StateStore empty;
    EXPECT_EQ(empty.restore(*plugin), LV2_STATE_SUCCESS);
    EXPECT_TRUE(log.messages().empty());
    const std::vector<float> heard = listen(*plugin, 2 * 44100);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float x) { return x == 0.0f; }));
}

// The audio thread records on while the host saves again and again, and now and then turns the
// loop round or jumps to its start (a loop command in the middle of a copy starts it again): each
// saved loop must be the loop exactly as it stood between two blocks, never a copy that blocks
// wrote into meanwhile. The fresh loop (176,400 slots) takes several calls to copy. With Dry Mix at
// 1 a block never sounds silent, unless run() left the loop alone because the saving thread held
// it: the reference skips such blocks too.
TEST_F(LoopStateTest, SavingWhileRunGoesOnSavesTheLoopAsItStoodBetweenTwoBlocks) {
    constexpr uint32_t kSmallBlock = 64;
    constexpr uint32_t kTurnEvery = 5;
    constexpr int kSaves = 25;
    for (const char* uri : {kMonoUri, kStereoUri}) {
        SCOPED_TRACE(uri);
        const auto plugin = make(uri);
        const int channels = plugin->channelCount();
        plugin->setControl(PluginInstance::kDryMix, 1.0f);
        const auto input = [](uint32_t block) {
            return [block](int ch, uint32_t i) { return phrase(ch, block * kSmallBlock + i); };
        };
        const auto commandsOf = [](uint32_t block) {
            std::vector<std::array<uint8_t, 3>> commands;
            if (block == 0) {
                commands.push_back({0x90, 67, 100});
            } else if (block % kTurnEvery == 0) {
                // Recall marker (a jump back to slot 0), and now and then Reverse.
                commands.push_back(
                    {0x90, static_cast<uint8_t>(block % (7 * kTurnEvery) == 0 ? 48 : 72), 100});
            }
            return commands;
        };

        std::atomic<bool> stop{false};
        std::atomic<uint32_t> blocks{0};
        std::vector<bool> skipped;  // the audio thread's until it is joined
        MidiSequence midi(sequenceType(), midiEventType());
        std::thread audio([&] {
            plugin->connectMidi(&midi);
            for (uint32_t block = 0; !stop.load() || block < 2; ++block) {
                midi.clear();
                for (const auto& command : commandsOf(block)) {
                    midi.add(0, {command[0], command[1], command[2]});
                }
                const std::vector<float> heard = plugin->run(kSmallBlock, input(block));
                skipped.push_back(
                    std::all_of(heard.begin(), heard.end(), [](float x) { return x == 0.0f; }));
                blocks.store(block + 1);
            }
            plugin->connectMidi(nullptr);
        });
        std::vector<std::pair<int32_t, std::vector<float>>> saves;
        for (int i = 0; i < kSaves; ++i) {
            StateStore store;
            ASSERT_EQ(store.save(*plugin), LV2_STATE_SUCCESS);
            std::string error;
            const StateStore::Value& wav = store.values.at(key(lv2::kLoopWavKey));
            std::vector<float> samples =
                std::move(lv2::decodeFloatWav(wav.bytes, 1 << 22, error)->samples);
            samples.resize(static_cast<size_t>(integer(store, lv2::kLengthKey)));
            saves.emplace_back(integer(store, lv2::kPositionKey), std::move(samples));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        stop = true;
        audio.join();

        // The same blocks through a looper of our own: after which block was each save's loop?
        Looper reference;
        reference.setChannels(channels);
        reference.setGains({0.95f, 1.0f, 1.0f});
        std::array<std::vector<float>, 2> outputs{std::vector<float>(kSmallBlock),
                                                  std::vector<float>(kSmallBlock)};
        float* outputPointers[]{outputs[0].data(), outputs[1].data()};
        std::set<size_t> matched;
        const auto match = [&] {
            const std::span<const float> loop = reference.loop();
            for (size_t s = 0; s < saves.size(); ++s) {
                if (!matched.count(s) && saves[s].first == reference.position() &&
                    std::equal(loop.begin(), loop.end(), saves[s].second.begin(),
                               saves[s].second.end())) {
                    matched.insert(s);
                }
            }
        };
        match();
        for (uint32_t block = 0; block < blocks.load() && matched.size() < saves.size(); ++block) {
            if (skipped[block]) {
                continue;
            }
            for (const auto& command : commandsOf(block)) {
                reference.processMidiMessage(command[0] & 0xF0, command[1], command[2]);
            }
            std::array<std::vector<float>, 2> samples;
            for (int ch = 0; ch < 2; ++ch) {
                for (uint32_t i = 0; i < kSmallBlock; ++i) {
                    samples[ch].push_back(input(block)(ch, i));
                }
            }
            const float* inputs[]{samples[0].data(), samples[1].data()};
            reference.processBlock(inputs, outputPointers, static_cast<int32_t>(kSmallBlock));
            match();
        }
        EXPECT_EQ(matched.size(), saves.size()) << "saves that match no moment between two blocks";
    }
}

// The audio stops (a host's engine stalls) while a save waits, and starts again later: the saving
// thread copies the loop itself, and the blocks after it must not write the loop while it reads
// (ThreadSanitizer sees a copy and a block without an order between them even when they do not
// overlap in time). The pause is longer than any wait of the saving thread.
TEST_F(LoopStateTest, AudioThatStallsDuringASaveAndComesBackSavesTheLoopAsItStoodAtTheStall) {
    static constexpr uint32_t kSmallBlock = 64;
    constexpr uint32_t kBlocksBefore = 50;
    const auto plugin = make(kMonoUri);
    MidiSequence midi(sequenceType(), midiEventType());
    midi.add(0, {0x90, 67, 100});
    plugin->connectMidi(&midi);
    const auto play = [&](uint32_t block) {
        plugin->run(kSmallBlock,
                    [block](int ch, uint32_t i) { return phrase(ch, block * kSmallBlock + i); });
        midi.clear();
    };
    std::atomic<bool> stalled{false};
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        uint32_t block = 0;
        for (; block < kBlocksBefore; ++block) {
            play(block);
        }
        stalled = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        while (!stop.load()) {
            play(block++);
        }
    });
    while (!stalled.load()) {
        std::this_thread::yield();
    }
    StateStore store;
    ASSERT_EQ(store.save(*plugin), LV2_STATE_SUCCESS);
    stop = true;
    audio.join();

    Looper reference;
    reference.processMidiMessage(0x90, 67, 100);
    std::array<float, kSmallBlock> left{};
    std::array<float, kSmallBlock> right{};
    float* outputs[]{left.data(), right.data()};
    for (uint32_t block = 0; block < kBlocksBefore; ++block) {
        std::array<float, kSmallBlock> samples{};
        for (uint32_t i = 0; i < kSmallBlock; ++i) {
            samples[i] = phrase(0, block * kSmallBlock + i);
        }
        const float* inputs[]{samples.data()};
        reference.processBlock(inputs, outputs, static_cast<int32_t>(kSmallBlock));
    }
    EXPECT_EQ(integer(store, lv2::kPositionKey), reference.position());
    std::string error;
    const std::vector<float> saved =
        lv2::decodeFloatWav(store.values.at(key(lv2::kLoopWavKey)).bytes, 1 << 20, error)->samples;
    const std::span<const float> loop = reference.loop();
    EXPECT_TRUE(std::equal(loop.begin(), loop.end(), saved.begin(), saved.end()));
}

// A host that keeps the plug-in active but has stopped calling run(): the save does not hang.
TEST_F(LoopStateTest, SavingWhileTheHostCallsNoRunStillSaves) {
    const auto plugin = make(kMonoUri);
    recordPhrase(*plugin);
    StateStore store;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(store.save(*plugin), LV2_STATE_SUCCESS);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(integer(store, lv2::kPositionKey), 30 * kBlock % 44100);
}

}  // namespace
}  // namespace kestrune::lv2_test
