#include "hid/report_descriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Vendor command interface: usage page and usage 0xF1F2, report id 5, 5 bytes in, 6 out.
const Bytes kCommandInterface = {
    0x06, 0xF2, 0xF1, 0x0A, 0xF2, 0xF1, 0xA1, 0x01, 0x85, 0x05,                    //
    0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x05, 0x81, 0x02,  //
    0x09, 0x02, 0x75, 0x08, 0x95, 0x06, 0x91, 0x02, 0xC0,
};

// Mouse, report id 1: five 1-bit buttons, 3 bits padding, 16-bit X/Y, 8-bit wheel.
const Bytes kMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xA1, 0x00,  //
    0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05,  //
    0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x03, 0x81, 0x01,              //
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F,  //
    0x75, 0x10, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F,  //
    0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0,
};

// Keyboard, report id 2: modifier bits, a reserved byte, a six-key array, five LED bits out.
const Bytes kKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x02, 0x05, 0x07, 0x19, 0xE0,  //
    0x29, 0xE7, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,  //
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00,  //
    0x26, 0xFF, 0x00, 0x19, 0x00, 0x2A, 0xFF, 0x00, 0x81, 0x00,              //
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x95, 0x05, 0x75, 0x01, 0x91, 0x02,  //
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0xC0,
};

Bytes Join(std::initializer_list<const Bytes*> parts) {
  Bytes all;
  for (const Bytes* part : parts) all.insert(all.end(), part->begin(), part->end());
  return all;
}

TEST(ReportDescriptor, command_interface_yields_receiver_caps) {
  const ReportDescriptor parsed = ParseReportDescriptor(kCommandInterface);
  ASSERT_EQ(parsed.status, DescriptorStatus::Ok);
  ASSERT_EQ(parsed.collections.size(), 1u);
  const CollectionFacts& c = parsed.collections[0];
  EXPECT_EQ(c.caps.usagePage, 0xF1F2);
  EXPECT_EQ(c.caps.usage, 0xF1F2);
  EXPECT_EQ(c.caps.inputReportByteLength, 6);
  EXPECT_EQ(c.caps.outputReportByteLength, 7);
  EXPECT_EQ(c.featureReportByteLength, 0);
  ASSERT_EQ(c.inputValueCaps.size(), 1u);
  ASSERT_EQ(c.outputValueCaps.size(), 1u);
  EXPECT_EQ(c.inputValueCaps[0].reportId, 5);
  EXPECT_EQ(c.outputValueCaps[0].reportId, 5);
  EXPECT_EQ(c.inputValueCaps[0].usagePage, 0xF1F2);
}

TEST(ReportDescriptor, each_top_level_collection_has_its_own_facts) {
  const ReportDescriptor parsed =
      ParseReportDescriptor(Join({&kMouse, &kKeyboard, &kCommandInterface}));
  ASSERT_EQ(parsed.status, DescriptorStatus::Ok);
  ASSERT_EQ(parsed.collections.size(), 3u);

  const CollectionFacts& mouse = parsed.collections[0];
  EXPECT_EQ(mouse.caps.usagePage, 0x01);
  EXPECT_EQ(mouse.caps.usage, 0x02);
  EXPECT_EQ(mouse.caps.inputReportByteLength, 1 + 1 + 4 + 1);  // id, buttons, X/Y, wheel
  EXPECT_EQ(mouse.caps.outputReportByteLength, 0);
  // Buttons are 1-bit fields and padding is constant: only X, Y and the wheel are values.
  ASSERT_EQ(mouse.inputValueCaps.size(), 2u);
  EXPECT_EQ(mouse.inputValueCaps[0].usage, 0x30);
  EXPECT_EQ(mouse.inputValueCaps[1].usage, 0x38);
  EXPECT_EQ(mouse.inputValueCaps[0].reportId, 1);

  const CollectionFacts& keyboard = parsed.collections[1];
  EXPECT_EQ(keyboard.caps.usage, 0x06);
  EXPECT_EQ(keyboard.caps.inputReportByteLength, 9);
  EXPECT_EQ(keyboard.caps.outputReportByteLength, 2);
  // The key array is not a value, the LED bits are 1-bit: no value caps at all.
  EXPECT_TRUE(keyboard.inputValueCaps.empty());
  EXPECT_TRUE(keyboard.outputValueCaps.empty());

  EXPECT_EQ(parsed.collections[2].caps.outputReportByteLength, 7);
  EXPECT_EQ(parsed.collections[2].inputValueCaps[0].reportId, 5);
}

