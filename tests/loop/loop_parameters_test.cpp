// What a host sees of the loop effect through the record and the dispatcher: parameters, program
// names, pins, identity and capabilities.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "loop/loop_parameters.h"
#include "tests/support/plugin_host.h"

namespace kestrune {

namespace {

// The byte host buffers are filled with, so any byte the effect writes shows up as something else.
constexpr char kSentinel = '#';
constexpr int32_t kNumPrograms = 32;

// A host text buffer filled with the sentinel, to see exactly which bytes the effect writes.
struct HostText {
    HostText() { std::memset(bytes, kSentinel, sizeof bytes); }
    // strnlen bounds the read to the buffer, so text() stays within the 64 bytes even when the
    // effect writes no terminator.
    std::string text() const { return std::string(bytes, strnlen(bytes, sizeof bytes)); }
    bool untouched() const { return countUntouched(0) == sizeof bytes; }
    // The text, its terminator and nothing after it.
    bool holdsOnly(const std::string& expected) const {
        // Checks the text, the terminator right after it, and that every byte after the terminator
        // is still the sentinel.
        return text() == expected && bytes[expected.size()] == '\0' &&
               countUntouched(expected.size() + 1) == sizeof bytes - expected.size() - 1;
    }
    size_t countUntouched(size_t from) const {
        size_t count = 0;
        for (size_t i = from; i < sizeof bytes; ++i) {
            count += bytes[i] == kSentinel ? 1u : 0u;
        }
        return count;
    }
    char bytes[64];
};

class LoopParameters : public ::testing::Test {
protected:
    // Calls go through the record's own function pointers, as a host would make them.
    float getParameter(int32_t index) { return hosted.effect->getParameter(hosted.effect, index); }
    void setParameter(int32_t index, float value) {
        hosted.effect->setParameter(hosted.effect, index, value);
    }
    // Runs one text opcode into a fresh sentinel-filled buffer.
    HostText textOf(int32_t opcode, int32_t index = 0, intptr_t value = 0,
                    intptr_t* answer = nullptr) {
        HostText buffer;
        // The dispatcher's result is handed back through answer only when a caller asks for it;
        // the buffer is returned whatever the result.
        const intptr_t result = hosted.dispatch(opcode, index, value, buffer.bytes);
        if (answer != nullptr) {
            *answer = result;
        }
        return buffer;
    }
    std::string programName(int32_t index) {
        return textOf(effGetProgramNameIndexed, index).text();
    }
    // The program number travels in the dispatcher's value argument, not its index.
    void setProgram(int32_t program) { hosted.dispatch(effSetProgram, 0, program); }
    void renameCurrentProgram(const std::string& name) {
        // A writable copy with its own terminator, since the host hands the effect a char pointer.
        std::vector<char> text(name.begin(), name.end());
        text.push_back('\0');
        EXPECT_EQ(hosted.dispatch(effSetProgramName, 0, 0, text.data()), 0);
        // Checks that the effect only read the host's text and left it as it was.
        EXPECT_EQ(std::string(text.data()), name) << "the host's text is only read";
    }

