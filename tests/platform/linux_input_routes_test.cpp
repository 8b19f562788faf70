// Collection splitting and report routing of the hidraw adapter: each input report must reach
// the top-level collection whose Input items carry its report id.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/linux/input_routes.h"
#include "platform/sim/sim_hid_controller.h"

namespace qv::linux_hid {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two collections sharing nothing: a keyboard-like one with id 2 (1-bit fields only) and a
// vendor one with ids 3 and 4.
const Bytes kTwoVendorCollections = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,  // keyboard collection
    0x85, 0x02, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0, 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1,
    0x01,  // vendor collection
    0x85, 0x03, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x85, 0x04, 0x95, 0x02, 0x81, 0x02, 0xC0,
};

TEST(LinuxInputRoutes, receiver_descriptor_splits_into_mouse_and_command_interface) {
  const InputRoutes routes = ReadInputRoutes(SimReceiverDescriptor());
  EXPECT_TRUE(routes.numbered);
  ASSERT_EQ(routes.inputIds.size(), 2u);
  EXPECT_EQ(routes.inputIds[0], Bytes{1});
  EXPECT_EQ(routes.inputIds[1], Bytes{5});
}

TEST(LinuxInputRoutes, route_sends_each_report_to_the_collection_of_its_id) {
  const InputRoutes routes = ReadInputRoutes(kTwoVendorCollections);
  struct Case {
    Bytes raw;
    std::optional<std::size_t> collection;
    std::uint8_t reportId;
    Bytes data;
  };
  const Case cases[] = {
      {{0x02, 0xAA}, 0, 2, {0xAA}},
      {{0x03, 1, 2, 3, 4}, 1, 3, {1, 2, 3, 4}},
      {{0x04, 9, 8}, 1, 4, {9, 8}},
      {{0x05, 1, 2}, std::nullopt, 0, {}},  // declared by no collection
      {{0x04}, 1, 4, {}},                   // id alone: an empty report of that id
      {{}, std::nullopt, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.raw));
    const auto routed = RouteInputReport(routes, c.raw);
    ASSERT_EQ(routed.has_value(), c.collection.has_value());
    if (!routed) continue;
    EXPECT_EQ(routed->collection, *c.collection);
    EXPECT_EQ(routed->reportId, c.reportId);
    EXPECT_EQ(Bytes(routed->data.begin(), routed->data.end()), c.data);
  }
}

TEST(LinuxInputRoutes, route_unnumbered_report_goes_whole_to_the_collection_with_input) {
  // An output-only collection first, then one with unnumbered input: the first byte is data.
  const Bytes descriptor = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x02, 0x91, 0x02, 0xC0,
      0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02, 0xC0,
  };
  const InputRoutes routes = ReadInputRoutes(descriptor);
  EXPECT_FALSE(routes.numbered);
  const Bytes raw = {0x05, 0x76, 0x01};
  const auto routed = RouteInputReport(routes, raw);
  ASSERT_TRUE(routed);
  EXPECT_EQ(routed->collection, 1u);
  EXPECT_EQ(routed->reportId, 0);
  EXPECT_EQ(Bytes(routed->data.begin(), routed->data.end()), raw);
}

TEST(LinuxInputRoutes, read_pop_restores_the_report_id_of_the_push) {
  const Bytes descriptor = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,        //
      0x85, 0x07, 0xA4,                                // id 7, push
      0x85, 0x08, 0x75, 0x08, 0x95, 0x01, 0x91, 0x02,  // id 8 used by an output only
      0xB4,                                            // pop: id 7 again
      0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0,
  };
  const InputRoutes routes = ReadInputRoutes(descriptor);
  ASSERT_EQ(routes.inputIds.size(), 1u);
  EXPECT_EQ(routes.inputIds[0], Bytes{7});
}

TEST(LinuxInputRoutes, read_truncated_descriptor_keeps_the_collections_before_the_cut) {
  Bytes descriptor = SimReceiverDescriptor();
  descriptor.resize(descriptor.size() - 20);  // cuts into the command interface
  descriptor.push_back(0x26);                 // a two-byte item with no bytes left
  const InputRoutes routes = ReadInputRoutes(descriptor);
  ASSERT_GE(routes.inputIds.size(), 1u);
  EXPECT_EQ(routes.inputIds[0], Bytes{1});
  const Bytes mouse = {0x01, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(RouteInputReport(routes, mouse));
}

}  // namespace
}  // namespace qv::linux_hid
