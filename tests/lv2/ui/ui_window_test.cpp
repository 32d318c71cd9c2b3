// The face in a real X window (run under Xvfb): loaded through its descriptor as a host loads it,
// fed reports and control values, its pixels read back, its buttons clicked and its keys typed.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "loop/command_table.h"
#include "lv2/ports.h"
#include "lv2/report_protocol.h"
#include "lv2/ui/face_layout.h"
#include "lv2/ui/palette.h"
#include "tests/lv2/ui/report_atoms.h"
#include "tests/lv2/ui/ui_host.h"

namespace kestrune::lv2_test {
namespace {

namespace palette = lv2::ui::palette;
using lv2::ui::FaceLayout;
using lv2::ui::layoutFace;

// The mono edition's notify port: the UI reads reports from whichever port delivers them.
constexpr uint32_t kNotify = lv2::ports::notify(1);
// The size every test opens the face at; `layout` is computed from the same two numbers, so
// rectangles from layoutFace name the same pixels in the grabbed picture.
constexpr int kWidth = 800;
constexpr int kHeight = 300;

// Each test gets a new UiHost that loads the face library, and a ReportForge built on that host's
// URID map, so the atoms it forges carry the same URIDs the face maps.
class FaceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Built here rather than in a constructor, so ASSERT_EQ can stop the test when loading the
        // face reports an error.
        host = std::make_unique<UiHost>(KESTRUNE_UI_LIBRARY, kWidth, kHeight);
        ASSERT_EQ(host->error(), "");
        forge = std::make_unique<ReportForge>(host->urids().mapFeature());
    }

    // Sends one state report to the notify port, as the plug-in would.
    void report(const StateReport& state) { host->sendReport(kNotify, forge->state(state)); }
    void overview(int channel, const OverviewBins& bins) {
        // In runs of 64 bins, as the plug-in spreads them over its reports.
        for (uint32_t first = 0; first < lv2::report::kOverviewBins; first += 64) {
            // Each run copies bins [first, first + 64), and `first` travels as the offset, so the
            // face places every run at its own bins.
            const std::vector<float> lows(bins.lows.begin() + first,
                                          bins.lows.begin() + first + 64);
            const std::vector<float> highs(bins.highs.begin() + first,
                                           bins.highs.begin() + first + 64);
            host->sendReport(kNotify,
                             forge->overview(channel, static_cast<int32_t>(first), lows, highs));
        }
    }
    // The column of the play head along a row of the waveform, or -1.
    static int playHeadColumn(const Picture& picture, const FaceLayout& layout) {
        // Reads a single row 80% of the way down the waveform, left to right, and answers the
        // leftmost pixel in the play-head colour.
        const int y = static_cast<int>(layout.waveform.y + layout.waveform.height * 0.8);
        for (int x = static_cast<int>(layout.waveform.x); x < layout.waveform.right(); ++x) {
            if (picture.is(x, y, palette::kPlayHead)) {
                return x;
            }
        }
        return -1;
    }
    // The note-on a write carried to midi_in, if it was one.
    std::optional<int> noteOn(const Written& written) {
        // Only a write to midi_in, in the event-transfer protocol and exactly one atom header plus
        // three MIDI bytes long, can be a note-on.
        if (written.port != lv2::ports::kMidiIn ||
            written.protocol != host->urids().map(LV2_ATOM__eventTransfer) ||
            written.bytes.size() != sizeof(LV2_Atom) + 3) {
            return std::nullopt;
        }
        LV2_Atom atom;
        std::memcpy(&atom, written.bytes.data(), sizeof atom);
        const uint8_t* message = written.bytes.data() + sizeof atom;
        // Status 0x90 is a note-on on the first MIDI channel, and the velocity must be the one
        // commands are sent with; the answer is the note number in the second byte.
        if (atom.type != host->urids().map(LV2_MIDI__MidiEvent) || atom.size != 3 ||
            message[0] != 0x90 || message[2] != kCommandVelocity) {
            return std::nullopt;
        }
        return message[1];
    }
    // A bare atom object with no properties is exactly sizeof(LV2_Atom_Object) bytes, so the size
    // is checked before the header is copied out and its object type compared.
    bool isOverviewRequest(const Written& written) {
        LV2_Atom_Object object;
        if (written.bytes.size() != sizeof object) {
            return false;
        }
        std::memcpy(&object, written.bytes.data(), sizeof object);
        return written.port == lv2::ports::kMidiIn &&
               object.body.otype == host->urids().map(lv2::report::kOverviewRequestType);
    }
    // What the UI wrote since `before`, but for its requests for the overview (it repeats them
    // while it hears no state report): the notes, or -1 for anything else.
    std::vector<int> notesSince(size_t before) {
        // A write that is neither a request nor a note-on becomes -1 rather than being dropped, so
        // a stray write makes the comparison fail.
        std::vector<int> notes;
        for (size_t i = before; i < host->written().size(); ++i) {
            const Written& written = host->written()[i];
            if (!isOverviewRequest(written)) {
                notes.push_back(noteOn(written).value_or(-1));
            }
        }
        return notes;
    }
    // Buttons and commands are matched by index. After the first write arrives, idle(20) lets any
    // later writes land, so a doubled note shows up as a second entry. A failing ASSERT_TRUE
    // returns from this helper only, not from the test.
    void expectEachButtonSendsItsNote(const FaceLayout& layout) {
        for (size_t i = 0; i < kLoopCommands.size(); ++i) {
            const size_t before = host->written().size();
            const lv2::ui::Rect& button = layout.buttons[i];
            host->click(static_cast<int>(button.centreX()), static_cast<int>(button.centreY()));
            ASSERT_TRUE(host->idleUntilWritten(before)) << kLoopCommands[i].title;
            host->idle(20);
            EXPECT_EQ(notesSince(before), std::vector<int>{kLoopCommands[i].note})
                << kLoopCommands[i].title;
        }
    }