TEST(ReportDescriptor, unnumbered_reports_count_a_zero_id_byte) {
  const Bytes plain = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,              //
      0x09, 0x02, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02,        // 64 bytes in
      0x09, 0x03, 0x75, 0x08, 0x95, 0x20, 0x91, 0x02, 0xC0,  // 32 bytes out
  };
  const ReportDescriptor parsed = ParseReportDescriptor(plain);
  ASSERT_EQ(parsed.status, DescriptorStatus::Ok);
  ASSERT_EQ(parsed.collections.size(), 1u);
  EXPECT_EQ(parsed.collections[0].caps.usagePage, 0xFF00);
  EXPECT_EQ(parsed.collections[0].caps.inputReportByteLength, 65);
  EXPECT_EQ(parsed.collections[0].caps.outputReportByteLength, 33);
  EXPECT_EQ(parsed.collections[0].inputValueCaps.at(0).reportId, 0);
}

TEST(ReportDescriptor, longest_report_of_several_ids_sets_the_length) {
  const Bytes two = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08,  //
      0x85, 0x03, 0x95, 0x02, 0x09, 0x01, 0x81, 0x02,        // id 3: 2 bytes
      0x85, 0x04, 0x95, 0x07, 0x09, 0x01, 0x81, 0x02,        // id 4: 7 bytes
      0xC0,
  };
  const ReportDescriptor parsed = ParseReportDescriptor(two);
  ASSERT_EQ(parsed.collections.size(), 1u);
  EXPECT_EQ(parsed.collections[0].caps.inputReportByteLength, 8);
  ASSERT_EQ(parsed.collections[0].inputValueCaps.size(), 2u);
  EXPECT_EQ(parsed.collections[0].inputValueCaps[1].reportId, 4);
}

TEST(ReportDescriptor, push_and_pop_restore_the_globals) {
  const Bytes pushed = {
      0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x02,  //
      0xA4, 0x95, 0x10, 0xB4,                                            // push, count 16, pop
      0x09, 0x01, 0x81, 0x02, 0xC0,
  };
  const ReportDescriptor parsed = ParseReportDescriptor(pushed);
  ASSERT_EQ(parsed.status, DescriptorStatus::Ok);
  EXPECT_EQ(parsed.collections.at(0).caps.inputReportByteLength, 3);
}

TEST(ReportDescriptor, every_cut_of_a_descriptor_stops_inside_the_bytes) {
  const Bytes full = Join({&kMouse, &kCommandInterface});
  for (std::size_t length = 0; length < full.size(); ++length) {
    // An exact-size copy, so that a read past the end is a read past the allocation.
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    const ReportDescriptor parsed = ParseReportDescriptor(cut);
    EXPECT_NE(parsed.status, DescriptorStatus::Malformed) << "length " << length;
    // Only a whole collection is reported: the command interface never appears half-read.
    EXPECT_LE(parsed.collections.size(), length >= kMouse.size() ? 1u : 0u) << length;
    const bool insideMouse = length > 6 && length < kMouse.size();
    if (insideMouse) {
      EXPECT_EQ(parsed.status, DescriptorStatus::Truncated) << length;
    }
  }
}

TEST(ReportDescriptor, malformed_items_stop_the_parse) {
  const std::vector<Bytes> cases = {
      {0xC0},                                                        // end without a collection
      {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x00, 0xC0},  // report id 0
      {0xB4},                                                        // pop with nothing pushed
      {0x09, 0x01, 0xA1, 0x01, 0x75, 0xFF, 0x96, 0xFF, 0xFF, 0x81, 0x02, 0xC0},  // huge report
  };
  for (const Bytes& bytes : cases) {
    EXPECT_EQ(ParseReportDescriptor(bytes).status, DescriptorStatus::Malformed);
  }
}

TEST(ReportDescriptor, long_items_and_extended_usages_are_understood) {
  const Bytes bytes = {
      0xFE, 0x02, 0x10, 0xAA, 0xBB,  // a long item, skipped whole
      0x0B, 0x02, 0x00, 0x0C, 0x00,  // usage 0x000C0002 (page in the high half)
      0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x09, 0x01, 0x81, 0x02, 0xC0,
  };
  const ReportDescriptor parsed = ParseReportDescriptor(bytes);
  ASSERT_EQ(parsed.status, DescriptorStatus::Ok);
  ASSERT_EQ(parsed.collections.size(), 1u);
  EXPECT_EQ(parsed.collections[0].caps.usagePage, 0x000C);
  EXPECT_EQ(parsed.collections[0].caps.usage, 0x0002);
}

}  // namespace
}  // namespace qv
