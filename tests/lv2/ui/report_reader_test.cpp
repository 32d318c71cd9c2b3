/*
 * Tests ReportReader, which takes a raw atom from a port event, updates a FaceState and returns
 * which kind of report it read. The fixture's UridMap serves UiUrids, the reader and the
 * ReportForge alike, so the URIDs a report is forged with match the ones read. Well-formed reports
 * come from ReportForge. Malformed ones are built directly on a forge through forged(). Each
 * malformed report must return ReportKind::none and leave the state as it was.
 */
#include "lv2/ui/report_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/lv2/ui/report_atoms.h"
#include "tests/lv2/urid_map.h"

namespace kestrune::lv2::ui {
namespace {

using lv2_test::OverviewBins;
using lv2_test::ReportAtom;
using lv2_test::ReportForge;
using lv2_test::StateReport;

class ReportReading : public ::testing::Test {
protected:
    // The size passed is what the atom's own header claims.
    ReportKind read(const ReportAtom& atom) { return reader.read(atom.data(), atom.size(), state); }

    // An atom forged freely, for reports that do not hold together.
    ReportAtom forged(const std::function<void(LV2_Atom_Forge&)>& build) {
        // build writes into a fresh 8192-byte atom from its start.
        ReportAtom atom;
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, map.mapFeature());
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atom.words.data()),
                                  atom.words.size() * sizeof(uint64_t));
        build(forge);
        return atom;
    }
    LV2_URID urid(const char* uri) { return map.map(uri); }

    lv2_test::UridMap map;
    // Members initialise in declaration order: map first, then urids from it, then the reader
    // holding urids, then the forge.
    UiUrids urids{*map.mapFeature()};
    ReportReader reader{urids};
    ReportForge forge{map.mapFeature()};
    FaceState state;
};

TEST_F(ReportReading, AStateReportGivesEveryValue) {
    // A fresh FaceState has no status until a state report arrives.
    EXPECT_FALSE(state.statusKnown);
    const StateReport report{.length = 88200,
                             .seconds = 2.0f,
                             .channels = 2,
                             .position = 22050,
                             .marker = 1000,
                             .reverse = true,
                             .halfSpeed = true,
                             .recording = true,
                             .inputPeak = 0.5f,
                             .loopPeak = 0.25f};
    EXPECT_EQ(read(forge.state(report)), ReportKind::state);
    EXPECT_TRUE(state.statusKnown);
    const LoopStatus& status = state.status;
    EXPECT_EQ(status.length, 88200);
    EXPECT_FLOAT_EQ(status.seconds, 2.0f);
    EXPECT_EQ(status.channels, 2);
    EXPECT_EQ(status.position, 22050);
    EXPECT_EQ(status.marker, 1000);
    EXPECT_TRUE(status.reverse);
    EXPECT_TRUE(status.halfSpeed);
    EXPECT_TRUE(status.recording);
    EXPECT_FLOAT_EQ(status.inputPeak, 0.5f);
    EXPECT_FLOAT_EQ(status.loopPeak, 0.25f);
    // positionFraction is position over length: 22050 / 88200 = 0.25.
    EXPECT_DOUBLE_EQ(state.positionFraction(), 0.25);
}

TEST_F(ReportReading, APositionPastTheEndIsKeptInsideTheLoop) {
    StateReport report;
    report.length = 100;
    // Position 5000 in a 100-frame loop comes out as the last frame, 99. Wrapping would have given
    // 0.
    report.position = 5000;
    read(forge.state(report));
    EXPECT_EQ(state.status.position, 99);
}

TEST_F(ReportReading, OverviewRunsFillTheirBinsAndARunPastTheLastBinIsCut) {
    // A run over every bin, from bin 0, for channel 1.
    const OverviewBins bins = OverviewBins::withSound(0, report::kOverviewBins);
    EXPECT_EQ(read(forge.overview(1, 0, bins.lows, bins.highs)), ReportKind::overview);
    EXPECT_EQ(state.overview[1].highs[100], bins.highs[100]);
    EXPECT_EQ(state.overview[1].lows[511], bins.lows[511]);
    // A channel 1 report leaves channel 0 untouched.
    EXPECT_EQ(state.overview[0].highs[100], 0);

    const std::vector<float> highs(64, 0.5f);
    const std::vector<float> lows(64, -0.5f);
    // 64 bins from 500 would reach bin 563. Only bins 500 to 511 are stored, and the rest are
    // dropped.
    EXPECT_EQ(read(forge.overview(0, 500, lows, highs)), ReportKind::overview);
    // The bin just before the run keeps its 0.
    EXPECT_EQ(state.overview[0].highs[499], 0);
    EXPECT_EQ(state.overview[0].highs[500], 0.5f);
    EXPECT_EQ(state.overview[0].lows[511], -0.5f);
    // Channel 1's bin 0 would change if the dropped bins were written past the end of channel 0.
    EXPECT_EQ(state.overview[1].highs[0], bins.highs[0]) << "the cut run spilled into channel 1";
}

