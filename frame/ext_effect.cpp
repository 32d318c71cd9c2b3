/*
 * Routes the extended opcodes and supplies their defaults. dispatcher unpacks the raw index,
 * value, ptr and opt into each virtual operation's typed parameters, turns the result back into an
 * intptr_t, and passes every opcode it does not list to EffectBase::dispatcher. The host-prefixed
 * methods go the other way, packing their arguments into one callHost call with fallback 0, so
 * without a host those that return the host's answer give zero, false or null. The effect-side
 * operations are neutral defaults for a subclass to override, mostly false, 0 or null.
 * hostGetSampleRate and hostGetBlockSize return the shared sampleRate and blockSize fields, which
 * setBlockSizeAndSampleRate writes.
 */
#include "frame/ext_effect.h"

namespace kestrune {

ExtEffect::ExtEffect(audioMasterCallback hostCallback_, int32_t numPrograms_, int32_t numParams)
    : EffectBase(hostCallback_, numPrograms_, numParams) {}

ExtEffect::~ExtEffect() = default;

intptr_t ExtEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt) {
    // Both views of ptr are made up front, but each case uses only the one its opcode passes.
    auto text = static_cast<char*>(ptr);
    auto pin = static_cast<VstPinProperties*>(ptr);
    switch (opcode) {
    case effProcessEvents: return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated: return canBeAutomated(index);
    case effString2Parameter: return string2Parameter(index, text);
    case effGetNumProgramCategories: return getNumProgramCategories();
    case effGetProgramNameIndexed:
        return getProgramNameIndexed(static_cast<int32_t>(value), index, text);
    case effCopyProgram: return copyProgram(index);
    // The bool answer becomes 1 or 0 for the host.
    case effConnectInput: return connectInput(index, value != 0) ? 1 : 0;
    // connectOutput has no answer, so this opcode always reports 1.
    case effConnectOutput: connectOutput(index, value != 0); return 1;
    case effGetInputProperties: return getInputProperties(index, pin);
    case effGetOutputProperties: return getOutputProperties(index, pin);
    case effGetPlugCategory: return getPlugCategory();
    case effGetCurrentPosition: return getCurrentPosition();
    // The buffer pointer travels back as an integer; the default gives null, which is 0.
    case effGetDestinationBuffer: return reinterpret_cast<intptr_t>(getDestinationBuffer());
    // index carries the start flag, so any non-zero index means true.
    case effOfflineNotify: return offlineNotify(ptr, static_cast<int32_t>(value), index != 0);
    case effOfflinePrepare: return offlinePrepare(ptr, static_cast<int32_t>(value));
    case effOfflineRun: return offlineRun(ptr, static_cast<int32_t>(value));
    case effProcessVarIo: return processVarIo(ptr);
    case effSetSpeakerArrangement:
        // The input arrangement pointer arrives packed in value; the output one comes in ptr.
        return setSpeakerArrangement(reinterpret_cast<void*>(value), ptr);
    case effSetBlockSizeAndSampleRate:
        // value holds the block size and opt the rate; the opcode always answers 1.
        setBlockSizeAndSampleRate(static_cast<int32_t>(value), opt);
        return 1;
    case effSetBypass: return setBypass(value != 0);
    case effGetEffectName: return getEffectName(text);
    case effGetErrorText: return getErrorText(text);
    case effGetVendorString: return getVendorString(text);
    case effGetProductString: return getProductString(text);
    case effGetVendorVersion: return getVendorVersion();
    case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    case effCanDo: return canDo(text);
    case effGetTailSize: return getTailSize();
    case effIdle: return idle();
    case effGetIcon: return reinterpret_cast<intptr_t>(getIcon());
    case effSetViewPosition: return setViewPosition(index, static_cast<int32_t>(value));
    case effGetParameterProperties: return getParameterProperties(index, ptr);
    // The answer is inverted: 0 when keys are required, 1 when they are not, so the default false
    // reports 1.
    case effKeysRequired: return keysRequired() ? 0 : 1;
    case effGetVstVersion: return getVstVersion();
    // Opcodes not listed here, the core ones included, fall through to the base dispatcher.
    default: return EffectBase::dispatcher(opcode, index, value, ptr, opt);
    }
}

void ExtEffect::hostWantMidi(int32_t filter) {
    // The filter travels in value; the host's answer is dropped.
    callHost(audioMasterWantMidi, 0, filter, nullptr, 0.0f, 0);
}

void* ExtEffect::hostGetTime(int32_t filter) {
    // The host's answer is taken as a pointer; without a host it is null.
    return reinterpret_cast<void*>(callHost(audioMasterGetTime, 0, filter, nullptr, 0.0f, 0));
}

int32_t ExtEffect::hostTempoAt(int32_t position) {
    return static_cast<int32_t>(callHost(audioMasterTempoAt, 0, position, nullptr, 0.0f, 0));
}

int32_t ExtEffect::processEvents(VstEvents*) { return 0; }

