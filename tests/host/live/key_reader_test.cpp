// Keys to commands: the loop commands' keys from the table of commands, the parameter keys, '?',
// and the bytes a terminal sends that are no key of ours.
#include "host/live/key_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/live/key_map.h"
#include "loop/command_table.h"

namespace kestrune {

namespace {

// Pops until the queue reports empty, so the commands come back in the order they were pushed.
std::vector<LiveCommand> drained(CommandQueue& queue) {
    std::vector<LiveCommand> commands;
    while (const auto command = queue.pop()) {
        commands.push_back(*command);
    }
    return commands;
}

TEST(KeyMap, EveryLoopCommandHasItsKeyFromTheTable) {
    for (const LoopCommand& command : kLoopCommands) {
        // The second argument is the plug-in's parameter count; with 3, the digit pairs 1 to 6
        // each have a parameter.
        const auto sent = commandOfKey(command.key, 3);
        ASSERT_TRUE(sent.has_value()) << command.name;
        EXPECT_EQ(sent->kind, LiveCommand::Kind::note);
        EXPECT_EQ(sent->number, command.note) << command.name;
    }
}

TEST(KeyMap, DigitPairsStepTheParametersThePlugInHas) {
    struct Case {
        char key;
        int32_t index;
        float step;
    };
    for (const Case& c : {Case{'1', 0, -kParameterStep}, Case{'2', 0, kParameterStep},
                          Case{'3', 1, -kParameterStep}, Case{'4', 1, kParameterStep},
                          Case{'5', 2, -kParameterStep}, Case{'6', 2, kParameterStep}}) {
        const auto sent = commandOfKey(c.key, 3);
        ASSERT_TRUE(sent.has_value()) << c.key;
        EXPECT_EQ(sent->kind, LiveCommand::Kind::parameterStep) << c.key;
        EXPECT_EQ(sent->index, c.index) << c.key;
        EXPECT_EQ(sent->value, c.step) << c.key;
    }
    // With one parameter, keys 1 and 2 exist but 3 does not, since it would step a second
    // parameter.
    EXPECT_TRUE(commandOfKey('2', 1).has_value());
    EXPECT_FALSE(commandOfKey('3', 1).has_value()) << "a plug-in with one parameter";
    // Digits 0 and 7 to 9 have no parameter even with three, and these letters, the space and the
    // control bytes send nothing; each byte is printed as a number because some cannot be printed.
    for (const char other : std::string("xyz0789 R\n\t")) {
        EXPECT_FALSE(commandOfKey(other, 3).has_value()) << static_cast<int>(other);
    }
}

TEST(KeyMap, HelpListsEveryKey) {
    const std::string help = keyHelp({"Feedback", "Loop Mix", "Dry Mix"});
    for (const LoopCommand& command : kLoopCommands) {
        // Each loop command's help line is two spaces, its key, four spaces and its title.
        EXPECT_NE(help.find(std::string("  ") + command.key + "    " + std::string(command.title)),
                  std::string::npos)
            << help;
    }
    // A parameter is listed by its digit pair, here the second parameter's keys 3 and 4.
    EXPECT_NE(help.find("  3/4  Loop Mix down/up"), std::string::npos) << help;
}

TEST(KeyReader, SendsEachKeysCommandAndSkipsEscapeSequences) {
    CommandQueue queue;
    KeyReader reader(queue, 3);
    reader.handle("r2", 2);
    // Of the seven bytes handled, only r, 2 and b queue commands: the escape sequence is skipped
    // whole, and '?' raises a help request instead of queueing anything.
    reader.handle("\x1b[A", 3);  // an arrow key
    reader.handle("?b", 2);
    const std::vector<LiveCommand> sent = drained(queue);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].number, looper_midi::kRecordNote);
    EXPECT_EQ(sent[1].kind, LiveCommand::Kind::parameterStep);
    EXPECT_EQ(sent[2].number, looper_midi::kReverseNote);
    // Taking the help request clears it, so a second take finds none.
    EXPECT_TRUE(reader.takeHelpRequest());
    EXPECT_FALSE(reader.takeHelpRequest());
}

TEST(KeyReader, CountsKeysThatFindTheQueueFull) {
    CommandQueue queue;
    KeyReader reader(queue, 3);
    // The queue is never drained, so after kCapacity keys each further key finds it full and is
    // counted as dropped: 5 here.
    const std::string keys(CommandQueue::kCapacity + 5, 'c');
    reader.handle(keys.data(), keys.size());
    EXPECT_EQ(reader.keysDropped(), 5u);
    EXPECT_EQ(drained(queue).size(), CommandQueue::kCapacity);
}

}  // namespace

}  // namespace kestrune
