// kestrune live end to end: each test starts its own JACK server (dummy backend, 44100 Hz,
// 1024-frame periods, synchronous mode), runs the built kestrune against it, plays into it and
// records from it with JACK clients of its own, and stops everything by process id.
//
// The synchronous server runs every client in every cycle, so a take is whole however busy the
// machine. The dummy backend still reports an xrun whenever a cycle ends late; the tests print
// the xruns kestrune reported and its own process times, but do not fail on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/host/cli/background_program.h"
#include "tests/host/cli/jack_test_clients.h"
#include "tests/host/cli/jack_test_server.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

using host_test::BackgroundProgram;
using host_test::JackTestServer;
using host_test::Latecomer;
using host_test::Player;
using host_test::Recorder;

constexpr size_t kLoopFrames = 44100;  // loop length 1: one second, at the server's 44100 Hz
constexpr std::chrono::seconds kStartTimeout{15};
constexpr std::chrono::seconds kRunTimeout{30};
constexpr std::chrono::seconds kStopTimeout{10};
const std::string kStatusEnd = "(Ctrl-C stops)";

// A phrase whose every frame differs from its neighbours, never near silence: found one frame
// early or late, it no longer matches.
std::vector<float> phrase(size_t frames, uint32_t seed) {
    std::vector<float> samples(frames);
    uint32_t state = seed * 2654435761u + 12345u;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        const float magnitude = 0.05f + 0.45f * static_cast<float>(state >> 8) / 16777216.0f;
        sample = (state & 1u) != 0 ? magnitude : -magnitude;
    }
    return samples;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

size_t countLinesWith(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (const std::string& line : linesOf(text)) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// What kestrune said about xruns and its own process calls, for the test's log.
void reportRun(const BackgroundProgram& live) {
    const std::string err = live.err();
    std::string summary;
    for (const std::string& line : linesOf(err)) {
        if (line.find("stopped after") != std::string::npos) {
            summary = line;
        }
    }
    std::cout << "[ live run ] xrun reports: " << countLinesWith(err, "JACK reported") << "; "
              << summary << std::endl;
}

// A number from kestrune's closing line: the one just before `label` (" xruns", " frames
// missed"), or -1 when there is no closing line.
int64_t closingCount(const BackgroundProgram& live, const std::string& label) {
    const std::string err = live.err();
    const size_t closing = err.rfind("kestrune: stopped after ");
    const size_t end = err.find(label, closing);
    if (closing == std::string::npos || end == std::string::npos) {
        return -1;
    }
    const size_t begin = err.rfind(' ', end - 1) + 1;
    return std::stoll(err.substr(begin, end - begin));
}

// One run of kestrune live between a player and a recorder of the test's own.
struct Take {
    std::unique_ptr<BackgroundProgram> live;
    std::unique_ptr<Player> player;
    std::unique_ptr<Recorder> recorder;
    int status = -1;  // kestrune's exit status
    // The recorder's channels from this one on hold the player's signals, in order.
    size_t firstSentChannel = 0;
    std::vector<std::vector<float>> sent;

    // The rig itself: the recorder heard the player's signals whole, from their first frame, and
    // kestrune took part in every cycle the server ran.
    void expectWhole() const {
        for (size_t i = 0; i < sent.size(); ++i) {
            const std::vector<float>& heard = recorder->channel(firstSentChannel + i);
            ASSERT_LE(heard.size(), sent[i].size());
            EXPECT_TRUE(std::equal(heard.begin(), heard.end(), sent[i].begin()))
                << "the recorder did not hear signal " << i << " as played";
        }
        EXPECT_EQ(closingCount(*live, " frames missed"), 0) << live->err();
    }
};

class LiveKestrune : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.reachable()) << "jackd did not come up:\n" << server.log();
    }

    std::unique_ptr<BackgroundProgram> startLive(const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"live"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto live = std::make_unique<BackgroundProgram>(KESTRUNE_BINARY, arguments);
        EXPECT_TRUE(live->waitForOutput(kStatusEnd, kStartTimeout)) << live->out() << live->err();
        return live;
    }

    static int stop(BackgroundProgram& live, int signal) {
        live.signal(signal);
        const int status = live.waitForExit(kStopTimeout);
        reportRun(live);
        return status;
    }

    static bool waitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    JackTestServer server;
};