int32_t ExtEffect::hostGetNumAutomatableParameters() {
    return static_cast<int32_t>(
        callHost(audioMasterGetNumAutomatableParameters, 0, 0, nullptr, 0.0f, 0));
}

int32_t ExtEffect::hostGetParameterQuantization() {
    return static_cast<int32_t>(
        callHost(audioMasterGetParameterQuantization, 0, 0, nullptr, 0.0f, 0));
}

bool ExtEffect::canBeAutomated(int32_t) { return true; }
bool ExtEffect::string2Parameter(int32_t, char*) { return false; }
float ExtEffect::getChannelParameter(int32_t, int32_t) { return 0.0f; }
int32_t ExtEffect::getNumProgramCategories() { return 1; }
bool ExtEffect::getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
bool ExtEffect::copyProgram(int32_t) { return false; }

bool ExtEffect::hostIOChanged() {
    return callHost(audioMasterIOChanged, 0, 0, nullptr, 0.0f, 0) != 0;
}

bool ExtEffect::hostNeedIdle() {
    return callHost(audioMasterNeedIdle, 0, 0, nullptr, 0.0f, 0) != 0;
}

bool ExtEffect::hostSizeWindow(int32_t width, int32_t height) {
    return callHost(audioMasterSizeWindow, width, height, nullptr, 0.0f, 0) != 0;
}

// The host is expected to answer by setting the rate through effSetSampleRate during the call.
float ExtEffect::hostGetSampleRate() {
    // The host's return value is ignored; only the field's value after the call counts.
    callHost(audioMasterGetSampleRate, 0, 0, nullptr, 0.0f, 0);
    return sampleRate;
}

int32_t ExtEffect::hostGetBlockSize() {
    // As in hostGetSampleRate, the answer is ignored and blockSize is returned as it stands after
    // the call, 1024 if nothing has set it.
    callHost(audioMasterGetBlockSize, 0, 0, nullptr, 0.0f, 0);
    return blockSize;
}

int32_t ExtEffect::hostGetInputLatency() {
    return static_cast<int32_t>(callHost(audioMasterGetInputLatency, 0, 0, nullptr, 0.0f, 0));
}

int32_t ExtEffect::hostGetOutputLatency() {
    return static_cast<int32_t>(callHost(audioMasterGetOutputLatency, 0, 0, nullptr, 0.0f, 0));
}

AEffect* ExtEffect::hostGetPreviousPlug(int32_t) {
    // The pin argument is not passed on; the host is asked with index and value both 0.
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetPreviousPlug, 0, 0, nullptr, 0.0f, 0));
}

AEffect* ExtEffect::hostGetNextPlug(int32_t) {
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetNextPlug, 0, 0, nullptr, 0.0f, 0));
}

bool ExtEffect::connectInput(int32_t, bool) { return true; }
void ExtEffect::connectOutput(int32_t, bool) {}
bool ExtEffect::getInputProperties(int32_t, VstPinProperties*) { return false; }
bool ExtEffect::getOutputProperties(int32_t, VstPinProperties*) { return false; }

// Masks the synth bit and shifts it right by 7, so the result is 0 while setIsSynth(false) leaves
// the bit clear, otherwise the flag's value divided by 128.
int32_t ExtEffect::getPlugCategory() { return (record.flags & effFlagsIsSynth) >> 7; }

int32_t ExtEffect::hostWillReplaceOrAccumulate() {
    return static_cast<int32_t>(
        callHost(audioMasterWillReplaceOrAccumulate, 0, 0, nullptr, 0.0f, 0));
}

int32_t ExtEffect::hostGetCurrentProcessLevel() {
    return static_cast<int32_t>(
        callHost(audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f, 0));
}

int32_t ExtEffect::hostGetAutomationState() {
    return static_cast<int32_t>(callHost(audioMasterGetAutomationState, 0, 0, nullptr, 0.0f, 0));
}

void ExtEffect::setExtIsAsync(bool on) { setFlag(effFlagsExtIsAsync, on); }
void ExtEffect::setExtHasBuffer(bool on) { setFlag(effFlagsExtHasBuffer, on); }
int32_t ExtEffect::getCurrentPosition() { return 0; }
float* ExtEffect::getDestinationBuffer() { return nullptr; }

bool ExtEffect::hostOfflineRead(void* task, int32_t option, bool readSource) {
    // readSource becomes index 1 or 0, option goes in value and the task in ptr.
    return callHost(audioMasterOfflineRead, readSource ? 1 : 0, option, task, 0.0f, 0) != 0;
}

bool ExtEffect::hostOfflineWrite(void* task, int32_t option) {
    return callHost(audioMasterOfflineWrite, 0, option, task, 0.0f, 0) != 0;
}

bool ExtEffect::hostOfflineStart(void* files, int32_t numFiles, int32_t numNewFiles) {
    // numNewFiles travels in index and numFiles in value, the reverse of the parameter order.
    return callHost(audioMasterOfflineStart, numNewFiles, numFiles, files, 0.0f, 0) != 0;
}

