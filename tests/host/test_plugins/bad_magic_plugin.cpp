// A test library whose entry point hands back a record that is not a VST 2 record.
#include "frame/vst2.h"

namespace kestrune {

namespace {

AEffect notARecord{};

}  // namespace

AEffect* openBadMagic() {
    notARecord.magic = fourCharCode('N', 'o', 'p', 'e');
    return &notARecord;
}

}  // namespace kestrune

extern "C" __attribute__((visibility("default"))) kestrune::AEffect* VST_CALL
VSTPluginMain(kestrune::audioMasterCallback) {
    return kestrune::openBadMagic();
}
