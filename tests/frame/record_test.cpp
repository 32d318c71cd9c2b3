/*
 * Checks the AEffect record the frame hands to a host. It covers the defaults the base constructor
 * writes for a bare MinimalEffect and what the effect loaded through the test PluginLibrary
 * declares. It also checks that each flag setter changes only its own bit and each field setter
 * only its own field. Every expectation reads the record through getAeffect after the setters have
 * run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "frame/entries.h"
#include "tests/frame/probe_effect.h"
#include "tests/support/plugin_host.h"

namespace kestrune {

namespace {

// Walks every byte rather than comparing with a zeroed buffer, so it works for any size the
// record's future array has.
bool allZero(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST(Record, BaseConstructorFillsDefaults) {
    MinimalEffect effect;
    const AEffect& record = *effect.getAeffect();
    // The magic is checked both as an integer and as the four bytes stored in the record, so the
    // byte layout is pinned as well as the value.
    EXPECT_EQ(record.magic, 0x56737450);
    EXPECT_EQ(std::memcmp(&record.magic, "PtsV", 4), 0);
    EXPECT_EQ(record.dispatcher, &dispatcherEntry);
    EXPECT_EQ(record.process, &processEntry);
    EXPECT_EQ(record.setParameter, &setParameterEntry);
    EXPECT_EQ(record.getParameter, &getParameterEntry);
    EXPECT_EQ(record.processReplacing, &processReplacingEntry);
    // 4 and 2 come from the MinimalEffect constructor; inputs and outputs are not passed there, so
    // 1 and 2 are what the base writes by itself.
    EXPECT_EQ(record.numPrograms, 4);
    EXPECT_EQ(record.numParams, 2);
    EXPECT_EQ(record.numInputs, 1);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.flags, 0);
    EXPECT_EQ(record.resvd1, 0);
    EXPECT_EQ(record.resvd2, 0);
    EXPECT_EQ(record.initialDelay, 0);
    EXPECT_EQ(record.realQualities, 0);
    EXPECT_EQ(record.offQualities, 0);
    // The ioRatio default is 1.0, not 0 like the other numeric fields.
    EXPECT_EQ(record.ioRatio, 1.0f);
    // object must point at the EffectBase part of the effect, which is why the expectation casts
    // before comparing.
    EXPECT_EQ(record.object, static_cast<EffectBase*>(&effect));
    EXPECT_EQ(record.user, nullptr);
    EXPECT_EQ(record.uniqueID, 0x4E6F4566);
    EXPECT_EQ(record.version, 1);
    EXPECT_TRUE(allZero(record.future, sizeof record.future));
}

// The record here comes from the effect the test library creates through the host callback, so its
// counts and flags are the ones that effect sets, not the base defaults.
TEST(Record, LoopEffectDeclaresItselfToTheHost) {
    PluginLibrary library;
    FakeHost host;
    HostedEffect hosted(library, FakeHost::callback);
    const AEffect& record = *hosted.effect;
    EXPECT_EQ(record.magic, kEffectMagic);
    EXPECT_EQ(record.numPrograms, 32);
    EXPECT_EQ(record.numParams, 3);
    EXPECT_EQ(record.numInputs, 1);
    EXPECT_EQ(record.numOutputs, 2);
    EXPECT_EQ(record.flags, effFlagsCanReplacing);
    EXPECT_EQ(record.uniqueID, 0x57764D68);
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.user, nullptr);
    // Only non-null is checked, since object points into the loaded effect and its address is not
    // known in advance.
    EXPECT_NE(record.object, nullptr);
    EXPECT_TRUE(allZero(record.future, sizeof record.future));
}

// Worked bits: canReplacing alone gives 16. After all eight setters the flags are 3646. Clearing
// hasVu and canReplacing removes 4 and 16, leaving 3626 and showing that clearing one bit keeps
// the rest.
TEST(Record, FlagSettersTouchOnlyTheirBit) {
    MinimalEffect effect;
    effect.setCanReplacing(true);
    effect.setHasVu(false);
    EXPECT_EQ(effect.getAeffect()->flags, 16);
    effect.setHasVu(true);
    effect.setHasClip(true);
    effect.setCanMono(true);
    effect.setProgramChunks(true);
    effect.setExtIsAsync(true);
    effect.setExtHasBuffer(true);
    effect.setNoSoundInStop(true);
    EXPECT_EQ(effect.getAeffect()->flags, 16 | 4 | 2 | 8 | 32 | 1024 | 2048 | 512);
    effect.setHasVu(false);
    effect.setCanReplacing(false);
    EXPECT_EQ(effect.getAeffect()->flags, 2 | 8 | 32 | 1024 | 2048 | 512);
    // The category starts at 0, and setIsSynth(true) makes it 2.
    EXPECT_EQ(effect.getPlugCategory(), 0);
    effect.setIsSynth(true);
    EXPECT_EQ(effect.getPlugCategory(), 2);
}

// Each setter is checked against the field it names, with distinct values, so two setters writing
// the same field would show.
TEST(Record, SettersWriteTheirFields) {
    MinimalEffect effect;
    effect.setUniqueID(1234);
    effect.setNumInputs(3);
    effect.setNumOutputs(5);
    effect.setRealQualities(6);
    effect.setOffQualities(7);
    effect.setInitialDelay(8);
    const AEffect& record = *effect.getAeffect();
    EXPECT_EQ(record.uniqueID, 1234);
    EXPECT_EQ(record.numInputs, 3);
    EXPECT_EQ(record.numOutputs, 5);
    EXPECT_EQ(record.realQualities, 6);
    EXPECT_EQ(record.offQualities, 7);
    EXPECT_EQ(record.initialDelay, 8);
}

}  // namespace

}  // namespace kestrune