TEST_F(ReportReading, BinsThatAreNoNumbersCountAsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and infinity in either run become 0, while finite values pass through.
    read(forge.overview(0, 0, {nan, -inf, -0.5f}, {inf, nan, 0.5f}));
    EXPECT_EQ(state.overview[0].lows[0], 0);
    EXPECT_EQ(state.overview[0].highs[0], 0);
    EXPECT_EQ(state.overview[0].lows[1], 0);
    EXPECT_EQ(state.overview[0].highs[2], 0.5f);
}

TEST_F(ReportReading, ReportsThatDoNotHoldTogetherChangeNothing) {
    // Builds an overview that is well formed apart from the chosen channel, first bin and element
    // type of its lows.
    const auto overviewWith = [&](int32_t channel, int32_t firstBin, LV2_URID lowsType) {
        return forged([=, this](LV2_Atom_Forge& f) {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object(&f, &frame, 0, urid(report::kOverviewType));
            lv2_atom_forge_key(&f, urid(report::kChannel));
            lv2_atom_forge_int(&f, channel);
            lv2_atom_forge_key(&f, urid(report::kFirstBin));
            lv2_atom_forge_int(&f, firstBin);
            const float values[2] = {0.5f, 0.5f};
            lv2_atom_forge_key(&f, urid(report::kLows));
            // Two 4-byte children; with lowsType set to Int, the bytes stay the same and only the
            // declared type differs.
            lv2_atom_forge_vector(&f, 4, lowsType, 2, values);
            lv2_atom_forge_key(&f, urid(report::kHighs));
            lv2_atom_forge_vector(&f, 4, f.Float, 2, values);
            lv2_atom_forge_pop(&f, &frame);
        });
    };
    const LV2_URID floatType = urid(LV2_ATOM__Float);
    struct Case {
        const char* what;
        ReportAtom atom;
    };
    // Channels are 0 and 1, and bins run from 0 to 511. Every other case lacks a required property
    // or is not a known report object.
    const std::vector<Case> cases{
        {"a third channel", overviewWith(2, 0, floatType)},
        {"a bin before the first", overviewWith(0, -1, floatType)},
        {"a bin past the last", overviewWith(0, 512, floatType)},
        {"lows that are ints", overviewWith(0, 0, urid(LV2_ATOM__Int))},
        {"no highs", forged([&](LV2_Atom_Forge& f) {
             LV2_Atom_Forge_Frame frame;
             lv2_atom_forge_object(&f, &frame, 0, urid(report::kOverviewType));
             lv2_atom_forge_key(&f, urid(report::kChannel));
             lv2_atom_forge_int(&f, 0);
             lv2_atom_forge_key(&f, urid(report::kFirstBin));
             lv2_atom_forge_int(&f, 0);
             lv2_atom_forge_pop(&f, &frame);
         })},
        {"a state without a length", forged([&](LV2_Atom_Forge& f) {
             LV2_Atom_Forge_Frame frame;
             lv2_atom_forge_object(&f, &frame, 0, urid(report::kStateType));
             lv2_atom_forge_key(&f, urid(report::kRecording));
             lv2_atom_forge_bool(&f, true);
             lv2_atom_forge_pop(&f, &frame);
         })},
        {"an object of another type", forged([&](LV2_Atom_Forge& f) {
             LV2_Atom_Forge_Frame frame;
             lv2_atom_forge_object(&f, &frame, 0, urid("urn:other:Thing"));
             lv2_atom_forge_pop(&f, &frame);
         })},
        {"no object", forged([](LV2_Atom_Forge& f) { lv2_atom_forge_int(&f, 7); })},
    };
    // state is never reset between cases. Every case expects no status and all highs at 0, so a
    // case that writes either shows up.
    for (const Case& bad : cases) {
        EXPECT_EQ(read(bad.atom), ReportKind::none) << bad.what;
        EXPECT_FALSE(state.statusKnown) << bad.what;
        for (const ChannelOverview& channel : state.overview) {
            for (float high : channel.highs) {
                ASSERT_EQ(high, 0) << bad.what;
            }
        }
    }
}

TEST_F(ReportReading, AnAtomLongerThanItsBufferIsNotRead) {
    // A default report, forged correctly; only the sizes given to read are wrong.
    const ReportAtom atom = forge.state({});
    // Rejected here: a size 8 bytes short of the header's claim, 4 bytes (too few for a header),
    // and a null buffer.
    EXPECT_EQ(reader.read(atom.data(), atom.size() - 8, state), ReportKind::none);
    EXPECT_EQ(reader.read(atom.data(), 4, state), ReportKind::none);
    EXPECT_EQ(reader.read(nullptr, 64, state), ReportKind::none);
    EXPECT_FALSE(state.statusKnown);

    // A property that claims more bytes than its object holds.
    ReportAtom lying = forge.state({});
    auto* object = reinterpret_cast<LV2_Atom_Object*>(lying.words.data());
    // The first property in the object body is the length key, the first one state() forges.
    auto* first = lv2_atom_object_begin(&object->body);
    // The property now claims a 1 GiB value, far past the end of its object.
    first->value.size = 1u << 30;
    EXPECT_EQ(read(lying), ReportKind::none);
}

}  // namespace
}  // namespace kestrune::lv2::ui