    std::unique_ptr<UiHost> host;
    std::unique_ptr<ReportForge> forge;
    // The layout for the default size; the resize test computes its own for each new size.
    FaceLayout layout = layoutFace(kWidth, kHeight);
};

TEST_F(FaceWindow, OpensInsideItsParentAtItsSizeAndAsksForTheOverview) {
    EXPECT_STREQ(host->descriptor()->URI, lv2::report::kUiUri);
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    // A separate connection to the X display, used only to ask for the face window's parent;
    // XQueryTree also hands back a child list, which must be freed with XFree.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(XQueryTree(display, host->uiWindow(), &root, &parent, &children, &count));
    XFree(children);
    XCloseDisplay(display);
    EXPECT_EQ(parent, host->parentWindow());
    EXPECT_EQ(host->requestedWidth(), kWidth);
    EXPECT_EQ(host->requestedHeight(), kHeight);
    EXPECT_NE(host->descriptor()->extension_data(LV2_UI__showInterface), nullptr);
    EXPECT_NE(host->descriptor()->extension_data(LV2_UI__resize), nullptr);

    // The first thing the face writes on opening is its request for the overview: an atom object
    // with the request's object type, sent to midi_in.
    ASSERT_FALSE(host->written().empty());
    const Written& request = host->written().front();
    EXPECT_EQ(request.port, lv2::ports::kMidiIn);
    EXPECT_EQ(request.protocol, host->urids().map(LV2_ATOM__eventTransfer));
    ASSERT_EQ(request.bytes.size(), sizeof(LV2_Atom_Object));
    LV2_Atom_Object object;
    std::memcpy(&object, request.bytes.data(), sizeof object);
    EXPECT_EQ(object.atom.type, host->urids().map(LV2_ATOM__Object));
    EXPECT_EQ(object.body.otype, host->urids().map(lv2::report::kOverviewRequestType));
}

TEST_F(FaceWindow, AsksAgainUntilAStateReportArrivesThenStops) {
    // The face repeats its request while no state report has come. 1300 ms of idling leaves room
    // for at least one repeat. After a default report and 50 ms for pending writes to settle, a
    // further 1300 ms must bring no write at all.
    const size_t first = host->written().size();
    host->idle(1300);
    EXPECT_GT(host->written().size(), first) << "no second request while no report came";
    report({});
    host->idle(50);
    const size_t answered = host->written().size();
    host->idle(1300);
    EXPECT_EQ(host->written().size(), answered);
}

TEST_F(FaceWindow, WithoutReportsShowsNoPlayHeadNoRecordingAndItsButtonsStillSendNotes) {
    const Picture picture = host->grab();
    ASSERT_EQ(picture.width, kWidth);
    EXPECT_EQ(playHeadColumn(picture, layout), -1);
    const lv2::ui::Rect& wave = layout.waveform;
    // One pixel inside the waveform's left edge, at its vertical centre, is where the recording
    // edge would be drawn.
    EXPECT_FALSE(picture.is(static_cast<int>(wave.x) + 1, static_cast<int>(wave.centreY()),
                            palette::kRecording));
    expectEachButtonSendsItsNote(layout);
}

