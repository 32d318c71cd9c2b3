/*
 * Tests the callback that a plugin calls on its host. It answers a version, a product name, the
 * sample rate and the block size, and returns 0 for the opcodes it does not handle. The rate and
 * block size come from a HostContextBinding tied to the effect pointer, or from a
 * PendingHostContext while one is in scope; otherwise the rate falls back to 44100.
 */
#include "host/plugin/host_callback.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrune {

namespace {

// Passes zero index, value and float, so only the opcode and pointer vary between calls.
intptr_t ask(AEffect* effect, int32_t opcode, void* ptr = nullptr) {
    return hostCallback(effect, opcode, 0, 0, ptr, 0.0f);
}

TEST(HostCallback, AnswersVersionAndZeroForWhatItDoesNotKnow) {
    EXPECT_EQ(ask(nullptr, audioMasterVersion), 2400);
    for (const int32_t opcode : std::initializer_list<int32_t>{
             audioMasterAutomate, audioMasterIdle, audioMasterGetTime, audioMasterProcessEvents,
             audioMasterIOChanged, audioMasterGetCurrentProcessLevel, 43, 77, 999, -1}) {
        EXPECT_EQ(ask(nullptr, opcode), 0) << opcode;
    }
}

TEST(HostCallback, GivesEachEffectItsOwnRateAndBlockSize) {
    AEffect first{};
    AEffect second{};
    HostContext firstContext{48000.0f, 64};
    HostContext secondContext{96000.0f, 4096};
    const HostContextBinding firstBinding(&first, firstContext);
    const HostContextBinding secondBinding(&second, secondContext);
    EXPECT_EQ(ask(&first, audioMasterGetSampleRate), 48000);
    EXPECT_EQ(ask(&first, audioMasterGetBlockSize), 64);
    EXPECT_EQ(ask(&second, audioMasterGetSampleRate), 96000);
    EXPECT_EQ(ask(&second, audioMasterGetBlockSize), 4096);
}

TEST(HostCallback, UsesThePendingContextWhileAnEntryPointRuns) {
    HostContext context{22050.0f, 128};
    {
        const PendingHostContext pending(context);
        EXPECT_EQ(ask(nullptr, audioMasterGetSampleRate), 22050);
        EXPECT_EQ(ask(nullptr, audioMasterGetBlockSize), 128);
    }
    // Once the pending context's scope ends, a null effect gets the 44100 default rate.
    EXPECT_EQ(ask(nullptr, audioMasterGetSampleRate), 44100);
}

TEST(HostCallback, WritesItsNamesWithinSixtyFourBytes) {
    char text[64];
    // Filling with 'x' first means the STREQ check only passes if the callback writes its own
    // terminator. A null buffer gets 0 and no write.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(ask(nullptr, audioMasterGetProductString, text), 1);
    EXPECT_STREQ(text, "kestrune");
    EXPECT_EQ(ask(nullptr, audioMasterGetVendorString, nullptr), 0);
}

}  // namespace

}  // namespace kestrune
