// kestrune live played from a computer: keys typed on a pseudo-terminal, OSC messages over
// loopback UDP, the status line drawn on that terminal, and the take recorded with --record.
// Each test starts its own JACK server (dummy backend, synchronous, see jack_test_server.h), feeds
// kestrune a known signal and records what it plays with clients of its own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <thread>

#include "tests/host/cli/background_program.h"
#include "tests/host/cli/jack_test_clients.h"
#include "tests/host/cli/jack_test_server.h"
#include "tests/host/cli/pty_program.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

using host_test::BackgroundProgram;
using host_test::JackTestServer;
using host_test::Player;
using host_test::PtyProgram;
using host_test::Recorder;
using host_test::TempFolder;

constexpr uint32_t kRate = JackTestServer::kSampleRate;
constexpr size_t kLoopFrames = kRate;  // loop-length 1
constexpr std::chrono::seconds kStartTimeout{15};
constexpr std::chrono::seconds kRunTimeout{30};
constexpr std::chrono::seconds kStopTimeout{10};
const std::string kReady = "(Ctrl-C stops)";

std::vector<float> phrase(size_t frames) {
    std::vector<float> samples(frames);
    uint32_t state = 977u;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        const float magnitude = 0.05f + 0.45f * static_cast<float>(state >> 8) / 16777216.0f;
        sample = (state & 1u) != 0 ? magnitude : -magnitude;
    }
    return samples;
}

// A UDP port that nothing uses at the moment.
int freeUdpPort() {
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    close(socket);
    return ntohs(address.sin_port);
}

class OscSender {
public:
    explicit OscSender(int port)
        : target(lo_address_new("127.0.0.1", std::to_string(port).c_str())) {}
    ~OscSender() { lo_address_free(target); }
    OscSender(const OscSender&) = delete;
    OscSender& operator=(const OscSender&) = delete;

    void command(const std::string& name) { lo_send(target, ("/kestrune/" + name).c_str(), ""); }
    void controller(const std::string& name, int32_t value) {
        lo_send(target, ("/kestrune/" + name).c_str(), "i", value);
    }
    void set(const std::string& parameter, float value) {
        lo_send(target, "/kestrune/set", "sf", parameter.c_str(), value);
    }

private:
    lo_address target;
};

struct Audio {
    std::vector<std::vector<float>> channels;
    int rate = 0;
};

Audio readAudio(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Audio audio;
    if (file == nullptr) {
        return audio;
    }
    audio.rate = info.samplerate;
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    audio.channels.assign(static_cast<size_t>(info.channels),
                          std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i) {
        for (size_t ch = 0; ch < audio.channels.size(); ++ch) {
            audio.channels[ch][i] = interleaved[i * audio.channels.size() + ch];
        }
    }
    return audio;
}

// What `soxi -s` says the file holds, in frames; -1 when it cannot open it.
int64_t soxiFrames(const std::filesystem::path& path) {
    std::string text;
    if (FILE* soxi = popen(("soxi -s '" + path.string() + "' 2>/dev/null").c_str(), "r")) {
        std::array<char, 128> buffer{};
        while (fgets(buffer.data(), buffer.size(), soxi) != nullptr) {
            text += buffer.data();
        }
        if (pclose(soxi) != 0) {
            return -1;
        }
    }
    return text.empty() ? -1 : std::stoll(text);
}

// The blocks from kestrune's closing line, or -1.
int64_t closingBlocks(const std::string& text) {
    static const std::regex closing(R"(kestrune: stopped after (\d+) blocks)");
    std::smatch match;
    return std::regex_search(text, match, closing) ? std::stoll(match[1].str()) : -1;
}

size_t firstSound(const std::vector<float>& samples, size_t from = 0) {
    for (size_t i = from; i < samples.size(); ++i) {
        if (samples[i] != 0.0f) {
            return i;
        }
    }
    return samples.size();
}

