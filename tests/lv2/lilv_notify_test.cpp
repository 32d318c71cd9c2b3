// The notify port and the state outputs as a host and a UI see them, through lilv: after commands
// at chosen frames, the reports tell the state that a saved session holds (length, position,
// marker, direction, speed, recording), the overview equals the lowest and highest samples of
// the saved loop, bin by bin, and no run() writes more than the port declares.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "lv2/float_wav.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/notify_reader.h"

namespace kestrune::lv2_test {
namespace {

using lv2::ports::StateOutput;

constexpr int64_t kRate = 44100;

// A tone whose loudness changes, so that neighbouring bins differ.
float sample(int ch, int64_t frame) {
    const auto t = static_cast<float>(frame);
    return (0.2f + 0.6f * std::fabs(std::sin(t * 0.0003f))) *
           std::sin(t * 0.05f * static_cast<float>(1 + ch));
}

class Session {
public:
    Session(const char* uri, uint32_t blockSize)
        : host(KESTRUNE_LV2_BUNDLE), loop(host, uri), reader(host.urids()), block(blockSize) {}

    // Plays from the current frame on to `end`, block by block; checks every run's notify size.
    void playUntil(int64_t end, std::span<const ScheduledMessage> messages = {}) {
        const int channels = loop.channelCount();
        std::vector<float> input(static_cast<size_t>(channels) * block);
        std::vector<float> output(2 * static_cast<size_t>(block));
        while (frame < end) {
            const auto frames = static_cast<uint32_t>(std::min<int64_t>(block, end - frame));
            for (uint32_t i = 0; i < frames; ++i) {
                for (int ch = 0; ch < channels; ++ch) {
                    input[i * static_cast<uint32_t>(channels) + static_cast<uint32_t>(ch)] =
                        sample(ch, frame + i);
                }
            }
            loop.run(messages, frame, input.data(), output.data(), frames);
            const LV2_Atom_Sequence* const notified = loop.notified();
            EXPECT_EQ(notified->atom.type, host.urids().map(LV2_ATOM__Sequence));
            EXPECT_LE(sizeof(LV2_Atom) + notified->atom.size, loop.declaredNotifySize())
                << "at frame " << frame;
            largestWrite = std::max<size_t>(largestWrite, sizeof(LV2_Atom) + notified->atom.size);
            reader.read(notified);
            frame += frames;
        }
    }

