// The one rule by which a file's channels (render) and the JACK ports (live) feed the plug-in.
#include "host/render/input_feed.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune {

namespace {

struct FeedCase {
    int32_t declaredInputs;
    size_t sourceChannels;
    std::vector<std::optional<size_t>> feeding;  // for each input given to the plug-in
};

TEST(InputFeed, EachInputGetsItsChannelMonoFeedsAllTheRestAreSilent) {
    const std::vector<FeedCase> cases{
        {2, 1, {0, 0}},
        {2, 2, {0, 1}},
        {1, 2, {0, 1}},
        {3, 2, {0, 1, std::nullopt}},
        {0, 1, {0}},
        {-1, 0, {std::nullopt}},
        {2, 0, {std::nullopt, std::nullopt}},
    };
    for (const FeedCase& feed : cases) {
        const size_t inputs = pluginInputsFed(feed.declaredInputs, feed.sourceChannels);
        ASSERT_EQ(inputs, feed.feeding.size())
            << feed.declaredInputs << " declared, " << feed.sourceChannels << " channels";
        for (size_t input = 0; input < inputs; ++input) {
            EXPECT_EQ(sourceChannelFeeding(input, feed.sourceChannels), feed.feeding[input])
                << feed.declaredInputs << " declared, " << feed.sourceChannels
                << " channels, input " << input;
        }
    }
}

}  // namespace

}  // namespace kestrune