bool silentBetween(const std::vector<float>& samples, size_t begin, size_t end) {
    return std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(begin),
                       samples.begin() + static_cast<std::ptrdiff_t>(end),
                       [](float sample) { return sample == 0.0f; });
}

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class LiveControls : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.reachable()) << "jackd did not come up:\n" << server.log();
    }

    std::unique_ptr<PtyProgram> startOnTerminal(const std::vector<std::string>& options) {
        std::vector<std::string> arguments{"live"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto live = std::make_unique<PtyProgram>(KESTRUNE_BINARY, arguments);
        EXPECT_TRUE(live->waitForScreen(kReady, kStartTimeout)) << live->screen();
        return live;
    }

    // Waits until the recorder has `frames` frames, then `action`; answers the frame it had then.
    size_t at(const Recorder& recorder, size_t frames, const std::function<void()>& action) {
        EXPECT_TRUE(waitUntil([&] { return recorder.framesRecorded() >= frames; }, kRunTimeout));
        const size_t now = recorder.framesRecorded();
        action();
        return now;
    }

    TempFolder folder;
    JackTestServer server;
};

// The looper (program 0: the loop alone at full level, no dry signal) gets a 1-second loop by
// OSC, records from a key, stops recording by OSC, plays the loop backwards from a key, and is
// silenced by setting its loop mix to 0 by OSC. Every command acts within a block or two of being
// sent; the checks look at stretches well clear of those moments.
TEST_F(LiveControls, KeysAndOscSteerTheLooperAndTheTakeIsWhatItsPortsPlayed) {
    const int port = freeUdpPort();
    const std::filesystem::path take = folder / "take.wav";
    auto live = startOnTerminal(
        {"--name", "steered", "--osc", std::to_string(port), "--record", take.string()});
    ASSERT_TRUE(live->running());
    EXPECT_NE(live->settings(), live->settingsBefore()) << "the terminal was not taken for keys";
    OscSender osc(port);
    osc.controller("loop-length", 1);
    ASSERT_TRUE(live->waitForScreen("last loop-length 1", kStartTimeout)) << live->screen();

    constexpr size_t kFrames = 8 * kRate;
    const std::vector<float> dry = phrase(kFrames + kRate);
    Player player("kestrune-test-player", {dry}, {});
    Recorder recorder("kestrune-test-recorder", 2, kFrames, player);
    ASSERT_TRUE(player.connect(player.portName(0), "steered:in_1"));
    ASSERT_TRUE(recorder.connect("steered:out_1", recorder.portName(0)));
    ASSERT_TRUE(recorder.connect("steered:out_2", recorder.portName(1)));
    player.start();

    const size_t recordFrom = at(recorder, kRate / 4, [&] { live->type("r"); });
    ASSERT_TRUE(live->waitForScreen("REC  last record", kStartTimeout)) << live->screen();
    const size_t recordTo =
        at(recorder, recordFrom + kRate * 6 / 10, [&] { osc.command("record"); });
    const size_t reversed =
        at(recorder, recordTo + 3 * kLoopFrames + kRate / 2, [&] { live->type("b"); });
    const size_t silenced =
        at(recorder, reversed + kLoopFrames + kRate / 4, [&] { osc.set("loop-mix", 0.0f); });
    ASSERT_TRUE(waitUntil([&] { return recorder.full(); }, kRunTimeout))
        << recorder.framesRecorded() << " frames recorded; " << recordFrom << " " << recordTo << " "
        << reversed << " " << silenced << "\n"
        << live->screen().substr(live->screen().size() > 3000 ? live->screen().size() - 3000 : 0);
    ASSERT_TRUE(live->waitForScreen("last loop-mix 0.00", kStartTimeout)) << live->screen();
    const std::string screen = live->screen();
    live->signal(SIGINT);
    EXPECT_EQ(live->waitForExit(kStopTimeout), 0) << live->screen();
    EXPECT_EQ(live->settings(), live->settingsBefore()) << "the terminal was left changed";

    const std::vector<float>& out = recorder.channel(0);
    const size_t margin = 2 * JackTestServer::kPeriod;
    // Nothing before the record key: the loop was empty.
    EXPECT_TRUE(silentBetween(out, 0, recordFrom)) << "sound before recording";
    // Recorded, then played: the same every loop.
    const size_t loopStart = recordTo + kLoopFrames + margin;
    ASSERT_LT(loopStart + 2 * kLoopFrames, reversed);
    EXPECT_LT(firstSound(out, loopStart), loopStart + kLoopFrames) << "the loop is silent";
    for (size_t i = loopStart; i < loopStart + kLoopFrames; ++i) {
        ASSERT_EQ(out[i + kLoopFrames], out[i]) << "the loop did not repeat at frame " << i;
    }
    // Reversed: a stretch played after the key is a stretch of the loop backwards.
    const size_t backwards = reversed + margin;
    std::vector<float> stretch(out.begin() + static_cast<std::ptrdiff_t>(backwards),
                               out.begin() + static_cast<std::ptrdiff_t>(backwards + 2048));
    if (std::all_of(stretch.begin(), stretch.end(), [](float s) { return s == 0.0f; })) {
        stretch.assign(out.begin() + static_cast<std::ptrdiff_t>(backwards + kLoopFrames / 2),
                       out.begin() +
                           static_cast<std::ptrdiff_t>(backwards + kLoopFrames / 2 + 2048));
    }
    std::reverse(stretch.begin(), stretch.end());
    const auto loopBegin = out.begin() + static_cast<std::ptrdiff_t>(loopStart);
    EXPECT_NE(std::search(loopBegin, loopBegin + static_cast<std::ptrdiff_t>(kLoopFrames),
                          stretch.begin(), stretch.end()),
              loopBegin + static_cast<std::ptrdiff_t>(kLoopFrames))
        << "what played after reverse is not the loop backwards";
    // Loop mix 0: silence.
    EXPECT_TRUE(silentBetween(out, silenced + margin, kFrames)) << "sound after loop mix 0";
    EXPECT_EQ(recorder.channel(1), out) << "a mono loop plays on both outputs";

    // The status line showed what the host sent.
    EXPECT_NE(screen.find("REC  last record"), std::string::npos);
    EXPECT_NE(screen.find("play  last record"), std::string::npos);
    EXPECT_NE(screen.find("last reverse"), std::string::npos);
    EXPECT_NE(screen.find("loop-mix 0.00"), std::string::npos);

    // The take holds, sample for sample, what the recorder heard from the same ports.
    const Audio recorded = readAudio(take);
    ASSERT_EQ(recorded.channels.size(), 2u);
    EXPECT_EQ(recorded.rate, static_cast<int>(kRate));
    EXPECT_EQ(soxiFrames(take), static_cast<int64_t>(recorded.channels[0].size()));
    const size_t heardFirst = firstSound(out);
    const size_t takeFirst = firstSound(recorded.channels[0]);
    ASSERT_LT(heardFirst, out.size());
    ASSERT_GE(takeFirst, heardFirst);
    const size_t offset = takeFirst - heardFirst;
    ASSERT_GE(recorded.channels[0].size(), offset + kFrames) << "the take is too short";
    for (size_t ch = 0; ch < 2; ++ch) {
        EXPECT_TRUE(std::equal(recorder.channel(ch).begin(), recorder.channel(ch).end(),
                               recorded.channels[ch].begin() + static_cast<std::ptrdiff_t>(offset)))
            << "channel " << ch << " of the take differs from what the ports played";
    }
}

