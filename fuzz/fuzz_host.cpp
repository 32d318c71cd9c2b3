/*
 * Host callback for the fuzz target: it answers audioMasterVersion with 2400 and every other
 * opcode with 0, and it aborts when a call names a record other than the one last attached.
 */
#include "fuzz/fuzz_host.h"

#include <cstdio>
#include <cstdlib>

namespace kestrune {

namespace {

constexpr intptr_t kHostVersion = 2400;
// This is null outside attach and detach, which turns the record check off.
AEffect* liveRecord = nullptr;

}  // namespace

intptr_t VST_CALL FuzzHost::callback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*,
                                     float) {
    if (liveRecord != nullptr && effect != liveRecord) {
        std::fprintf(stderr, "host call %d came with a record that is not the effect's\n", opcode);
        std::abort();
    }
    return opcode == audioMasterVersion ? kHostVersion : 0;
}

void FuzzHost::attach(AEffect* record) { liveRecord = record; }

void FuzzHost::detach() { liveRecord = nullptr; }

}  // namespace kestrune