// --- The looper played live --------------------------------------------------------------------

struct LooperCase {
    const char* what;
    bool stereo;
    const char* ports;  // as the status line lists them
};

void PrintTo(const LooperCase& looper, std::ostream* out) { *out << looper.what; }

constexpr int64_t kLoopLengthFrame = 2000;
constexpr int64_t kRecordFrame = 4077;  // within a block, not at its start

class LiveLooper : public LiveKestrune, public testing::WithParamInterface<LooperCase> {
protected:
    // Sets the loop to one second, records one second of the phrase and plays on for two loops.
    void recordLooper(bool stereo, Take& take) {
        const size_t channels = stereo ? 2 : 1;
        std::vector<std::string> options{"--name", "looper"};
        if (stereo) {
            options.push_back("--stereo-in");
        }
        take.live = startLive(options);
        ASSERT_TRUE(take.live->running());
        const size_t frames = kRecordFrame + 3 * kLoopFrames + 8192;
        for (size_t ch = 0; ch < channels; ++ch) {
            take.sent.push_back(phrase(frames, static_cast<uint32_t>(ch + 1)));
        }
        take.firstSentChannel = 2;
        take.player = std::make_unique<Player>(
            "kestrune-test-player", take.sent,
            std::vector<ScheduledMessage>{
                {kLoopLengthFrame, MidiMessage::controller(127, 1)},
                {kRecordFrame, MidiMessage::noteOn(67, 100)},
                {kRecordFrame + static_cast<int64_t>(kLoopFrames), MidiMessage::noteOn(67, 100)}});
        // Recorder channels: out_1, out_2, then the player's signals as kestrune received them.
        take.recorder = std::make_unique<Recorder>("kestrune-test-recorder", 2 + channels, frames,
                                                   *take.player);
        Player& player = *take.player;
        Recorder& recorder = *take.recorder;
        for (size_t ch = 0; ch < channels; ++ch) {
            const std::string port = "looper:in_" + std::to_string(ch + 1);
            ASSERT_TRUE(player.connect(player.portName(ch), port));
            ASSERT_TRUE(player.connect(player.portName(ch), recorder.portName(2 + ch)));
        }
        ASSERT_TRUE(player.connect(player.commandPort(), "looper:midi_in"));
        ASSERT_TRUE(player.connect(player.commandPort(), recorder.commandPort()));
        ASSERT_TRUE(recorder.connect("looper:out_1", recorder.portName(0)));
        ASSERT_TRUE(recorder.connect("looper:out_2", recorder.portName(1)));
        player.start();
        ASSERT_TRUE(waitUntil([&] { return recorder.full(); }, kRunTimeout))
            << recorder.framesRecorded() << " frames recorded";
        take.status = stop(*take.live, SIGINT);
    }
};