TEST_F(FaceWindow, PlayHeadColumnMovesWithThePosition) {
    int previous = -1;
    // Each position must land within 3 pixels of waveformXOf and strictly right of the one before,
    // so a head that stays put or jumps backwards fails.
    for (double fraction : {0.1, 0.25, 0.5, 0.75, 0.95}) {
        StateReport state = fourSecondLoop();
        state.position = static_cast<int64_t>(fraction * static_cast<double>(state.length));
        report(state);
        const int column = playHeadColumn(host->grab(), layout);
        const double expected = lv2::ui::waveformXOf(layout.waveform, fraction);
        EXPECT_NEAR(column, expected, 3) << "at " << fraction;
        EXPECT_GT(column, previous) << "at " << fraction;
        previous = column;
    }
    StateReport reverse = fourSecondLoop();
    // With reverse set, a position of length / 5 is still drawn at fraction 0.2: the head follows
    // the position, whichever way the loop plays.
    reverse.reverse = true;
    reverse.position = reverse.length / 5;
    report(reverse);
    EXPECT_NEAR(playHeadColumn(host->grab(), layout), lv2::ui::waveformXOf(layout.waveform, 0.2),
                3);
}

TEST_F(FaceWindow, RecordingShowsOnTheWaveformsEdgeTheBadgeAndTheRecordButton) {
    const lv2::ui::Rect& wave = layout.waveform;
    const lv2::ui::Rect& badge = layout.status;
    // Recording colour is counted in three places: the waveform's first three columns, the left
    // tenth of the status badge, and the record button inset by 8 pixels on each side.
    const lv2::ui::Rect& record = layout.buttons[3];
    // The button index is tied to the command table, so this stops the test if the record command
    // moves.
    ASSERT_EQ(kLoopCommands[3].name, "record");
    const auto recordingPixels = [&](const Picture& picture) {
        return std::array<int, 3>{
            picture.count(static_cast<int>(wave.x), static_cast<int>(wave.y),
                          static_cast<int>(wave.x) + 3, static_cast<int>(wave.bottom()),
                          palette::kRecording),
            picture.count(static_cast<int>(badge.x), static_cast<int>(badge.y),
                          static_cast<int>(badge.x + badge.width * 0.1),
                          static_cast<int>(badge.bottom()), palette::kRecording),
            picture.count(static_cast<int>(record.x + 8), static_cast<int>(record.y + 8),
                          static_cast<int>(record.right() - 8),
                          static_cast<int>(record.bottom() - 8), palette::kRecording)};
    };
    StateReport state = fourSecondLoop();
    state.position = state.length / 2;  // the play head and the marker away from the edge
    state.marker = state.length / 2;
    report(state);
    const std::array<int, 3> playing = recordingPixels(host->grab());
    state.recording = true;
    report(state);
    const std::array<int, 3> recording = recordingPixels(host->grab());
    // Each place must show no recording colour while playing and more than 100 pixels of it once
    // recording is reported.
    for (size_t place = 0; place < 3; ++place) {
        EXPECT_EQ(playing[place], 0) << "place " << place;
        EXPECT_GT(recording[place], 100) << "place " << place;
    }
}

TEST_F(FaceWindow, WaveformDrawnWhereTheLoopHasSoundAndNotWhereItIsSilent) {
    StateReport state = fourSecondLoop();
    state.marker = state.length;  // past the end: not drawn
    report(state);
    // Bins 0 to 256 hold sound. The test expects that sound to fill the waveform's left half, with
    // 2-pixel margins at the middle and the edges to allow for a boundary column.
    overview(0, OverviewBins::withSound(0, 256));
    const Picture picture = host->grab();
    const lv2::ui::Rect& wave = layout.waveform;
    const int top = static_cast<int>(wave.y) + 2;
    const int bottom = static_cast<int>(wave.bottom()) - 2;
    const int middle = static_cast<int>(wave.centreX());
    EXPECT_GT(picture.count(static_cast<int>(wave.x) + 10, top, middle - 2, bottom, palette::kWave),
              2000);
    EXPECT_EQ(
        picture.count(middle + 2, top, static_cast<int>(wave.right()) - 2, bottom, palette::kWave),
        0);
}

