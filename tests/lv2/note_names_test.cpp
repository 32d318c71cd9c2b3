// The note names through the MIDNAM extension, as Ardour asks for them: a document that names
// every command note and controller by its title, under a model name of the instance's own, and
// otherwise the very document of the installed .midnam file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "loop/command_table.h"
#include "lv2/host_extensions.h"
#include "tests/lv2/plugin_instance.h"

namespace kestrune::lv2_test {
namespace {

std::string taken(const lv2::MidnamInterface& names, char* text) {
    std::string copy = text != nullptr ? text : "";
    names.release(text);
    return copy;
}

TEST(NoteNames, EveryCommandByItsTitleUnderAModelOfTheInstancesOwn) {
    UridMap urids;
    PluginInstance first(kMonoUri, {urids.mapFeatureEntry()});
    PluginInstance second(kStereoUri, {urids.mapFeatureEntry()});
    const auto& names =
        *static_cast<const lv2::MidnamInterface*>(first.extensionData(lv2::kMidnamInterface));
    const std::string document = taken(names, names.midnam(first.instance()));
    const std::string model = taken(names, names.model(first.instance()));
    EXPECT_NE(model, taken(names, names.model(second.instance())));
    EXPECT_NE(document.find("<Model>" + model + "</Model>"), std::string::npos) << document;
    for (const LoopCommand& command : kLoopCommands) {
        const std::string line = "<Note Number=\"" + std::to_string(command.note) + "\" Name=\"" +
                                 std::string(command.title) + "\"/>";
        EXPECT_NE(document.find(line), std::string::npos) << line;
    }
    for (const LoopController& controller : kLoopControllers) {
        const std::string line = "<Control Type=\"7bit\" Number=\"" +
                                 std::to_string(controller.controller) + "\" Name=\"" +
                                 std::string(controller.title) + "\"/>";
        EXPECT_NE(document.find(line), std::string::npos) << line;
    }

    std::ifstream file(KESTRUNE_NOTE_NAMES);
    ASSERT_TRUE(file) << KESTRUNE_NOTE_NAMES;
    std::stringstream installed;
    installed << file.rdbuf();
    std::string asInstalled = document;
    asInstalled.replace(asInstalled.find(model), model.size(), "Kestrune Loop");
    EXPECT_EQ(asInstalled, installed.str());
}

}  // namespace
}  // namespace kestrune::lv2_test