    // Members initialize in declaration order, so library and host exist before hosted is built
    // from library.
    PluginLibrary library;
    FakeHost host;
    HostedEffect hosted{library, FakeHost::callback};
};

// Display texts are eight characters, with digits cut rather than rounded: 0.95f is stored a hair
// below 0.95, so it shows as 0.949999. Each text opcode answers 0 and writes only the string and
// its terminator. The label is "%" for all three parameters.
TEST_F(LoopParameters, NewEffectShowsItsThreeParameters) {
    const struct {
        int32_t index;
        float value;
        const char* name;
        const char* display;
    } cases[] = {
        {kFeedback, 0.95f, "Feedback", "0.949999"},
        {kLoopMix, 1.0f, "Loop Mix", "1.000000"},
        {kDryMix, 0.0f, "Dry Mix", "0.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getParameter(c.index), c.value) << c.index;
        intptr_t answer = -1;
        EXPECT_TRUE(textOf(effGetParamName, c.index, 0, &answer).holdsOnly(c.name)) << c.index;
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(textOf(effGetParamLabel, c.index, 0, &answer).holdsOnly("%")) << c.index;
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(textOf(effGetParamDisplay, c.index, 0, &answer).holdsOnly(c.display))
            << c.index;
        EXPECT_EQ(answer, 0);
    }
}

TEST_F(LoopParameters, UnknownParameterIndexes) {
    // kNumLoopParameters is the first index past the three parameters.
    for (int32_t index : {int32_t{kNumLoopParameters}, -1, 1000, INT32_MIN}) {
        // For such indexes getParameter gives 0, name and label write nothing, and display writes
        // only a terminator. setParameter leaves all three stored values unchanged, as the checks
        // after the loop show.
        EXPECT_EQ(getParameter(index), 0.0f) << index;
        EXPECT_TRUE(textOf(effGetParamName, index).untouched()) << index;
        EXPECT_TRUE(textOf(effGetParamLabel, index).untouched()) << index;
        EXPECT_TRUE(textOf(effGetParamDisplay, index).holdsOnly("")) << index;
        setParameter(index, 0.25f);
    }
    EXPECT_EQ(getParameter(kFeedback), 0.95f);
    EXPECT_EQ(getParameter(kLoopMix), 1.0f);
    EXPECT_EQ(getParameter(kDryMix), 0.0f);
}

// Values are kept as given, even outside 0..1. 12345678 still fits the eight display characters,
// while 1.0e9 does not and shows " Huge!  " instead.
TEST_F(LoopParameters, ParametersAreStoredAsGivenAndDisplayedAsNumbers) {
    const struct {
        int32_t index;
        float value;
        const char* display;
    } cases[] = {
        {kFeedback, 2.0f, "2.000000"},       {kLoopMix, -0.5f, "-0.50000"},
        {kDryMix, 0.25f, "0.250000"},        {kFeedback, 1.0e9f, " Huge!  "},
        {kLoopMix, 12345678.0f, "12345678"},
    };
    for (const auto& c : cases) {
        setParameter(c.index, c.value);
        EXPECT_EQ(getParameter(c.index), c.value) << c.index;
        EXPECT_TRUE(textOf(effGetParamDisplay, c.index).holdsOnly(c.display)) << c.value;
    }
}

// Each non-finite value leaves the last finite one in place. Switching to program 1 and back shows
// that 0.5 was stored in program 0 itself.
TEST_F(LoopParameters, NonFiniteParameterValuesAreIgnored) {
    const float inf = std::numeric_limits<float>::infinity();
    for (int32_t index = 0; index < kNumLoopParameters; ++index) {
        setParameter(index, 0.5f);
        for (float value : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
            setParameter(index, value);
            EXPECT_EQ(getParameter(index), 0.5f) << index << " " << value;
            EXPECT_TRUE(textOf(effGetParamDisplay, index).holdsOnly("0.500000")) << index;
        }
        setProgram(1);
        setProgram(0);
        EXPECT_EQ(getParameter(index), 0.5f) << "the program keeps its value too";
    }
}

// Each program holds its own values. Program 5 starts at the defaults, and the 0.3 feedback set
// there and the 0.5 loop mix set in program 0 each come back when their program is selected again.
TEST_F(LoopParameters, ParameterChangeBelongsToTheCurrentProgram) {
    setParameter(kLoopMix, 0.5f);
    setProgram(5);
    EXPECT_EQ(getParameter(kLoopMix), 1.0f);
    setParameter(kFeedback, 0.3f);
    setProgram(0);
    EXPECT_EQ(getParameter(kLoopMix), 0.5f);
    EXPECT_EQ(getParameter(kFeedback), 0.95f);
    setProgram(5);
    EXPECT_EQ(getParameter(kFeedback), 0.3f);
    EXPECT_EQ(getParameter(kLoopMix), 1.0f);
}

// The indexed name opcode answers 1 for each of the 32 programs; the unindexed opcode names the
// current program.
TEST_F(LoopParameters, EveryProgramStartsAsBasic) {
    for (int32_t index = 0; index < kNumPrograms; ++index) {
        intptr_t answer = 0;
        EXPECT_TRUE(textOf(effGetProgramNameIndexed, index, 0, &answer).holdsOnly("Basic"))
            << index;
        EXPECT_EQ(answer, 1) << index;
    }
    EXPECT_TRUE(textOf(effGetProgramName).holdsOnly("Basic"));
}

// The category, passed as value, does not change the answer. Indexes outside 0..31 answer 0 and
// leave the buffer untouched.
TEST_F(LoopParameters, ProgramNameIndexedIgnoresTheCategoryAndRefusesUnknownPrograms) {
    const struct {
        int32_t index;
        intptr_t category;
        intptr_t answer;
    } cases[] = {
        {0, 0, 1},  {31, 0, 1}, {0, 7, 1},  {31, -3, 1},       {-1, 0, 0},
        {32, 0, 0}, {-1, 7, 0}, {32, 1, 0}, {INT32_MIN, 0, 0}, {1000, 0, 0},
    };
    for (const auto& c : cases) {
        intptr_t answer = -1;
        const HostText text = textOf(effGetProgramNameIndexed, c.index, c.category, &answer);
        EXPECT_EQ(answer, c.answer) << c.index << " in category " << c.category;
        EXPECT_TRUE(c.answer == 1 ? text.holdsOnly("Basic") : text.untouched()) << c.index;
    }
}

// Renaming writes only into the current program, 4; switching programs shows each program's own
// name again.
TEST_F(LoopParameters, RenamingTouchesOnlyTheCurrentProgram) {
    setProgram(4);
    renameCurrentProgram("Drone");
    EXPECT_TRUE(textOf(effGetProgramName).holdsOnly("Drone"));
    for (int32_t index = 0; index < kNumPrograms; ++index) {
        EXPECT_EQ(programName(index), index == 4 ? "Drone" : "Basic") << index;
    }
    setProgram(0);
    EXPECT_EQ(textOf(effGetProgramName).text(), "Basic");
    setProgram(4);
    EXPECT_EQ(textOf(effGetProgramName).text(), "Drone");
}

// Names keep at most 23 characters, and longer ones are cut. Programs 29 and 31 are checked for
// both name and values, so any text past the 23rd character that reached a neighbour's storage
// would show.
TEST_F(LoopParameters, ProgramNamesKeepAtMostTwentyThreeCharacters) {
    const std::string twentyThree = "abcdefghijklmnopqrstuvw";
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {"", ""},
        {twentyThree, twentyThree},
        {twentyThree + "x", twentyThree},
        {twentyThree + "xyz0123456789 and on and on", twentyThree},
    };
    for (const auto& c : cases) {
        setProgram(30);
        renameCurrentProgram(c.given);
        EXPECT_TRUE(textOf(effGetProgramName).holdsOnly(c.kept)) << c.given;
        EXPECT_EQ(programName(30), c.kept);
        EXPECT_EQ(programName(31), "Basic") << "the next program's name is intact";
        EXPECT_EQ(programName(29), "Basic");
        setProgram(31);
        EXPECT_EQ(getParameter(kFeedback), 0.95f) << "the next program's values are intact";
        EXPECT_EQ(getParameter(kLoopMix), 1.0f);
        EXPECT_EQ(getParameter(kDryMix), 0.0f);
    }
}

// effCopyProgram copies the current program's three values and its name into the program given as
// index, and answers 1. Program 2 stays current, and programs 6 and 8, on either side of the
// target, keep "Basic".
TEST_F(LoopParameters, CopyProgramCopiesTheCurrentOneWholeAndKeepsItCurrent) {
    setProgram(2);
    setParameter(kFeedback, 0.5f);
    setParameter(kLoopMix, 0.25f);
    setParameter(kDryMix, 0.75f);
    renameCurrentProgram("Two");
    EXPECT_EQ(hosted.dispatch(effCopyProgram, 7), 1);
    EXPECT_EQ(hosted.dispatch(effGetProgram), 2);
    EXPECT_EQ(programName(7), "Two");
    EXPECT_EQ(programName(6), "Basic");
    EXPECT_EQ(programName(8), "Basic");
    setProgram(7);
    EXPECT_EQ(getParameter(kFeedback), 0.5f);
    EXPECT_EQ(getParameter(kLoopMix), 0.25f);
    EXPECT_EQ(getParameter(kDryMix), 0.75f);
}

TEST_F(LoopParameters, CopyProgramOntoItselfOrNowhere) {
    setProgram(3);
    setParameter(kFeedback, 0.5f);
    renameCurrentProgram("Three");
    EXPECT_EQ(hosted.dispatch(effCopyProgram, 3), 1);
    for (int32_t destination : {-1, 32, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(hosted.dispatch(effCopyProgram, destination), 0) << destination;
    }
    EXPECT_EQ(hosted.dispatch(effGetProgram), 3);
    EXPECT_EQ(getParameter(kFeedback), 0.5f);
    for (int32_t index = 0; index < kNumPrograms; ++index) {
        EXPECT_EQ(programName(index), index == 3 ? "Three" : "Basic") << index;
    }
    setProgram(0);
    EXPECT_EQ(getParameter(kFeedback), 0.95f);
}

// The host's pin record is longer than the part the effect fills; bytes past it must stay.
struct HostPin {
    // Fills the whole struct, the pin and the trailing bytes alike, with the sentinel.
    HostPin() { std::memset(bytes(), kSentinel, sizeof *this); }
    const char* bytes() const { return reinterpret_cast<const char*>(this); }
    char* bytes() { return reinterpret_cast<char*>(this); }
    bool untouchedFrom(size_t from) const {
        for (size_t i = from; i < sizeof *this; ++i) {
            if (bytes()[i] != kSentinel) {
                return false;
            }
        }
        return true;
    }
    VstPinProperties pin;
    // Stands for the rest of the host's larger record, which the effect must not reach.
    char restOfTheHostsRecord[60];
};

// Output pins 0 and 1 get the labels "Vstx 1" and "Vstx 2", the index plus one, and index -1 is
// also accepted and gives "Vstx 0". Indexes 2 and up answer 0 without writing a byte, and input
// properties are refused even for input 0.
TEST_F(LoopParameters, OutputPins) {
    const struct {
        int32_t index;
        const char* label;
    } pins[] = {{0, "Vstx 1"}, {1, "Vstx 2"}, {-1, "Vstx 0"}};
    for (const auto& pin : pins) {
        HostPin record;
        EXPECT_EQ(hosted.dispatch(effGetOutputProperties, pin.index, 0, &record.pin), 1);
        EXPECT_STREQ(record.pin.label, pin.label);
        // The label bytes after its terminator must still be sentinel, so only the label text and
        // one terminator are written.
        const size_t labelEnd = std::strlen(pin.label) + 1;
        const size_t labelSize = sizeof record.pin.label;
        EXPECT_EQ(std::string(record.pin.label + labelEnd, record.pin.label + labelSize),
                  std::string(labelSize - labelEnd, kSentinel))
            << "the rest of the label field";
        EXPECT_EQ(record.pin.flags, 3);
        // Everything after the flags field must be untouched, so the effect fills no later fields
        // of the pin record.
        EXPECT_TRUE(record.untouchedFrom(offsetof(VstPinProperties, flags) + sizeof(int32_t)));
    }
    for (int32_t index : {2, 3, 1000, INT32_MAX}) {
        HostPin record;
        EXPECT_EQ(hosted.dispatch(effGetOutputProperties, index, 0, &record.pin), 0);
        EXPECT_TRUE(record.untouchedFrom(0)) << index;
    }
    HostPin input;
    EXPECT_EQ(hosted.dispatch(effGetInputProperties, 0, 0, &input.pin), 0);
    EXPECT_TRUE(input.untouchedFrom(0));
}

// The name, vendor and product opcodes each answer 1 and write just their text and terminator; the
// vendor version answers 1.
TEST_F(LoopParameters, Identity) {
    const struct {
        int32_t opcode;
        const char* text;
    } cases[] = {
        {effGetEffectName, "KestruneVST vTavix"},
        {effGetVendorString, "Kestrune Lab"},
        {effGetProductString, "KestruneVST Tavix Version"},
    };
    for (const auto& c : cases) {
        intptr_t answer = 0;
        EXPECT_TRUE(textOf(c.opcode, 0, 0, &answer).holdsOnly(c.text)) << c.opcode;
        EXPECT_EQ(answer, 1) << c.opcode;
    }
    EXPECT_EQ(std::strlen("Kestrune Lab"), 12u);
    EXPECT_EQ(hosted.dispatch(effGetVendorVersion), 1);
}

// Only the two exact strings answer 1. A change of case, a missing or extra character, a trailing
// space and the empty string all answer -1.
TEST_F(LoopParameters, CanDoAnswersOnlyTheExactTexts) {
    const struct {
        const char* text;
        intptr_t answer;
    } cases[] = {
        {"receiveVstEvents", 1},      {"receiveVstMidiEvent", 1},  {"", -1},
        {"ReceiveVstEvents", -1},     {"RECEIVEVSTMIDIEVENT", -1}, {"receiveVstEvent", -1},
        {"receiveVstMidiEvents", -1}, {"receiveVstEvents ", -1},   {"receive", -1},
        {"sendVstEvents", -1},        {"sendVstMidiEvent", -1},    {"bypass", -1},
    };
    for (const auto& c : cases) {
        // Copies the literal with its terminator into a writable buffer, as a host would pass it.
        std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
        EXPECT_EQ(hosted.dispatch(effCanDo, 0, 0, text.data()), c.answer) << '"' << c.text << '"';
    }
}

// A host that passes no buffer gets an answer and no crash.
TEST_F(LoopParameters, NullBuffersAreLeftAlone) {
    // Each opcode with a null buffer gives its usual answer without text, 0, or -1 for effCanDo.
    // Program 0's name is still "Basic" afterwards, so the null rename changed nothing.
    const struct {
        int32_t opcode;
        int32_t index;
        intptr_t answer;
    } cases[] = {
        {effSetProgramName, 0, 0},        {effGetProgramName, 0, 0},
        {effGetParamLabel, kFeedback, 0}, {effGetParamDisplay, kLoopMix, 0},
        {effGetParamName, kDryMix, 0},    {effGetProgramNameIndexed, 0, 0},
        {effGetOutputProperties, 0, 0},   {effGetInputProperties, 0, 0},
        {effGetEffectName, 0, 0},         {effGetVendorString, 0, 0},
        {effGetProductString, 0, 0},      {effCanDo, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hosted.dispatch(c.opcode, c.index, 0, nullptr), c.answer) << c.opcode;
    }
    EXPECT_EQ(programName(0), "Basic");
}

}  // namespace

}  // namespace kestrune
