/*
 * Turns input bytes into the calls a host makes on a VST2-style AEffect record and checks what the
 * effect writes back. runNext reads one byte to pick an action, reads that action's fields from
 * input and calls the record's dispatcher, parameter or process entry. Dispatcher calls that pass
 * a pointer get host-sized buffers; where the effect's writes are limited, the buffer is
 * pre-filled with a marker byte, and fail aborts when a text or pin reply goes past its limit.
 * secondInputConnected, set by connectInput, carries over between actions and decides how many
 * input entries processBlock passes. After dispatch meets effClose, record is null, so close does
 * nothing more.
 */
#include "fuzz/host_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/command_outcome.h"
#include "fuzz/fuzz_events.h"
#include "fuzz/fuzz_signal.h"
#include "fuzz/loop_invariants.h"

namespace kestrune {

namespace {

// The first byte of each action, modulo Count, picks one of these; for example byte 20 gives 20 %
// 9 = 2, GetParameter. Count only bounds the modulo.
enum class Action : uint8_t {
    Dispatch,
    SetParameter,
    GetParameter,
    ProcessReplacing,
    Process,
    Program,
    ConnectInput,
    Events,
    Command,
    Count,
};

// Any other tag byte is itself the opcode, so opcodes 0 to 254 take one byte; after this tag a
// whole int32 follows, negative opcodes included.
constexpr uint8_t kWideOpcodeTag = 0xFF;
constexpr int32_t kLongestBlock = 4096;
// What hosts commonly give for a text; the effect's texts are much shorter.
constexpr size_t kHostTextSize = 256;
// Host records behind a pointer (pins, speaker arrangements and the like) are never larger.
constexpr size_t kHostRecordSize = 256;
constexpr size_t kPinRecordSize = 128;
constexpr size_t kPinLabelSize = 64;
// Marker for the bytes an effect may not write; a byte that differs after the call shows a write.
constexpr unsigned char kUntouched = 0xA5;

// The longest text each query may write, terminator not counted.
struct TextReply {
    int32_t opcode;
    size_t longest;
};
// Text limits per opcode; for example effGetParamName may write at most 8 characters, so a
// 9-character name aborts in dispatchTextOut.
constexpr TextReply kTextReplies[] = {
    {effGetProgramName, 23}, {effGetParamLabel, 8},          {effGetParamDisplay, 8},
    {effGetParamName, 8},    {effGetProgramNameIndexed, 23}, {effGetEffectName, 31},
    {effGetErrorText, 255},  {effGetVendorString, 63},       {effGetProductString, 63},
};

// Linear search; null for every opcode that writes no text.
const TextReply* textReplyOf(int32_t opcode) {
    for (const TextReply& reply : kTextReplies) {
        if (reply.opcode == opcode) {
            return &reply;
        }
    }
    return nullptr;
}

// Opcodes whose pointer argument is a text the effect reads; dispatchTextIn gives them a
// terminated string made from input.
bool readsText(int32_t opcode) {
    return opcode == effSetProgramName || opcode == effString2Parameter || opcode == effCanDo;
}

// Prints the opcode and aborts, so the run stops on the first bad reply.
[[noreturn]] void fail(int32_t opcode, const char* what) {
    std::fprintf(stderr, "dispatcher opcode %d: %s\n", opcode, what);
    std::abort();
}

// The trailing () value-initializes, so all kHostRecordSize bytes start at zero.
std::unique_ptr<unsigned char[]> zeroedRecord() {
    return std::unique_ptr<unsigned char[]>(new unsigned char[kHostRecordSize]());
}

// One channel's samples, allocated to the exact frame count so that any access past it shows.
std::unique_ptr<float[]> channelBuffer(int32_t frames) {
    return std::unique_ptr<float[]>(new float[static_cast<size_t>(frames)]());
}

}  // namespace

const char* HostActions::runNext() {
    switch (static_cast<Action>(input.byte() % static_cast<uint8_t>(Action::Count))) {
    case Action::Dispatch: return dispatch();
    case Action::SetParameter: {
        const int32_t index = input.index();
        // The index goes into a local first because the order in which function arguments are
        // evaluated is unspecified; this fixes which input bytes are the index and which the
        // value.
        record->setParameter(record, index, input.float32());
        return "setParameter";
    }
    case Action::GetParameter:
        static_cast<void>(record->getParameter(record, input.index()));
        return "getParameter";
    case Action::ProcessReplacing: return processBlock(true);
    case Action::Process: return processBlock(false);
    case Action::Program:
        record->dispatcher(record, effSetProgram, 0, input.index(), nullptr, 0.0f);
        return "effSetProgram";
    case Action::ConnectInput: connectInput(); return "effConnectInput";
    case Action::Events: {
        // FuzzEvents reads its events from input here; the list lives until the end of this block,
        // past the dispatcher call.
        FuzzEvents events(input);
        record->dispatcher(record, effProcessEvents, 0, 0, events.list(), 0.0f);
        return "effProcessEvents";
    }
    case Action::Command: runCommand(); return "a loop command";
    case Action::Count: break;
    }
    // Reached only through Action::Count, which the modulo never gives.
    return "nothing";
}

void HostActions::close() {
    // Setting record to null makes a second close do nothing.
    if (record != nullptr) {
        record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
        record = nullptr;
    }
}

const char* HostActions::dispatch() {
    const uint8_t tag = input.byte();
    // For example tag 0x05 gives opcode 5; tag 0xFF followed by the int32 -3 gives opcode -3.
    const int32_t opcode = tag == kWideOpcodeTag ? input.int32() : tag;
    const int32_t index = input.index();
    const intptr_t value = input.index();
    const float opt = input.float32();
    // Returning null ends the run, so nothing calls the record after it is closed.
    if (opcode == effClose) {
        close();
        return nullptr;
    }
    dispatchWithPayload(opcode, index, value, opt);
    return "dispatcher";
}

intptr_t HostActions::dispatchWithPayload(int32_t opcode, int32_t index, intptr_t value,
                                          float opt) {
    // Text-writing queries are checked first, then text-reading ones, then opcodes with their own
    // payload; any other opcode gets null or a zeroed host record.
    if (const TextReply* reply = textReplyOf(opcode)) {
        return dispatchTextOut(opcode, index, value, opt, reply->longest);
    }
    if (readsText(opcode)) {
        return dispatchTextIn(opcode, index, value, opt);
    }
    switch (opcode) {
    case effProcessEvents: {
        FuzzEvents events(input);
        return record->dispatcher(record, opcode, index, value, events.list(), opt);
    }
    case effGetInputProperties:
    case effGetOutputProperties: return dispatchPin(opcode, index, value, opt);
    case effEditGetRect:
    case effGetChunk: {
        // Gives the effect somewhere to store a pointer; the stored pointer is not read here.
        void* answer = nullptr;
        return record->dispatcher(record, opcode, index, value, &answer, opt);
    }
    // The chunk's own size goes in place of the fuzzed value.
    case effSetChunk: return dispatchChunk(opcode, index, opt);
    case effSetSpeakerArrangement: {
        // Both records are zeroed and host-sized; the input arrangement's address goes through
        // value as an intptr_t.
        auto inputArrangement = zeroedRecord();
        auto outputArrangement = zeroedRecord();
        return record->dispatcher(record, opcode, index,
                                  reinterpret_cast<intptr_t>(inputArrangement.get()),
                                  outputArrangement.get(), opt);
    }
    default: {
        // An odd byte passes a zeroed 256-byte record, an even one passes null.
        auto scratch = input.byte() % 2 != 0 ? zeroedRecord() : nullptr;
        return record->dispatcher(record, opcode, index, value, scratch.get(), opt);
    }
    }
}

// A query that writes a text: it must end within its length limit, whatever the arguments.
intptr_t HostActions::dispatchTextOut(int32_t opcode, int32_t index, intptr_t value, float opt,
                                      size_t longest) {
    std::unique_ptr<char[]> text(new char[kHostTextSize]);
    std::memset(text.get(), kUntouched, kHostTextSize);
    // A zero first byte gives an empty string when the effect writes nothing; a zero last byte
    // keeps strnlen inside the buffer.
    text[0] = '\0';
    text[kHostTextSize - 1] = '\0';
    const intptr_t answer = record->dispatcher(record, opcode, index, value, text.get(), opt);
    // For example effGetParamDisplay writing "123456789" gives length 9 > 8 and aborts.
    if (strnlen(text.get(), kHostTextSize) > longest) {
        fail(opcode, "the text is longer than its limit");
    }
    return answer;
}

intptr_t HostActions::dispatchTextIn(int32_t opcode, int32_t index, intptr_t value, float opt) {
    std::unique_ptr<char[]> text(new char[kHostTextSize]());
    // Takes 0 to 255 bytes; the unfilled tail stays zero from the value-initialized allocation,
    // and the last byte is forced to zero, so the text always ends inside the buffer.
    input.fill(text.get(), input.byte() % kHostTextSize);
    text[kHostTextSize - 1] = '\0';
    return record->dispatcher(record, opcode, index, value, text.get(), opt);
}

// A pin query gets a host's whole pin record; only the label and the flags may change.
intptr_t HostActions::dispatchPin(int32_t opcode, int32_t index, intptr_t value, float opt) {
    std::unique_ptr<unsigned char[]> pin(new unsigned char[kPinRecordSize]());
    // Offset just past the int32 flags field: the label and the fields up to flags start at zero,
    // and every byte after them gets the marker.
    const size_t rest = offsetof(VstPinProperties, flags) + sizeof(int32_t);
    std::memset(pin.get() + rest, kUntouched, kPinRecordSize - rest);
    const intptr_t answer = record->dispatcher(record, opcode, index, value, pin.get(), opt);
    // A label with no zero in its first kPinLabelSize bytes is unterminated.
    if (strnlen(reinterpret_cast<const char*>(pin.get()), kPinLabelSize) == kPinLabelSize) {
        fail(opcode, "the pin label is not terminated");
    }
    for (size_t i = rest; i < kPinRecordSize; ++i) {
        if (pin[i] != kUntouched) {
            fail(opcode, "the pin query wrote past label and flags");
        }
    }
    return answer;
}

intptr_t HostActions::dispatchChunk(int32_t opcode, int32_t index, float opt) {
    const uint8_t size = input.byte();
    std::unique_ptr<char[]> chunk(new char[size]);
    input.fill(chunk.get(), size);
    return record->dispatcher(record, opcode, index, size, chunk.get(), opt);
}

const char* HostActions::processBlock(bool replacing) {
    // Frames range from 0 to 4096; for example uint16 5000 gives 5000 % 4097 = 903.
    const int32_t frames = input.uint16() % (kLongestBlock + 1);
    const uint8_t layout = input.byte();
    // A connected second input always gets its entry; otherwise layout bit 0 decides.
    const bool passSecondInput = secondInputConnected || (layout & 1) != 0;
    const bool secondInputNull = (layout & 2) != 0;
    const bool inPlace = (layout & 4) != 0;

    // Both input signals are read whatever the layout, so the bytes an action consumes depend only
    // on frames.
    auto in0 = channelBuffer(frames);
    auto in1 = channelBuffer(frames);
    auto out0 = channelBuffer(frames);
    auto out1 = channelBuffer(frames);
    fillSignal(input, in0.get(), frames);
    fillSignal(input, in1.get(), frames);

    // The host passes as many input entries as it has connected, and always both outputs.
    std::unique_ptr<float*[]> inputs(new float*[passSecondInput ? 2 : 1]);
    inputs[0] = in0.get();
    if (passSecondInput) {
        inputs[1] = secondInputNull ? nullptr : in1.get();
    }
    float* outputs[2] = {out0.get(), out1.get()};
    // In place, output 0 shares input 0's buffer, and output 1 shares input 1's only when a
    // non-null second entry is passed.
    if (inPlace) {
        outputs[0] = in0.get();
        if (passSecondInput && !secondInputNull) {
            outputs[1] = in1.get();
        }
    }
    if (replacing) {
        record->processReplacing(record, inputs.get(), outputs, frames);
        return "processReplacing";
    }
    record->process(record, inputs.get(), outputs, frames);
    return "process";
}

void HostActions::runCommand() {
    const FuzzMidi command = FuzzEvents::command(input);
    FuzzEvents list = FuzzEvents::single(command);
    const Looper& looper = looperOf(record, "the action before a loop command");
    // Loop shape before the command, compared afterwards with what the command promises.
    const LoopShape before = shapeOf(looper);
    record->dispatcher(record, effProcessEvents, 0, 0, list.list(), 0.0f);
    checkCommandOutcome(command, before, shapeOf(looper));
}

void HostActions::connectInput() {
    const int32_t index = input.index();
    const bool connected = input.byte() != 0;
    record->dispatcher(record, effConnectInput, index, connected ? 1 : 0, nullptr, 0.0f);
    // Only index 1 is tracked, since only the second input entry depends on it.
    if (index == 1) {
        secondInputConnected = connected;
    }
}

}  // namespace kestrune