// --- Every way of ending leaves the terminal as it was and the take whole ----------------------

struct Ending {
    const char* what;
    std::function<void(PtyProgram&, JackTestServer&)> end;
    int status;      // the exit status; -1: any but 0
    bool takeWhole;  // whether the take must open with every block the closing line counts
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.what; }

class LiveEndings : public LiveControls, public testing::WithParamInterface<Ending> {};

TEST_P(LiveEndings, RestoreTheTerminalAndCompleteTheTake) {
    const std::filesystem::path take = folder / "take.flac";
    auto live = startOnTerminal({"--name", "ending", "--record", take.string()});
    ASSERT_TRUE(live->running());
    EXPECT_NE(live->settings(), live->settingsBefore()) << "the terminal was not taken for keys";
    ASSERT_TRUE(live->waitForScreen("0:01.", kStartTimeout)) << live->screen();
    GetParam().end(*live, server);
    const int status = live->waitForExit(kStopTimeout);
    if (GetParam().status >= 0) {
        EXPECT_EQ(status, GetParam().status) << live->screen();
    } else {
        EXPECT_GT(status, 0) << live->screen();
    }
    EXPECT_EQ(live->settings(), live->settingsBefore()) << "the terminal was left changed";
    const int64_t frames = soxiFrames(take);
    EXPECT_GT(frames, 0) << "the take does not open";
    EXPECT_EQ(frames % JackTestServer::kPeriod, 0) << "the take ends inside a block";
    if (GetParam().takeWhole) {
        EXPECT_EQ(frames, closingBlocks(live->screen()) * JackTestServer::kPeriod)
            << live->screen();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LiveEndings,
    testing::Values(
        Ending{"SIGINT", [](PtyProgram& live, JackTestServer&) { live.signal(SIGINT); }, 0, true},
        Ending{"Ctrl-C", [](PtyProgram& live, JackTestServer&) { live.type("\x03"); }, 0, true},
        Ending{"SIGTERM", [](PtyProgram& live, JackTestServer&) { live.signal(SIGTERM); }, 0, true},
        Ending{"SIGHUP", [](PtyProgram& live, JackTestServer&) { live.signal(SIGHUP); }, 0, true},
        Ending{"server stopped", [](PtyProgram&, JackTestServer& server) { server.stop(); }, 2,
               false}));

// A plug-in that crashes after a second of playing ends the program by its fault; the terminal
// is put back all the same.
TEST_F(LiveControls, APlugInCrashLeavesTheTerminalAsItWas) {
    PtyProgram live(KESTRUNE_BINARY,
                    {"live", host_test::testPlugin("CrashLater"), "--name", "crashing"});
    ASSERT_TRUE(live.started());
    ASSERT_TRUE(live.waitForScreen(kReady, kStartTimeout)) << live.screen();
    EXPECT_NE(live.settings(), live.settingsBefore()) << "the terminal was not taken for keys";
    const int status = live.waitForExit(kRunTimeout);
    EXPECT_GT(status, 0) << live.screen();
    EXPECT_EQ(live.settings(), live.settingsBefore()) << live.screen();
}

// --- A disk too slow --------------------------------------------------------------------------

// The take goes into a FIFO that is open but not read: the pipe fills, the disk thread waits on
// it, the ring overflows. kestrune says how many frames the take lost, plays on, and ends with
// status 2 once the FIFO is read again and it is stopped. Standard input is no terminal here:
// no keys, and nothing breaks.
TEST_F(LiveControls, ATakeThatFallsBehindSaysHowManyFramesItLostAndTheAudioGoesOn) {
    const std::filesystem::path fifo = folder / "take.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nothing reads it yet: refused at once, rather than waiting for a reader deaf to Ctrl-C.
    const auto unread =
        host_test::runKestrune({"live", "--name", "early", "--record", fifo.string()});
    EXPECT_EQ(unread.status, 2);
    EXPECT_EQ(unread.err, "kestrune: " + fifo.string() +
                              ": a FIFO that nothing reads yet; start its reader first\n");
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    BackgroundProgram live(KESTRUNE_BINARY,
                           {"live", "--name", "slowdisk", "--record", fifo.string()});
    ASSERT_TRUE(live.waitForOutput(kReady, kStartTimeout)) << live.err();
    Player player("kestrune-test-player", {phrase(kRate)}, {});
    Recorder recorder("kestrune-test-recorder", 1, 30 * kRate, player);
    ASSERT_TRUE(player.connect(player.portName(0), "slowdisk:in_1"));
    ASSERT_TRUE(recorder.connect("slowdisk:out_1", recorder.portName(0)));
    player.start();
    const std::string lostLine = "the disk fell behind; ";
    ASSERT_TRUE(
        waitUntil([&] { return live.err().find(lostLine) != std::string::npos; }, kRunTimeout))
        << live.err();
    const size_t heardThen = recorder.framesRecorded();
    ASSERT_TRUE(
        waitUntil([&] { return recorder.framesRecorded() > heardThen + kRate; }, kRunTimeout))
        << "the audio stopped with the disk";
    // Read the FIFO to its end, so that kestrune can finish the take.
    fcntl(reader, F_SETFL, 0);
    std::thread drain([&] {
        std::array<char, 65536> buffer{};
        while (read(reader, buffer.data(), buffer.size()) > 0) {
        }
    });
    live.signal(SIGINT);
    const int status = live.waitForExit(kStopTimeout);
    drain.join();
    close(reader);
    EXPECT_EQ(status, 2) << live.err();
    static const std::regex lost(
        R"(kestrune: .*take\.wav: (\d+) frames lost while recording \(the disk fell behind\); the rest of the take is saved)");
    std::smatch match;
    const std::string err = live.err();
    ASSERT_TRUE(std::regex_search(err, match, lost)) << err;
    EXPECT_GT(std::stoll(match[1].str()), 0);
}

}  // namespace

}  // namespace kestrune