// Program 0 plays the loop at full level and no dry signal, so the output is the loop alone.
// Recording writes each input frame at the write gain, which rises by 0.005 a frame from the
// first frame; one loop later the loop plays that back, and again the loop after.
TEST_P(LiveLooper, TheRecordedPhraseComesBackOneLoopLater) {
    const bool stereo = GetParam().stereo;
    const size_t channels = stereo ? 2 : 1;
    Take take;
    ASSERT_NO_FATAL_FAILURE(recordLooper(stereo, take));
    EXPECT_EQ(take.status, 0) << take.live->err();
    const std::string status = "KestruneVSTi.so live on JACK as 'looper': 44100 Hz, " +
                               std::to_string(JackTestServer::kPeriod) + " frames; ports " +
                               GetParam().ports + " (Ctrl-C stops)\n";
    EXPECT_EQ(take.live->out(), status);
    ASSERT_NO_FATAL_FAILURE(take.expectWhole());
    const Recorder& recorder = *take.recorder;

    // The commands reached the recorder at the frames they were played at, as they reached
    // kestrune.
    std::vector<int64_t> records;
    for (const ScheduledMessage& received : recorder.messages()) {
        if (received.message == MidiMessage::noteOn(67, 100)) {
            records.push_back(received.frame);
        }
    }
    ASSERT_EQ(records, (std::vector<int64_t>{kRecordFrame,
                                             kRecordFrame + static_cast<int64_t>(kLoopFrames)}));
    const auto start = static_cast<size_t>(kRecordFrame);
    ASSERT_LE(start + 3 * kLoopFrames, recorder.channel(0).size());

    for (size_t ch = 0; ch < channels; ++ch) {
        const std::vector<float>& dry = take.sent[ch];
        const std::vector<float>& out = recorder.channel(stereo ? ch : 0);
        for (size_t i = 0; i < start + kLoopFrames; ++i) {
            ASSERT_EQ(out[i], 0.0f)
                << "channel " << ch << ": sound before the loop came round, frame " << i;
        }
        float level = 0.0f;
        for (size_t k = 0; k < kLoopFrames; ++k) {
            if (level < 1.0f) {
                level += 0.005f;
            }
            const float expected = dry[start + k] * level;
            ASSERT_NEAR(out[start + kLoopFrames + k], expected, 1e-6f)
                << "channel " << ch << ", " << k << " frames into the second pass";
        }
        // After the fade that ends recording (about 200 frames), the loop repeats unchanged.
        for (size_t k = 300; k < kLoopFrames; ++k) {
            ASSERT_EQ(out[start + 2 * kLoopFrames + k], out[start + kLoopFrames + k])
                << "channel " << ch << ", " << k << " frames into the third pass";
        }
    }
    if (!stereo) {
        EXPECT_EQ(recorder.channel(1), recorder.channel(0)) << "a mono loop plays on both outputs";
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, LiveLooper,
                         testing::Values(LooperCase{"mono", false, "in_1 out_1 out_2 midi_in"},
                                         LooperCase{"stereo", true,
                                                    "in_1 in_2 out_1 out_2 midi_in"}));

// --- Following the server ----------------------------------------------------------------------

// The probe plug-in passes its input through and tells on stderr how the host treats it: also
// whether each block ran with subnormals flushed, as on a host's audio thread.
TEST_F(LiveKestrune, FollowsABufferSizeChangeWithoutLosingABlock) {
    constexpr uint32_t kChangedPeriod = 2 * JackTestServer::kPeriod;
    const size_t frames = 2 * kLoopFrames;
    Take take;
    take.live = startLive({host_test::testPlugin("LifecycleProbe"), "--name", "probe"});
    ASSERT_TRUE(take.live->running());
    take.firstSentChannel = 1;
    take.sent = {phrase(frames, 7)};
    take.player = std::make_unique<Player>("kestrune-test-player", take.sent,
                                           std::vector<ScheduledMessage>{});
    // Recorder channels: out_1, the signal as sent.
    take.recorder = std::make_unique<Recorder>("kestrune-test-recorder", 2, frames, *take.player);
    const Player& player = *take.player;
    const Recorder& recorder = *take.recorder;
    ASSERT_TRUE(player.connect(player.portName(0), "probe:in_1"));
    ASSERT_TRUE(player.connect(player.portName(0), recorder.portName(1)));
    ASSERT_TRUE(recorder.connect("probe:out_1", recorder.portName(0)));
    take.player->start();
    ASSERT_TRUE(waitUntil([&] { return recorder.framesRecorded() >= frames / 2; }, kRunTimeout));
    ASSERT_EQ(jack_set_buffer_size(recorder.handle(), kChangedPeriod), 0);
    ASSERT_TRUE(waitUntil([&] { return recorder.full(); }, kRunTimeout));
    ASSERT_TRUE(waitUntil(
        [&] {
            return take.live->err().find("buffer size now " + std::to_string(kChangedPeriod)) !=
                   std::string::npos;
        },
        kStartTimeout))
        << take.live->err();
    EXPECT_EQ(stop(*take.live, SIGTERM), 0) << take.live->err();
    ASSERT_NO_FATAL_FAILURE(take.expectWhole());
    const BackgroundProgram& live = *take.live;

    EXPECT_EQ(recorder.channel(0), recorder.channel(1)) << "the input did not come through whole";
    std::vector<std::string> probeLines;
    for (const std::string& line : linesOf(live.err())) {
        if (line.rfind("probe: ", 0) == 0) {
            probeLines.push_back(line.substr(7));
        }
    }
    const std::vector<std::string> expected{"sample rate 44100",
                                            "block size " + std::to_string(JackTestServer::kPeriod),
                                            "mains 1",  // start
                                            "mains 0",
                                            "sample rate 44100",
                                            "block size " + std::to_string(kChangedPeriod),
                                            "mains 1",   // the change
                                            "mains 0"};  // stop
    ASSERT_EQ(probeLines.size(), expected.size() + 1) << live.err();
    EXPECT_EQ(std::vector<std::string>(probeLines.begin(), probeLines.end() - 1), expected);
    EXPECT_NE(probeLines.back().find(
                  ", 0 while off, 0 longer than the block size, 0 not flushing subnormals"),
              std::string::npos)
        << probeLines.back();
}

// The xrun count in kestrune's last xrun report, "... (N so far)", or 0 without one; every report
// line must have that form.
int64_t xrunsReportedSoFar(const BackgroundProgram& live) {
    static const std::regex report(
        R"(kestrune: JACK reported (an xrun|\d+ xruns) \((\d+) so far\))");
    int64_t soFar = 0;
    for (const std::string& line : linesOf(live.err())) {
        std::smatch match;
        if (line.rfind("kestrune: JACK reported ", 0) == 0) {
            EXPECT_TRUE(std::regex_match(line, match, report)) << line;
            soFar = match.empty() ? soFar : std::stoll(match[2].str());
        }
    }
    return soFar;
}

// A client that holds up a cycle for three periods makes the cycle end late, which the server
// reports to every client as an xrun. kestrune ran that cycle all the same: it reports the xrun,
// but no frames missed.
TEST_F(LiveKestrune, ReportsAnXrunAsItHappensAndCountsItAtTheEnd) {
    const auto live = startLive({"--name", "late"});
    ASSERT_TRUE(live->running());
    Latecomer latecomer("kestrune-test-latecomer");
    latecomer.holdUpOneCycle(std::chrono::milliseconds(3 * 1000 * JackTestServer::kPeriod /
                                                       JackTestServer::kSampleRate));
    ASSERT_TRUE(waitUntil([&] { return latecomer.heldUp(); }, kRunTimeout));
    ASSERT_TRUE(waitUntil([&] { return xrunsReportedSoFar(*live) > 0; }, kStartTimeout))
        << live->err();
    EXPECT_EQ(stop(*live, SIGINT), 0) << live->err();
    EXPECT_GE(closingCount(*live, " xruns"), xrunsReportedSoFar(*live)) << live->err();
    EXPECT_EQ(closingCount(*live, " frames missed"), 0) << live->err();
}

// --- Connections and names ---------------------------------------------------------------------

TEST_F(LiveKestrune, ConnectLinksThePhysicalPortsAndCopesWithoutMidiDevices) {
    const auto live = startLive({"--name", "wired", "--stereo-in", "--connect"});
    ASSERT_TRUE(live->running());
    const host_test::PortObserver observer;
    const std::vector<std::pair<std::string, std::string>> links{
        {"system:capture_1", "wired:in_1"},
        {"system:capture_2", "wired:in_2"},
        {"wired:out_1", "system:playback_1"},
        {"wired:out_2", "system:playback_2"}};
    for (const auto& [source, destination] : links) {
        EXPECT_TRUE(observer.connected(source, destination)) << source << " -> " << destination;
    }
    EXPECT_NE(live->err().find("no physical MIDI ports"), std::string::npos) << live->err();
    EXPECT_EQ(stop(*live, SIGTERM), 0) << live->err();
}

TEST_F(LiveKestrune, ASecondClientOfTheSameNameIsRefusedAndTheFirstPlaysOn) {
    const auto first = startLive({"--name", "twin"});
    ASSERT_TRUE(first->running());
    const auto second = host_test::runKestrune({"live", "--name", "twin"});
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err,
              "kestrune: a JACK client named 'twin' is already running; give this one another "
              "name with --name\n");
    EXPECT_TRUE(second.out.empty()) << second.out;
    EXPECT_TRUE(first->running());
    EXPECT_EQ(stop(*first, SIGINT), 0) << first->err();
}

