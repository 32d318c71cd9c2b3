// The bundle's description of the three gain controls, as a host reads it through lilv, says
// what the engine's parameter table says: index, name, default and range, in both editions.
#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <string>

#include "loop/loop_parameters.h"
#include "lv2/ports.h"
#include "tests/lv2/editions.h"
#include "tests/lv2/lilv_host.h"

namespace kestrune::lv2_test {
namespace {

class LilvControlPortsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LilvControlPortsTest, EachGainControlIsDescribedAsTheParameterTableDeclaresIt) {
    LilvHost host(KESTRUNE_LV2_BUNDLE);
    const LilvPlugin* const plugin = host.plugin(GetParam());
    // Indexed by each parameter's table index, so the table's indices must run 0, 1, 2 in the
    // order feedback, loop mix, dry mix; the same port indices serve both editions.
    const uint32_t firstControl[] = {lv2::ports::kFeedback, lv2::ports::kLoopMix,
                                     lv2::ports::kDryMix};
    for (const LoopParameterInfo& parameter : kLoopParameters) {
        SCOPED_TRACE(parameter.name);
        const LilvPort* const port =
            lilv_plugin_get_port_by_index(plugin, firstControl[parameter.index]);
        // Stops this parameter's checks here, since every call below needs a real port.
        ASSERT_NE(port, nullptr);

        LilvNode* const name = lilv_port_get_name(plugin, port);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(lilv_node_as_string(name)), parameter.name);
        // The name node belongs to the caller, so it is freed once compared.
        lilv_node_free(name);

        LilvNode* defaultValue = nullptr;
        LilvNode* minimum = nullptr;
        LilvNode* maximum = nullptr;
        // Each pointer gets a new node the caller frees, or stays null when the description
        // declares no such value; the asserts require all three.
        lilv_port_get_range(plugin, port, &defaultValue, &minimum, &maximum);
        ASSERT_NE(defaultValue, nullptr);
        ASSERT_NE(minimum, nullptr);
        ASSERT_NE(maximum, nullptr);
        // Exact equality: the description's literal must read back as the very float the table
        // gives.
        EXPECT_EQ(lilv_node_as_float(defaultValue), parameter.defaultValue());
        EXPECT_EQ(lilv_node_as_float(minimum), parameter.minimum);
        EXPECT_EQ(lilv_node_as_float(maximum), parameter.maximum);
        lilv_node_free(defaultValue);
        lilv_node_free(minimum);
        lilv_node_free(maximum);
    }
}

// Every check above runs once for each edition's URI.
INSTANTIATE_TEST_SUITE_P(Editions, LilvControlPortsTest, ::testing::Values(kMonoUri, kStereoUri));

}  // namespace
}  // namespace kestrune::lv2_test
