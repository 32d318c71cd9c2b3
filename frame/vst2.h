// The plug-in interface's records, opcodes and flags, as a host and an effect see them.
// One definition serves the 32-bit target (4-byte pointers) and pointer-wide 64-bit hosts:
// every pointer-sized quantity is intptr_t, everything else keeps its 32-bit size.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the callbacks are pinned to cdecl so that host and effect agree on who pops
// the arguments. Other targets use the default convention.
#define VST_CALL __cdecl
#else
#define VST_CALL
#endif

namespace kestrune {

// This is declared ahead because every callback type below takes the record it belongs to.
struct AEffect;

using audioMasterCallback = intptr_t(VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                                intptr_t value, void* ptr, float opt);
using AEffectDispatcherProc = intptr_t(VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                                  intptr_t value, void* ptr, float opt);
using AEffectProcessProc = void(VST_CALL*)(AEffect* effect, float** inputs, float** outputs,
                                           int32_t sampleFrames);
using AEffectSetParameterProc = void(VST_CALL*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameterProc = float(VST_CALL*)(AEffect* effect, int32_t index);

// Four characters packed with the first one in the most significant byte.
constexpr int32_t fourCharCode(char a, char b, char c, char d) {
    // Each char goes through unsigned char, so a byte above 0x7F is not sign-extended into the
    // upper bytes, and the shifts are done unsigned. For example, ('A','B','C','D') gives
    // 0x41424344.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// This is the value stored in AEffect::magic, with 'V' in the top byte.
constexpr int32_t kEffectMagic = fourCharCode('V', 's', 't', 'P');

// The record an effect hands the host. Its field order and types fix the layout that the
// static_asserts below pin for both pointer widths.
struct AEffect {
    int32_t magic;
    // Takes every AEffectOpcodes value. The result is intptr_t so that a pointer-sized answer
    // fits.
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    // The counts and flags keep 32 bits on both targets. On 64-bit, numPrograms follows four
    // pointers at offset 40.
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    // Holds VstAEffectFlags bits combined with OR.
    int32_t flags;
    // These are pointer-wide. On 64-bit they need 8-byte alignment, so 4 bytes of padding follow
    // flags: offset 56 + 4 = 60, padded to 64.
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    // Together with the three int32 fields before it, this fills 16 bytes, so object lands at 64
    // on 32-bit and 96 on 64-bit.
    float ioRatio;
    // Both of these are pointers, 4 or 8 bytes, which is why uniqueID sits at 72 or 112.
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    // Shares the signature of `process`.
    AEffectProcessProc processReplacing;
    // Padding to the record's size. On 32-bit 84 + 60 = 144. On 64-bit 128 + 60 = 188, rounded up
    // to 192 by the 8-byte alignment.
    char future[60];
};

// Single bits, so several can be combined in AEffect::flags. The values 64 and 128 are unused
// here.
enum VstAEffectFlags : int32_t {
    effFlagsHasEditor = 1,
    effFlagsHasClip = 2,
    effFlagsHasVu = 4,
    effFlagsCanMono = 8,
    effFlagsCanReplacing = 16,
    effFlagsProgramChunks = 32,
    effFlagsIsSynth = 256,
    effFlagsNoSoundInStop = 512,
    effFlagsExtIsAsync = 1024,
    effFlagsExtHasBuffer = 2048,
};

// Values run from 0 in declaration order, so inserting or removing a name shifts every later
// value. For example, effIdentify is 22, effProcessEvents is 25 and effCanDo is 51.
enum AEffectOpcodes : int32_t {
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
};

enum AudioMasterOpcodes : int32_t {
    // Values count up from 0. audioMasterVersion is 1, the one opcode the fuzz host answers.
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected,
    // The value 5 is skipped. The explicit 6 keeps the values after it, so audioMasterGetTime is
    // 7.
    audioMasterWantMidi = 6,
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt,
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,
    audioMasterGetSpeakerArrangement,
    audioMasterGetVendorString,
    audioMasterGetProductString,
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow,
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
};

// The answer to effIdentify.
constexpr intptr_t kEffectIdentity = fourCharCode('N', 'v', 'E', 'f');

// A VstEvent whose type equals this value is a VstMidiEvent.
constexpr int32_t kVstMidiType = 1;

// Every event record starts like this; only MIDI events are read further.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    // Pads the record to 32 bytes, the same size as VstMidiEvent, whose first four fields match. A
    // record typed as MIDI can therefore be read through either struct.
    char data[16];
};

struct VstEvents {
    int32_t numEvents;
    // This is pointer-wide, so `events` starts at 8 on 32-bit and 16 on 64-bit.
    intptr_t reserved;
    VstEvent* events[2];  // numEvents entries in practice; the host sizes the array
};

// This has 32 bytes and no pointers, so its layout is the same on both targets.
struct VstMidiEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    // Holds a status byte and two data bytes. The fourth byte is left at 0 by the list's midiEvent
    // helper.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// Bits for VstPinProperties::flags.
enum VstPinPropertiesFlags : int32_t {
    kVstPinIsActive = 1,
    kVstPinIsStereo = 2,
};

// The host's record continues after flags; an effect reads and writes only these two fields.
struct VstPinProperties {
    char label[64];
    int32_t flags;
};

// Both layouts pinned: the 32-bit target's offsets, and the pointer-wide form of 64-bit hosts.
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(AEffect) == 144);
// Any field that drifts fails the build instead of being read at the wrong offset.
static_assert(offsetof(AEffect, dispatcher) == 4);
static_assert(offsetof(AEffect, process) == 8);
static_assert(offsetof(AEffect, setParameter) == 12);
static_assert(offsetof(AEffect, getParameter) == 16);
static_assert(offsetof(AEffect, numPrograms) == 20);
static_assert(offsetof(AEffect, numParams) == 24);
static_assert(offsetof(AEffect, numInputs) == 28);
static_assert(offsetof(AEffect, numOutputs) == 32);
static_assert(offsetof(AEffect, flags) == 36);
static_assert(offsetof(AEffect, resvd1) == 40);
static_assert(offsetof(AEffect, resvd2) == 44);
static_assert(offsetof(AEffect, initialDelay) == 48);
static_assert(offsetof(AEffect, realQualities) == 52);
static_assert(offsetof(AEffect, offQualities) == 56);
static_assert(offsetof(AEffect, ioRatio) == 60);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, user) == 68);
static_assert(offsetof(AEffect, uniqueID) == 72);
static_assert(offsetof(AEffect, version) == 76);
static_assert(offsetof(AEffect, processReplacing) == 80);
static_assert(offsetof(AEffect, future) == 84);
static_assert(offsetof(VstEvents, reserved) == 4);
static_assert(offsetof(VstEvents, events) == 8);
#elif INTPTR_MAX == INT64_MAX
// The 64-bit record is 48 bytes longer: six pointers and two reserved fields grow by 4 bytes each,
// which is 32 bytes, plus 4 bytes of padding after flags and 12 more at the end.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, future) == 128);
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
#else
#error "unsupported pointer width"
#endif
// These records hold only int32 and char fields, so one set of offsets serves both pointer widths.
static_assert(offsetof(AEffect, magic) == 0);
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(offsetof(VstMidiEvent, reserved1) == 30);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);
// `flags` follows the 64-byte label directly.
static_assert(offsetof(VstPinProperties, label) == 0);
static_assert(offsetof(VstPinProperties, flags) == 64);

}  // namespace kestrune
