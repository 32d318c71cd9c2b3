/*
 * Drives effects through the AEffect record's dispatcher, as a host would, and checks each
 * opcode's answer and what it does to the effect. MinimalEffect overrides nothing, so its answers
 * are the base defaults. ProbeEffect has fields the tests set, such as vu and keysAnswer, and a
 * calls journal they read back to see which overrides were reached and with what arguments. Each
 * case builds a fresh effect, so no state carries over from one opcode to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/frame/probe_effect.h"

namespace kestrune {

namespace {

// Goes through the record's function pointer with the record as its first argument, so these tests
// cover the same path a host takes rather than a direct call on the object.
intptr_t dispatch(EffectBase& effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0.0f) {
    AEffect* record = effect.getAeffect();
    return record->dispatcher(record, opcode, index, value, ptr, opt);
}

struct DefaultAnswer {
    int32_t opcode;
    intptr_t answer;
};

TEST(Dispatcher, DefaultsOfAnEffectThatOverridesNothing) {
    // Within this table only version (2), keys required, automatable, program categories, both
    // connect opcodes, block size and rate, and effIdentify's fixed value answer non-zero. The
    // unnamed opcodes 59, -1 and 1000 answer 0 like the rest.
    const DefaultAnswer cases[] = {
        {effGetVstVersion, 2},
        {effKeysRequired, 1},
        {effCanBeAutomated, 1},
        {effGetNumProgramCategories, 1},
        {effIdentify, 0x4E764566},
        {effGetPlugCategory, 0},
        {effGetProgram, 0},
        {effCanDo, 0},
        {effGetVendorVersion, 0},
        {effGetVu, 0},
        {effGetEffectName, 0},
        {effGetVendorString, 0},
        {effGetProductString, 0},
        {effGetErrorText, 0},
        {effGetInputProperties, 0},
        {effGetOutputProperties, 0},
        {effGetProgramNameIndexed, 0},
        {effCopyProgram, 0},
        {effGetChunk, 0},
        {effSetChunk, 0},
        {effProcessEvents, 0},
        {effGetTailSize, 0},
        {effIdle, 0},
        {effGetIcon, 0},
        {effSetBypass, 0},
        {effString2Parameter, 0},
        {effGetParameterProperties, 0},
        {effEditGetRect, 0},
        {effEditOpen, 0},
        {effEditDraw, 0},
        {effEditMouse, 0},
        {effEditKey, 0},
        {effEditTop, 0},
        {effEditSleep, 0},
        {effConnectInput, 1},
        {effConnectOutput, 1},
        {effSetBlockSizeAndSampleRate, 1},
        {effGetCurrentPosition, 0},
        {effGetDestinationBuffer, 0},
        {59, 0},
        {-1, 0},
        {1000, 0},
    };
    for (const DefaultAnswer& c : cases) {
        MinimalEffect effect;
        // A writable buffer for opcodes that may write text. effProcessEvents alone gets a null
        // pointer instead of it.
        char text[64] = "untouched";
        EXPECT_EQ(dispatch(effect, c.opcode, 0, 0, c.opcode == effProcessEvents ? nullptr : text),
                  c.answer)
            << "opcode " << c.opcode;
    }
}

TEST(Dispatcher, EditorOpcodesWithoutAnEditorLeaveThePointerAlone) {
    MinimalEffect effect;
    char rect[16] = "rect";
    EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, rect), 0);
    // The base effEditGetRect answers 0 and does not write through the pointer, so rect keeps its
    // old text.
    EXPECT_STREQ(rect, "rect");
}

TEST(Dispatcher, DefaultTextOperationsEmptyTheText) {
    // Unlike the editor opcodes, these write a terminator at text[0], so a host reading the buffer
    // sees an empty string.
    for (int32_t opcode : {effSetProgramName, effGetProgramName, effGetParamLabel,
                           effGetParamDisplay, effGetParamName}) {
        MinimalEffect effect;
        char text[16] = "filled";
        EXPECT_EQ(dispatch(effect, opcode, 0, 0, text), 0);
        EXPECT_EQ(text[0], '\0') << "opcode " << opcode;
    }
}

TEST(Dispatcher, VuIsScaledTruncatedAndSaturated) {
    // Scaled by 32767 and cut toward zero. For example, 0.5 gives 16383.5, which becomes 16383,
    // and -0.5 becomes -16383. Anything past the int32 range, infinity included, saturates to the
    // range's limit, and NaN gives 0.
    const struct {
        float vu;
        intptr_t answer;
    } cases[] = {
        {0.5f, 16383},
        {1.0f, 32767},
        {-0.5f, -16383},
        {1.0e6f, std::numeric_limits<int32_t>::max()},
        {-1.0e6f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {std::nanf(""), 0},
    };
    for (const auto& c : cases) {
        ProbeEffect effect;
        effect.vu = c.vu;
        EXPECT_EQ(dispatch(effect, effGetVu), c.answer) << c.vu;
    }
}

TEST(Dispatcher, KeysRequiredIsInverted) {
    ProbeEffect effect;
    effect.keysAnswer = true;
    // The dispatcher answers the opposite of the effect's keysAnswer: true gives 0 and false gives
    // 1.
    EXPECT_EQ(dispatch(effect, effKeysRequired), 0);
    effect.keysAnswer = false;
    EXPECT_EQ(dispatch(effect, effKeysRequired), 1);
}

TEST(Dispatcher, SetProgramIsBoundedFromAbove) {
    ProbeEffect effect;  // four programs
    // With four programs, 3 passes and 4 is dropped, while -1 still reaches setProgram because
    // only the upper bound is checked.
    dispatch(effect, effSetProgram, 0, 3);
    dispatch(effect, effSetProgram, 0, 4);
    dispatch(effect, effSetProgram, 0, -1);
    EXPECT_EQ(effect.calls, (std::vector<std::string>{"setProgram 3", "setProgram -1"}));
}

TEST(Dispatcher, BaseSetProgramStoresTheProgram) {
    MinimalEffect effect;
    // The base setProgram stores 2, and effGetProgram then returns it.
    dispatch(effect, effSetProgram, 0, 2);
    EXPECT_EQ(dispatch(effect, effGetProgram), 2);
}

TEST(Dispatcher, MainsChangedSuspendsOnZeroAndResumesOtherwise) {
    ProbeEffect effect;
    // Only a value of 0 suspends; any non-zero value, including -7, resumes.
    dispatch(effect, effMainsChanged, 0, 0);
    dispatch(effect, effMainsChanged, 0, 1);
    dispatch(effect, effMainsChanged, 0, -7);
    EXPECT_EQ(effect.calls, (std::vector<std::string>{"suspend", "resume", "resume"}));
}

TEST(Dispatcher, BlockSizeAndSampleRateBypassTheSetters) {
    ProbeEffect effect;
    // The combined opcode stores both values without calling either setter override, yet the
    // getters see 512 and 48000, and it answers 1.
    EXPECT_EQ(dispatch(effect, effSetBlockSizeAndSampleRate, 0, 512, nullptr, 48000.0f), 1);
    EXPECT_TRUE(effect.calls.empty());
    EXPECT_EQ(effect.getBlockSize(), 512);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
}

TEST(Dispatcher, SampleRateAndBlockSizeReachTheirSetters) {
    MinimalEffect effect;
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    dispatch(effect, effSetBlockSize, 0, 64);
    EXPECT_EQ(effect.getSampleRate(), 96000.0f);
    EXPECT_EQ(effect.getBlockSize(), 64);
}

TEST(Dispatcher, ChunkIndexSaysPreset) {
    ProbeEffect effect;
    // Index 2 is read as a preset and index 0 as a bank; both calls return the probe's 77.
    EXPECT_EQ(dispatch(effect, effGetChunk, 2), 77);
    EXPECT_EQ(dispatch(effect, effGetChunk, 0), 77);
    EXPECT_EQ(effect.calls, (std::vector<std::string>{"getChunk preset", "getChunk bank"}));
}

TEST(Dispatcher, ProgramNameIndexedTakesValueAsCategoryAndAnswersOne) {
    ProbeEffect effect;
    char text[32];
    // The index 5 and value 9 reach getProgramNameIndexed as category 9 and then index 5, and the
    // dispatcher answers 1 whatever it did.
    EXPECT_EQ(dispatch(effect, effGetProgramNameIndexed, 5, 9, text), 1);
    EXPECT_EQ(effect.calls, (std::vector<std::string>{"getProgramNameIndexed 9 5"}));
}

TEST(Dispatcher, IntegerResultsComeBackUnchanged) {
    ProbeEffect effect;
    // The probe's canDo answer of -1 comes back as -1, not clamped to 0 or 1.
    EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, const_cast<char*>("x")), -1);
}

TEST(Dispatcher, OpenAndCloseReachTheirOperations) {
    ProbeEffect effect;
    // Calling dispatcher on the object directly: effClose answers 0 and the object stays alive,
    // unlike the record path tested below.
    EXPECT_EQ(effect.dispatcher(effOpen, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect.dispatcher(effClose, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect.calls, (std::vector<std::string>{"open", "close"}));
}

// effClose through the record: close runs once, then the effect is destroyed, and the answer is 1.
class ClosingEffect : public MinimalEffect {
public:
    // Holds the test's journal by reference, so the entries written by close and by the destructor
    // survive the object's deletion.
    explicit ClosingEffect(std::vector<std::string>& journal_) : journal(journal_) {}
    ~ClosingEffect() override { journal.push_back("destroyed"); }
    void close() override { journal.push_back("close"); }
    std::vector<std::string>& journal;
};

TEST(Dispatcher, CloseThroughTheRecordDestroysTheEffectAndAnswersOne) {
    std::vector<std::string> journal;
    // Allocated with new and not deleted by the test: effClose through the record deletes it, and
    // the destructor's entry lands after close's.
    auto* effect = new ClosingEffect(journal);
    EXPECT_EQ(dispatch(*effect, effClose), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"close", "destroyed"}));
}

}  // namespace

}  // namespace kestrune