TEST_F(FaceWindow, StereoLoopHasALanePerChannel) {
    StateReport state = fourSecondLoop();
    state.channels = 2;
    state.marker = state.length;
    report(state);
    overview(0, OverviewBins::withSound(0, 256));
    // Channel 0 has sound in the first half and channel 1 in the second. With two channels the
    // waveform is split at its vertical centre, so each quadrant is checked for sound or silence
    // on its own.
    overview(1, OverviewBins::withSound(256, 512));
    const Picture picture = host->grab();
    const lv2::ui::Rect& wave = layout.waveform;
    const int left = static_cast<int>(wave.x) + 10;
    const int middle = static_cast<int>(wave.centreX());
    const int right = static_cast<int>(wave.right()) - 10;
    const int top = static_cast<int>(wave.y) + 2;
    const int split = static_cast<int>(wave.centreY());
    const int bottom = static_cast<int>(wave.bottom()) - 2;
    EXPECT_GT(picture.count(left, top, middle - 2, split, palette::kWave), 1000);
    EXPECT_EQ(picture.count(middle + 2, top, right, split, palette::kWave), 0);
    EXPECT_EQ(picture.count(left, split, middle - 2, bottom, palette::kWave), 0);
    EXPECT_GT(picture.count(middle + 2, split, right, bottom, palette::kWave), 1000);
}

TEST_F(FaceWindow, EachKeySendsItsNoteOn) {
    for (const LoopCommand& command : kLoopCommands) {
        const size_t before = host->written().size();
        // Typing a key must write exactly that command's note, just as its button does.
        host->type(command.key);
        ASSERT_TRUE(host->idleUntilWritten(before)) << command.key;
        host->idle(20);
        EXPECT_EQ(notesSince(before), std::vector<int>{command.note}) << command.key;
    }
}

TEST_F(FaceWindow, DraggingASliderWritesItsPortAndAHostValueMovesIt) {
    const lv2::ui::Rect& track = layout.sliderTracks[0];
    const int y = static_cast<int>(track.centreY());
    // A drag from 20% to 70% of the feedback track must write about 0.7, the pointer's final place
    // on the track, not the 0.5 it moved.
    host->drag(static_cast<int>(track.x + track.width * 0.2), y,
               static_cast<int>(track.x + track.width * 0.7), y);
    host->idle();
    ASSERT_FALSE(host->written().empty());
    const Written& last = host->written().back();
    ASSERT_EQ(last.port, lv2::ports::kFeedback);
    // Protocol 0 is a plain float control value, four bytes long.
    ASSERT_EQ(last.protocol, 0u);
    float value = 0;
    ASSERT_EQ(last.bytes.size(), sizeof value);
    std::memcpy(&value, last.bytes.data(), sizeof value);
    EXPECT_NEAR(value, 0.7, 0.01);

    // The knob sits where the host's value puts it.
    const lv2::ui::Rect& loopMix = layout.sliderTracks[1];
    for (float hostValue : {0.25f, 0.9f}) {
        // A value set by the host, not by a drag, must move the loop-mix knob so that its
        // text-coloured mark sits at sliderXOf for that value.
        host->setControl(lv2::ports::kLoopMix, hostValue);
        const Picture picture = host->grab();
        EXPECT_TRUE(picture.is(static_cast<int>(lv2::ui::sliderXOf(loopMix, hostValue)),
                               static_cast<int>(loopMix.centreY()), palette::kText))
            << hostValue;
    }
}

TEST_F(FaceWindow, AResizeKeepsEveryControlOnScreenAndWorking) {
    // One size smaller and one larger than 800x300. Buttons are clicked at the positions
    // layoutFace gives for the new size.
    for (const auto& [width, height] : {std::pair{480, 200}, std::pair{1200, 450}}) {
        host->resize(width, height);
        ASSERT_EQ(host->windowWidth(), width);
        ASSERT_EQ(host->windowHeight(), height);
        const Picture picture = host->grab();
        ASSERT_EQ(picture.width, width);
        const FaceLayout resized = layoutFace(width, height);
        expectEachButtonSendsItsNote(resized);
        // The feedback knob is drawn where its value (the default) puts it.
        const lv2::ui::Rect& feedback = resized.sliderTracks[0];
        EXPECT_TRUE(picture.is(static_cast<int>(lv2::ui::sliderXOf(feedback, 0.95f)),
                               static_cast<int>(feedback.centreY()), palette::kText));
    }
}

TEST_F(FaceWindow, CleaningUpAfterTheHostDestroyedItsWindowLeavesTheHostRunning) {
    report({});
    // The grab makes sure the face has drawn before its parent window goes away.
    host->grab();
    host->destroyParentWindow();
    // The test passes if the process is still running after cleanup.
    host->cleanUpUi();  // Xlib's default handler would end this process on an X error
    SUCCEED();
}

}  // namespace
}  // namespace kestrune::lv2_test
