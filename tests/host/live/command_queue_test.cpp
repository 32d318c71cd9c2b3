// The queue between a producer of commands (keys, OSC) and the audio thread.
#include "host/live/command_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kestrune {

namespace {

LiveCommand numbered(int32_t n) { return {LiveCommand::Kind::parameterSet, 0, n, 0.5f}; }

TEST(CommandQueue, RefusesWhenFullAndTakesAgainOnceEmptied) {
    CommandQueue queue;
    for (size_t i = 0; i < CommandQueue::kCapacity; ++i) {
        ASSERT_TRUE(queue.push(numbered(static_cast<int32_t>(i))));
    }
    EXPECT_FALSE(queue.push(numbered(-1)));
    for (size_t i = 0; i < CommandQueue::kCapacity; ++i) {
        const auto command = queue.pop();
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->index, static_cast<int32_t>(i));
    }
    EXPECT_FALSE(queue.pop().has_value());
    EXPECT_TRUE(queue.push(numbered(7)));
    EXPECT_EQ(queue.pop()->index, 7);
}

// One producer and one consumer on threads of their own, many times round the ring: every
// command arrives once, in order, whole.
TEST(CommandQueue, CarriesEveryCommandInOrderBetweenTwoThreads) {
    constexpr int32_t kCommands = 200000;
    CommandQueue queue;
    std::thread producer([&] {
        for (int32_t n = 0; n < kCommands;) {
            if (queue.push(numbered(n))) {
                ++n;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::vector<int32_t> received;
    received.reserve(kCommands);
    while (received.size() < static_cast<size_t>(kCommands)) {
        if (const auto command = queue.pop()) {
            ASSERT_EQ(command->value, 0.5f);
            received.push_back(command->index);
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    for (int32_t n = 0; n < kCommands; ++n) {
        ASSERT_EQ(received[static_cast<size_t>(n)], n);
    }
}

}  // namespace

}  // namespace kestrune