TEST_F(LiveKestrune, SaysSoAndExitsWith2WhenTheServerStops) {
    const auto live = startLive({"--name", "orphan"});
    ASSERT_TRUE(live->running());
    server.stop();
    EXPECT_EQ(live->waitForExit(kStopTimeout), 2) << live->err();
    const std::vector<std::string> lines = linesOf(live->err());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "kestrune: the JACK server stopped");
}

// --- A plug-in that hangs while loading, and SIGHUP ----------------------------------------------

// Loading waits for the plug-in without a limit (--timeout 0), yet a stop signal ends live at once.
TEST_F(LiveKestrune, AStopSignalEndsItWhileThePluginHangsInLoading) {
    BackgroundProgram live(KESTRUNE_BINARY,
                           {"live", host_test::testPlugin("HangInOpen"), "--timeout", "0"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(live.running()) << live.err();
    EXPECT_EQ(stop(live, SIGTERM), 0) << live.err();
    EXPECT_EQ(linesOf(live.err()).back(),
              "kestrune: stopped by SIGTERM while loading " + host_test::testPlugin("HangInOpen"));
}

// A closed terminal ends live as Ctrl-C does: deactivated, closed, and the last line told, with
// the figures that bench/live_vs_metro.sh reads from it.
TEST_F(LiveKestrune, SighupEndsItWithItsClosingLine) {
    const auto live = startLive({"--name", "hangup"});
    ASSERT_TRUE(live->running());
    EXPECT_EQ(stop(*live, SIGHUP), 0) << live->err();
    static const std::regex closing(
        R"(kestrune: stopped after \d+ blocks; process call [0-9.]+ us at most, [0-9.]+ us on )"
        R"(average, [0-9.]+ us median, of [0-9.]+ us per block; \d+ xruns; \d+ frames missed)");
    EXPECT_TRUE(std::regex_match(linesOf(live->err()).back(), closing)) << live->err();
}

// --- Bad input ---------------------------------------------------------------------------------

struct LiveErrorCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string message;       // part of the one line on stderr
    bool needsServer = false;  // the problem shows once a server is found; otherwise none runs
};

void PrintTo(const LiveErrorCase& error, std::ostream* out) { *out << error.what; }

class LiveError : public testing::TestWithParam<LiveErrorCase> {};

// The probe plug-in's own lines are its business, not the host's.
std::string withoutProbeLines(const std::string& text) {
    std::string kept;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("probe: ", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

TEST_P(LiveError, SaysWhatIsWrongInOneLineAndExitsWith2) {
    std::optional<JackTestServer> server;
    host_test::Environment environment{{"JACK_DEFAULT_SERVER", JackTestServer::uniqueName()}};
    if (GetParam().needsServer) {
        server.emplace();
        ASSERT_TRUE(server->reachable()) << "jackd did not come up:\n" << server->log();
        environment.clear();
    }
    const auto run = host_test::runKestrune(GetParam().arguments, environment);
    const std::string err = withoutProbeLines(run.err);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(err.rfind("kestrune: ", 0), 0u) << run.err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

const std::string kNoOutputs = host_test::testPlugin("NoOutputs");

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveError,
    testing::Values(
        LiveErrorCase{"no server", {"live"}, "no JACK server running"},
        LiveErrorCase{"unknown plug-in", {"live", "NoSuchPlugin"}, "NoSuchPlugin: no such plug-in"},
        LiveErrorCase{"no server, before loading a plug-in that hangs",
                      {"live", host_test::testPlugin("HangInEntry"), "--timeout", "0"},
                      "no JACK server running"},
        LiveErrorCase{"plug-in that hangs while loading",
                      {"live", host_test::testPlugin("HangInOpen"), "--timeout", "1"},
                      host_test::testPlugin("HangInOpen") + " did not answer effOpen within 1 s",
                      true},
        LiveErrorCase{"plug-in without outputs",
                      {"live", kNoOutputs},
                      kNoOutputs + ": the plug-in has no audio outputs",
                      true},
        LiveErrorCase{"unknown parameter",
                      {"live", "--set", "Wetness=0.5"},
                      "no parameter named 'Wetness'",
                      true},
        LiveErrorCase{"program out of range", {"live", "--program", "32"}, "no program 32", true},
        LiveErrorCase{"name with a colon",
                      {"live", "--name", "a:b"},
                      "--name: a JACK client name cannot contain ':'"},
        LiveErrorCase{
            "empty name", {"live", "--name", ""}, "--name: the JACK client name is empty"}));

}  // namespace

}  // namespace kestrune
