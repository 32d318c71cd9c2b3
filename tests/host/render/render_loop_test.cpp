/*
 * Tests render, which runs the EventProbe or LifecycleProbe test plug-in over input audio in
 * blocks, sending MIDI messages scheduled at given frames. The block-size tests check that each
 * message acts at its exact frame and that the output does not depend on the block size. The other
 * tests check the output's rate, channels and tail, which inputs are connected, messages past the
 * end, a source with a wrong declared length, the floating-point mode and progress reports.
 * EventProbe's output channel 2 holds the last note number, and stepsOf turns that into the frames
 * where notes acted.
 */
#include "host/render/render_loop.h"

#include <gtest/gtest.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "host/audio/memory_audio.h"
#include "host/common/host_error.h"
#include "host/plugin/plugin.h"
#include "tests/host/support/host_test_support.h"

namespace kestrune {

namespace {

// Long enough to put block edges at 64 and 4096 frames within the input, while a block size of
// 20000 covers it all in one block.
constexpr int64_t kFrames = 10000;

ScheduledMessage noteAt(int64_t frame, uint8_t note) {
    // The velocity is fixed at 100; only the note number is read back through the probe.
    return {frame, MidiMessage::noteOn(note, 100)};
}

RenderResult renderProbe(const AudioBuffer& input, const std::vector<ScheduledMessage>& messages,
                         int32_t blockSize, int64_t tailFrames = 0) {
    Plugin probe(host_test::testPlugin("EventProbe"));
    // The options are the block size and the number of tail frames rendered after the input ends.
    return render(probe, input, messages, {blockSize, tailFrames});
}

class RenderBlockSize : public testing::TestWithParam<int32_t> {};

// Messages on and either side of block edges, two in one frame, one at the first and one at the
// last frame: each acts at its own frame, whatever the block size.
TEST_P(RenderBlockSize, EveryMessageActsAtItsExactFrame) {
    // Frame 64 starts a block at size 64, and frame 4096 starts one at sizes 64, 512 and 4096,
    // with frames 63, 65 and 4095 beside them. Notes 16 and 17 share frame 4096.
    const std::vector<ScheduledMessage> messages{
        noteAt(0, 10),    noteAt(1, 11),          noteAt(63, 12),   noteAt(64, 13),
        noteAt(65, 14),   noteAt(4095, 15),       noteAt(4096, 16), noteAt(4096, 17),
        noteAt(7777, 18), noteAt(kFrames - 1, 19)};
    const RenderResult result = renderProbe(host_test::tone(1, kFrames), messages, GetParam());
    // Only note 17 shows at frame 4096. Both notes act in that frame, and the probe holds the one
    // sent later, so messages in one frame go out in list order.
    const std::vector<std::pair<int64_t, float>> expected{
        {0, 10.0f},    {1, 11.0f},    {63, 12.0f},   {64, 13.0f},         {65, 14.0f},
        {4095, 15.0f}, {4096, 17.0f}, {7777, 18.0f}, {kFrames - 1, 19.0f}};
    EXPECT_EQ(host_test::stepsOf(result.output.channels[2]), expected);
    EXPECT_EQ(result.messagesAfterEnd, 0u);
}

TEST_P(RenderBlockSize, GivesTheSameSamplesAsOneFrameBlocks) {
    const AudioBuffer input = host_test::tone(2, kFrames);
    const std::vector<ScheduledMessage> messages{noteAt(100, 1), noteAt(5000, 2), noteAt(5001, 3)};
    // One-frame blocks give the reference, because with them every message falls at the start of a
    // block. The 300-frame tail is compared as well.
    const RenderResult reference = renderProbe(input, messages, 1, 300);
    const RenderResult result = renderProbe(input, messages, GetParam(), 300);
    EXPECT_EQ(result.output.channels, reference.output.channels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderBlockSize, testing::Values(1, 7, 64, 512, 4096, 20000));

TEST(Render, KeepsTheInputRateAndGivesThePluginsOutputsWithTheTailAfterTheInput) {
    // At 48000 Hz, 1000 input frames plus a 500-frame tail give 1500 output frames. Channel 0
    // passes the input through and is silent in the tail.
    AudioBuffer input = host_test::tone(1, 1000, 48000);
    const RenderResult result = renderProbe(input, {}, 64, 500);
    EXPECT_EQ(result.output.sampleRate, 48000);
    ASSERT_EQ(result.output.channels.size(), 3u);
    EXPECT_EQ(result.output.frames(), 1500);
    const std::vector<float>& passed = result.output.channels[0];
    EXPECT_EQ(std::vector<float>(passed.begin(), passed.begin() + 1000), input.channels[0]);
    EXPECT_EQ(std::vector<float>(passed.begin() + 1000, passed.end()),
              std::vector<float>(500, 0.0f));
}

TEST(Render, ConnectsTheSecondInputOnlyForStereoFiles) {
    const AudioBuffer stereo = host_test::tone(2, 256);
    // Output channel 1 follows a stereo file's second channel, but for a mono file it is silent
    // rather than a copy of channel 0.
    EXPECT_EQ(renderProbe(stereo, {}, 64).output.channels[1], stereo.channels[1]);
    const AudioBuffer mono = host_test::tone(1, 256);
    EXPECT_EQ(renderProbe(mono, {}, 64).output.channels[1], std::vector<float>(256, 0.0f));
}

TEST(Render, CountsMessagesAfterTheEndAndDoesNotSendThem) {
    // With 100 input frames and no tail, the messages at frames 100 and 5000 lie past the end.
    // Both are counted but not sent, so the last note held is 1, from frame 99.
    const RenderResult result =
        renderProbe(host_test::tone(1, 100), {noteAt(99, 1), noteAt(100, 2), noteAt(5000, 3)}, 64);
    EXPECT_EQ(result.messagesAfterEnd, 2u);
    EXPECT_EQ(result.output.channels[2].back(), 1.0f);
}

// A stream whose header misstates its length (some encoders write 0 or leave it out).
class MisstatedSource : public MemorySource {
public:
    // Only the declared frame count is overridden; the samples delivered are still those of the
    // buffer.
    MisstatedSource(AudioBuffer audio, int64_t declared)
        : MemorySource(std::move(audio)), declared(declared) {}
    int64_t declaredFrames() const override { return declared; }

private:
    int64_t declared;
};

TEST(Render, GoesByTheFramesTheInputDeliversNotByItsDeclaredLength) {
    const AudioBuffer input = host_test::tone(1, 1000);
    // The declared lengths are zero, shorter than, and longer than the 1000 frames actually
    // delivered.
    for (const int64_t declared : {int64_t{0}, int64_t{600}, int64_t{5000}}) {
        Plugin probe(host_test::testPlugin("EventProbe"));
        MisstatedSource source(input, declared);
        MemorySink sink(input.sampleRate, 3);
        std::vector<double> reports;
        // The output is the 1000 delivered frames plus the 200-frame tail, 1200 in all, whatever
        // length is declared. The note at frame 999 is sent, while the one at frame 1200 falls
        // after the end, so exactly one message is late.
        const size_t late =
            render(probe, source, sink, {noteAt(999, 1), noteAt(1200, 2)}, {256, 200},
                   [&reports](double fraction) { reports.push_back(fraction); });
        const std::vector<float>& passed = sink.audio().channels[0];
        ASSERT_EQ(passed.size(), 1200u) << "declared " << declared;
        EXPECT_EQ(std::vector<float>(passed.begin(), passed.begin() + 1000), input.channels[0]);
        EXPECT_EQ(late, 1u) << "declared " << declared;
        // Progress must never pass 1.0, even when the declared length is shorter than what is
        // delivered.
        for (const double fraction : reports) {
            EXPECT_LE(fraction, 1.0) << "declared " << declared;
        }
    }
}

// Plug-ins run as on a host's audio thread, with subnormals flushed (the probe counts the blocks
// that come otherwise), and the thread gets its own floating-point mode back afterwards.
TEST(Render, RunsThePluginWithSubnormalsFlushedAndGivesTheThreadItsModeBack) {
#if defined(__SSE__)
    // The mode is the control bits; the six lowest are flags that any arithmetic may raise.
    constexpr unsigned kModeBits = ~0x3Fu;
    // Only the control bits are compared, because the flag bits may change with any arithmetic in
    // between.
    const unsigned before = _mm_getcsr() & kModeBits;
#endif
    // The probe's counts are read from standard error after the inner scope has destroyed the
    // plug-in.
    testing::internal::CaptureStderr();
    {
        Plugin probe(host_test::testPlugin("LifecycleProbe"));
        render(probe, host_test::tone(1, kFrames), {}, {64, 0});
    }
    const std::string told = testing::internal::GetCapturedStderr();
    // 10000 frames in blocks of 64 make 157 blocks: 156 full blocks and one of 16 frames. None may
    // be sent while the plug-in is off, be longer than the block size, or run without subnormals
    // flushed.
    EXPECT_NE(told.find("157 blocks, 0 while off, 0 longer than the block size, 0 not flushing "
                        "subnormals"),
              std::string::npos)
        << told;
#if defined(__SSE__)
    // After render, the thread's floating-point mode must be what it was before.
    EXPECT_EQ(_mm_getcsr() & kModeBits, before);
#endif
}

TEST(Render, ReportsProgressUpToTheEnd) {
    Plugin probe(host_test::testPlugin("EventProbe"));
    std::vector<double> reports;
    // 1000 frames in 256-frame blocks make four blocks, one report each, and the last report must
    // be 1.0.
    render(probe, host_test::tone(1, 1000), {}, {256, 0},
           [&reports](double fraction) { reports.push_back(fraction); });
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
}

}  // namespace

}  // namespace kestrune
