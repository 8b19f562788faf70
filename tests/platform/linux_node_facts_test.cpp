// What the hidraw adapter reads about a node from text: the USB release number (sysfs
// bcdDevice, or a folder node's sidecar file), udev's HID_ID, and the order of node names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/linux/folder_node_source.h"
#include "platform/linux/node_source.h"
#include "platform/linux/release_number.h"
#include "platform/linux/udev_node_source.h"
#include "support/temp_folder.h"

namespace qv::linux_hid {
namespace {

// The table pins the accepted text to the sysfs bcdDevice shape: one to four hex digits in either
// case, optionally followed by a newline. Five digits, a non-hex digit, a sign, a leading space, a
// 0x prefix, an empty string and a bare newline all yield nullopt.
TEST(LinuxNodeFacts, parse_release_number_accepts_sysfs_form_only) {
  const struct {
    const char* text;
    std::optional<std::uint16_t> value;
  } cases[] = {
      {"0105\n", 0x0105},      {"2000", 0x2000},
      {"ffff\n", 0xFFFF},      {"1A03", 0x1A03},
      {"7", 0x0007},           {"0000\n", 0},
      {"", std::nullopt},      {"\n", std::nullopt},
      {"10000", std::nullopt},  // five digits do not fit a release number
      {"01g5", std::nullopt},  {"-105", std::nullopt},
      {" 0105", std::nullopt}, {"0x105", std::nullopt},
  };
  // The text is printed in quotes so that a failing case shows its newline or leading space.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseReleaseNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

// The sidecar path is the node path plus ".version". The reader is checked three ways: with no
// file it yields nullopt, with valid text it yields the number, and with 64 zeros it yields
// nullopt, even though every character there is a hex digit.
TEST(LinuxNodeFacts, read_release_number_file_reads_sidecar_and_rejects_missing_or_long) {
  const test::TempFolder dir("qv-release");
  const std::string node = (dir / "hidraw0").string();
  EXPECT_EQ(ReleaseSidecarPath(node), node + ".version");
  EXPECT_EQ(ReadReleaseNumberFile(ReleaseSidecarPath(node)), std::nullopt);
  // Each temporary ofstream truncates the sidecar, writes it and closes at the end of the
  // statement, so the next read sees only the new text.
  std::ofstream(ReleaseSidecarPath(node)) << "0210\n";
  EXPECT_EQ(ReadReleaseNumberFile(ReleaseSidecarPath(node)), 0x0210);
  std::ofstream(ReleaseSidecarPath(node)) << std::string(64, '0');
  EXPECT_EQ(ReadReleaseNumberFile(ReleaseSidecarPath(node)), std::nullopt);
}

// HID_ID is bus:vendor:product in hex, so 00003A5C gives vendor 0x3A5C. The rejected forms are a
// missing product, a vendor above 16 bits, an empty field, a fourth field and a non-hex bus.
TEST(LinuxNodeFacts, parse_hid_id_reads_vendor_and_product) {
  const auto id = ParseHidId("0003:00003A5C:00000217");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->vendorId, 0x3A5C);
  EXPECT_EQ(id->productId, 0x0217);
  for (const char* bad : {"", "0003:00003A5C", "0003:0001FFFF:00000217", "0003::0217",
                          "0003:3A5C:0217:1", "zz:3A5C:0217"}) {
    EXPECT_FALSE(ParseHidId(bad)) << bad;
  }
}

// Digit runs compare as numbers, so hidraw2 < hidraw10 and hidraw02 < hidraw3. Equal names are not
// less, and a name that extends another sorts after it.
TEST(LinuxNodeFacts, node_order_compares_numbers_as_numbers) {
  EXPECT_TRUE(NodeOrderLess("hidraw2", "hidraw10"));
  EXPECT_FALSE(NodeOrderLess("hidraw10", "hidraw2"));
  EXPECT_TRUE(NodeOrderLess("/dev/hidraw0", "/dev/hidraw1"));
  EXPECT_FALSE(NodeOrderLess("hidraw1", "hidraw1"));
  EXPECT_TRUE(NodeOrderLess("hidraw1", "hidraw1a"));
  EXPECT_TRUE(NodeOrderLess("hidraw02", "hidraw3"));
}

// A name is a node when it is "hidraw" followed by a number. A sidecar, an unrelated entry and a
// dot-prefixed name are refused.
TEST(LinuxNodeFacts, folder_node_name_takes_nodes_but_not_sidecars) {
  EXPECT_TRUE(FolderNodeSource::IsNodeName("hidraw0"));
  EXPECT_TRUE(FolderNodeSource::IsNodeName("hidraw12"));
  EXPECT_FALSE(FolderNodeSource::IsNodeName("hidraw0.version"));
  EXPECT_FALSE(FolderNodeSource::IsNodeName("control"));
  EXPECT_FALSE(FolderNodeSource::IsNodeName(".hidraw0"));
}

}  // namespace
}  // namespace qv::linux_hid