int32_t ExtEffect::hostOfflineGetCurrentPass() {
    // Any non-zero host answer collapses to 1.
    return callHost(audioMasterOfflineGetCurrentPass, 0, 0, nullptr, 0.0f, 0) != 0 ? 1 : 0;
}

int32_t ExtEffect::hostOfflineGetCurrentMetaPass() {
    return callHost(audioMasterOfflineGetCurrentMetaPass, 0, 0, nullptr, 0.0f, 0) != 0 ? 1 : 0;
}

bool ExtEffect::offlineNotify(void*, int32_t, bool) { return false; }
bool ExtEffect::offlinePrepare(void*, int32_t) { return false; }
bool ExtEffect::offlineRun(void*, int32_t) { return false; }
int32_t ExtEffect::offlineGetNumPasses() { return 0; }
int32_t ExtEffect::offlineGetNumMetaPasses() { return 0; }

void ExtEffect::hostSetOutputSampleRate(float rate) {
    // The rate is the only argument and travels in opt.
    callHost(audioMasterSetOutputSampleRate, 0, 0, nullptr, rate, 0);
}

bool ExtEffect::hostGetSpeakerArrangement(void* input, void* output) {
    // The input pointer is passed as an integer in value and the output pointer in ptr.
    return callHost(audioMasterGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(input), output,
                    0.0f, 0) != 0;
}

bool ExtEffect::hostGetVendorString(char* text) {
    return callHost(audioMasterGetVendorString, 0, 0, text, 0.0f, 0) != 0;
}

bool ExtEffect::hostGetProductString(char* text) {
    return callHost(audioMasterGetProductString, 0, 0, text, 0.0f, 0) != 0;
}

int32_t ExtEffect::hostGetVendorVersion() {
    return static_cast<int32_t>(callHost(audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f, 0));
}

int32_t ExtEffect::hostVendorSpecific(int32_t arg1, int32_t arg2, void* arg3, float arg4) {
    // The arguments map in order onto index, value, ptr and opt.
    return static_cast<int32_t>(callHost(audioMasterVendorSpecific, arg1, arg2, arg3, arg4, 0));
}

// Any non-zero answer, -1 included, counts as "yes".
int32_t ExtEffect::hostCanDo(char* text) {
    return callHost(audioMasterCanDo, 0, 0, text, 0.0f, 0) != 0 ? 1 : 0;
}

void ExtEffect::setIsSynth(bool on) { setFlag(effFlagsIsSynth, on); }
void ExtEffect::setNoSoundInStop(bool on) { setFlag(effFlagsNoSoundInStop, on); }

int32_t ExtEffect::hostGetLanguage() {
    return static_cast<int32_t>(callHost(audioMasterGetLanguage, 0, 0, nullptr, 0.0f, 0));
}

void* ExtEffect::hostOpenWindow(void* window) {
    return reinterpret_cast<void*>(callHost(audioMasterOpenWindow, 0, 0, window, 0.0f, 0));
}

bool ExtEffect::hostCloseWindow(void* window) {
    return callHost(audioMasterCloseWindow, 0, 0, window, 0.0f, 0) != 0;
}

void* ExtEffect::hostGetDirectory() {
    return reinterpret_cast<void*>(callHost(audioMasterGetDirectory, 0, 0, nullptr, 0.0f, 0));
}

bool ExtEffect::hostUpdateDisplay() {
    return callHost(audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f, 0) != 0;
}

bool ExtEffect::processVarIo(void*) { return false; }
bool ExtEffect::setSpeakerArrangement(void*, void*) { return false; }

// Both values are stored without checks; hostGetSampleRate and hostGetBlockSize then return them.
void ExtEffect::setBlockSizeAndSampleRate(int32_t size, float rate) {
    blockSize = size;
    sampleRate = rate;
}

bool ExtEffect::setBypass(bool) { return false; }
bool ExtEffect::getEffectName(char*) { return false; }
bool ExtEffect::getErrorText(char*) { return false; }
bool ExtEffect::getVendorString(char*) { return false; }
bool ExtEffect::getProductString(char*) { return false; }
int32_t ExtEffect::getVendorVersion() { return 0; }
int32_t ExtEffect::vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
int32_t ExtEffect::canDo(char*) { return 0; }
void* ExtEffect::getIcon() { return nullptr; }
bool ExtEffect::setViewPosition(int32_t, int32_t) { return false; }
int32_t ExtEffect::getTailSize() { return 0; }
int32_t ExtEffect::idle() { return 0; }
bool ExtEffect::getParameterProperties(int32_t, void*) { return false; }
bool ExtEffect::keysRequired() { return false; }
// Reports 2 unless a subclass overrides it.
int32_t ExtEffect::getVstVersion() { return 2; }

}  // namespace kestrune