    LilvHost host;
    LilvLoop loop;
    NotifyReader reader;
    uint32_t block;
    int64_t frame = 0;
    size_t largestWrite = 0;
};

struct SavedState {
    int64_t position = 0;
    int64_t marker = 0;
    bool reverse = false;
    bool halfSpeed = false;
    int32_t channels = 0;
    std::vector<float> slots;
};

int64_t savedNumber(const std::string& ttl, const std::string& key) {
    const std::regex pattern("<urn:kestrune:state:" + key + R"(>\s+"?(-?[0-9]+|true|false))");
    std::smatch match;
    if (!std::regex_search(ttl, match, pattern)) {
        throw std::runtime_error("state.ttl has no " + key + ":\n" + ttl);
    }
    return match[1] == "true" ? 1 : match[1] == "false" ? 0 : std::stoll(match[1]);
}

SavedState save(Session& session) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kestrune-lilv-notify-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    session.loop.deactivate();
    session.loop.saveState(folder);
    session.loop.activate();
    std::stringstream ttl;
    ttl << std::ifstream(folder / "state.ttl").rdbuf();
    std::ifstream wav(folder / "loop.wav", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(wav), {}};
    std::string error;
    const auto decoded = lv2::decodeFloatWav(bytes, bytes.size(), error);
    std::filesystem::remove_all(folder);
    if (!decoded) {
        throw std::runtime_error("loop.wav: " + error);
    }
    return {savedNumber(ttl.str(), "position"),
            savedNumber(ttl.str(), "marker"),
            savedNumber(ttl.str(), "reverse") != 0,
            savedNumber(ttl.str(), "half-speed") != 0,
            decoded->channels,
            decoded->samples};
}

// The overview as its definition says, computed here on its own.
std::vector<OverviewBin> expectedBins(const SavedState& saved, int channel) {
    const auto frames = static_cast<int64_t>(saved.slots.size()) / saved.channels;
    const int64_t bins = lv2::report::kOverviewBins;
    std::vector<OverviewBin> expected(static_cast<size_t>(bins));
    for (int64_t b = 0; b < bins; ++b) {
        const int64_t first = b * frames / bins;
        const int64_t end = (b + 1) * frames / bins;
        if (first == end) {
            continue;
        }
        float low = INFINITY;
        float high = -INFINITY;
        for (int64_t f = first; f < end; ++f) {
            const float x = saved.slots[static_cast<size_t>(f * saved.channels + channel)];
            low = std::min(low, x);
            high = std::max(high, x);
        }
        expected[static_cast<size_t>(b)] = {low, high};
    }
    return expected;
}

ScheduledMessage note(int64_t frame, uint8_t number) { return {frame, {{0x90, number, 100}}}; }

class NotifyTest : public ::testing::TestWithParam<std::tuple<const char*, uint32_t>> {};

TEST_P(NotifyTest, ReportsTellTheSavedStateAndTheOverviewTheSavedLoop) {
    const auto [uri, blockSize] = GetParam();
    Session session(uri, blockSize);
    // A one-second loop recorded forwards, a marker, recorded over backwards, then stretched to
    // half speed (a rewrite of the whole loop) and recorded over once more.
    const std::vector<ScheduledMessage> commands{
        {10, {{0xB0, 127, 1}}}, note(500, 67),   note(30000, 67), note(33333, 75), note(40000, 48),
        note(41000, 67),        note(52000, 67), note(60000, 55), note(70001, 67), note(90001, 67)};
    session.playUntil(100000, commands);
    session.loop.requestOverview();
    session.playUntil(session.frame + 1);
    ASSERT_EQ(session.reader.statesInRun, 1) << "the request gets a state report at once";
    const StateReport reported = session.reader.states.back();
    const SavedState saved = save(session);
    const int channels = session.loop.channelCount();
    const auto frames = static_cast<int64_t>(saved.slots.size()) / channels;

    EXPECT_EQ(reported.channels, channels);
    EXPECT_EQ(reported.length, frames);
    EXPECT_EQ(reported.length, 2 * kRate) << "half speed doubles the one-second loop";
    EXPECT_FLOAT_EQ(reported.seconds, static_cast<float>(frames) / kRate);
    EXPECT_EQ(reported.position, saved.position / channels);
    EXPECT_EQ(reported.marker, saved.marker / channels);
    EXPECT_EQ(reported.reverse, saved.reverse);
    EXPECT_TRUE(reported.reverse);
    EXPECT_EQ(reported.halfSpeed, saved.halfSpeed);
    EXPECT_TRUE(reported.halfSpeed);
    EXPECT_FALSE(reported.recording);

    EXPECT_EQ(session.loop.stateOutput(StateOutput::recording), 0.0f);
    EXPECT_EQ(session.loop.stateOutput(StateOutput::reverse), 1.0f);
    EXPECT_EQ(session.loop.stateOutput(StateOutput::speed), 0.5f);
    EXPECT_FLOAT_EQ(session.loop.stateOutput(StateOutput::lengthSeconds), 2.0f);
    EXPECT_FLOAT_EQ(session.loop.stateOutput(StateOutput::position),
                    static_cast<float>(reported.position) / static_cast<float>(frames));

    // The requested overview comes over the next few runs, whole; the loop does not change.
    session.playUntil(session.frame + 16 * static_cast<int64_t>(blockSize));
    for (int ch = 0; ch < channels; ++ch) {
        const std::vector<OverviewBin> expected = expectedBins(saved, ch);
        for (size_t b = 0; b < expected.size(); ++b) {
            ASSERT_EQ(session.reader.bins[static_cast<size_t>(ch)][b], expected[b])
                << "channel " << ch << " bin " << b;
        }
    }
    EXPECT_GT(session.largestWrite, 1000u) << "the overview goes in runs of many bins";
}

TEST_P(NotifyTest, StateReportsComeAtOnceOnAChangeAndAboutThirtyTimesASecondOtherwise) {
    const auto [uri, blockSize] = GetParam();
    Session session(uri, blockSize);
    session.playUntil(kRate);
    const size_t before = session.reader.states.size();
    session.playUntil(2 * kRate);
    const auto steady = static_cast<int64_t>(session.reader.states.size() - before);
    EXPECT_GE(steady, 25);
    EXPECT_LE(steady, 31);

    const int64_t recordAt = session.frame + 3 * blockSize + 7;
    session.playUntil(session.frame + 4 * blockSize, std::vector{note(recordAt, 67)});
    EXPECT_GE(session.reader.statesInRun, 1) << "the block the record note is in reports it";
    EXPECT_TRUE(session.reader.states.back().recording);
}

// While recording, the overview follows: after a stretch recorded into a silent loop, the bins
// it touched hold sound and the reports have told them, while bins far from it stay silent. The
// peak levels: the input's in every report, the loop's while the play head crosses sound.
TEST_P(NotifyTest, RecordingSendsTheBinsItTouchedAndThePeakLevels) {
    const auto [uri, blockSize] = GetParam();
    Session session(uri, blockSize);
    session.playUntil(kRate / 2);  // the first, whole overview of the silent loop
    const int64_t from = session.frame;
    const int64_t until = from + kRate / 4;
    const std::vector commands{note(from, 67), note(until, 67)};
    session.playUntil(from + kRate / 8, commands);
    const StateReport whileRecording = session.reader.states.back();
    session.playUntil(from + kRate / 2, commands);
    session.playUntil(session.frame + kRate / 10);
    const int64_t frames = session.reader.states.back().length;
    const auto binOf = [&](int64_t frame) {
        return static_cast<size_t>(frame % frames * lv2::report::kOverviewBins / frames);
    };
    const std::vector<OverviewBin>& bins = session.reader.bins[0];
    for (int64_t f = from + 600; f < until - 600; f += 600) {
        EXPECT_GT(bins[binOf(f)].high, 0.1f) << "bin " << binOf(f);
        EXPECT_LT(bins[binOf(f)].low, -0.1f) << "bin " << binOf(f);
    }
    EXPECT_EQ(bins[binOf(until + kRate / 2)], OverviewBin{}) << "untouched";
    EXPECT_EQ(bins[binOf(from - kRate / 4)], OverviewBin{}) << "untouched";

    const std::vector<StateReport>& states = session.reader.states;
    EXPECT_TRUE(std::all_of(states.begin() + 1, states.end(),
                            [](const StateReport& state) { return state.inputPeak > 0.1f; }));
    // Reports while recording tell the loop's new sound; those well after it, silence.
    EXPECT_TRUE(whileRecording.recording);
    EXPECT_GT(whileRecording.loopPeak, 0.1f);
    EXPECT_EQ(states.back().loopPeak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(EditionsAndBlocks, NotifyTest,
                         ::testing::Combine(::testing::Values(kMonoUri, kStereoUri),
                                            ::testing::Values(64u, 512u)));

// The notify port and the state outputs change nothing that is heard: the same commands sound
// the same with them connected and without.
TEST(NotifyPort, TheOutputIsTheSameBitForBitWithReportsAndWithout) {
    for (const char* uri : {kMonoUri, kStereoUri}) {
        LilvHost host(KESTRUNE_LV2_BUNDLE);
        LilvLoop reporting(host, uri, 44100.0, true);
        LilvLoop silent(host, uri, 44100.0, false);
        const std::vector<ScheduledMessage> commands{{10, {{0xB0, 127, 1}}},
                                                     note(500, 67),
                                                     note(30000, 67),
                                                     note(40000, 84),
                                                     note(50000, 55)};
        const int channels = reporting.channelCount();
        constexpr uint32_t kBlock = 300;
        std::vector<float> input(static_cast<size_t>(channels) * kBlock);
        std::vector<float> heard(2 * kBlock);
        std::vector<float> expected(2 * kBlock);
        for (int64_t start = 0; start < 80000; start += kBlock) {
            for (uint32_t i = 0; i < kBlock; ++i) {
                for (int ch = 0; ch < channels; ++ch) {
                    input[i * static_cast<uint32_t>(channels) + static_cast<uint32_t>(ch)] =
                        sample(ch, start + i);
                }
            }
            reporting.run(commands, start, input.data(), heard.data(), kBlock);
            silent.run(commands, start, input.data(), expected.data(), kBlock);
            ASSERT_EQ(std::memcmp(heard.data(), expected.data(), heard.size() * sizeof(float)), 0)
                << uri << " from frame " << start;
        }
    }
}

}  // namespace
}  // namespace kestrune::lv2_test
