/*
 * Parses a HID report descriptor into one CollectionFacts per top-level collection, holding its
 * usage page and usage, its report byte lengths and its input and output value capabilities. Run
 * reads items one by one with ReadItem, and Take passes each to the main, global or local handler.
 * Global state is saved and restored by Push and Pop, and local state is cleared after each main
 * item. Field bits are summed per report kind and id and turned into byte lengths at the outermost
 * End Collection. The first truncated or malformed item stops parsing, keeping the collections
 * finished so far.
 */
#include "hid/report_descriptor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>

namespace qv {
namespace {

// Item tags (prefix byte with the size bits cleared).
constexpr std::uint8_t kTagInput = 0x80;
constexpr std::uint8_t kTagOutput = 0x90;
constexpr std::uint8_t kTagCollection = 0xA0;
constexpr std::uint8_t kTagFeature = 0xB0;
constexpr std::uint8_t kTagEndCollection = 0xC0;
constexpr std::uint8_t kTagUsagePage = 0x04;
constexpr std::uint8_t kTagReportSize = 0x74;
constexpr std::uint8_t kTagReportId = 0x84;
constexpr std::uint8_t kTagReportCount = 0x94;
constexpr std::uint8_t kTagPush = 0xA4;
constexpr std::uint8_t kTagPop = 0xB4;
constexpr std::uint8_t kTagUsage = 0x08;
constexpr std::uint8_t kTagUsageMinimum = 0x18;
constexpr std::uint8_t kLongItemPrefix = 0xFE;

constexpr std::uint32_t kFlagConstant = 0x01;
constexpr std::uint32_t kFlagVariable = 0x02;

// A Push beyond this depth counts as Malformed, so the saved-state stack stays bounded.
constexpr std::size_t kMaxPushDepth = 16;
// A report longer than this cannot be described by a 16-bit byte length.
constexpr std::uint64_t kMaxReportBits = 0xFFFEull * 8;

struct Item {
  std::uint8_t tag = 0;  // prefix & 0xFC
  std::uint32_t data = 0;
  std::size_t size = 0;  // total bytes of the item, prefix included
};

enum class ItemRead { Ok, End, Truncated };

ItemRead ReadItem(std::span<const std::uint8_t> bytes, std::size_t at, Item& item) {
  // at never exceeds bytes.size() past this line, so the subtractions below cannot wrap.
  if (at >= bytes.size()) return ItemRead::End;
  const std::uint8_t prefix = bytes[at];
  if (prefix == kLongItemPrefix) {
    if (bytes.size() - at < 3) return ItemRead::Truncated;
    // The long item's second byte is its data length; three header bytes come before the data.
    const std::size_t length = 3 + std::size_t{bytes[at + 1]};
    if (bytes.size() - at < length) return ItemRead::Truncated;
    // The full prefix is kept as the tag, which Take recognises and skips.
    item = Item{prefix, 0, length};  // long items carry nothing the parser needs
    return ItemRead::Ok;
  }
  static constexpr std::array<std::size_t, 4> kDataSizes{0, 1, 2, 4};
  // The low two prefix bits give 0, 1, 2 or 4 data bytes, read little-endian below.
  const std::size_t dataSize = kDataSizes[prefix & 0x03];
  if (bytes.size() - at < 1 + dataSize) return ItemRead::Truncated;
  std::uint32_t data = 0;
  for (std::size_t i = 0; i < dataSize; ++i) {
    data |= std::uint32_t{bytes[at + 1 + i]} << (8 * i);
  }
  // Prefix 0x95 followed by 0x03 gives tag 0x94 (Report Count), one data byte, data 3 and item
  // size 2.
  item = Item{static_cast<std::uint8_t>(prefix & 0xFC), data, 1 + dataSize};
  return ItemRead::Ok;
}

struct Globals {
  std::uint16_t usagePage = 0;
  std::uint32_t reportSize = 0;
  std::uint32_t reportCount = 0;
  std::uint8_t reportId = 0;
};

struct Locals {
  std::optional<std::uint32_t> firstUsage;  // Usage, or Usage Minimum when it came first
  bool firstUsageExtended = false;          // four data bytes: the page is in the high half
  void Clear() { *this = Locals{}; }
};

enum class ReportKind : std::uint8_t { Input, Output, Feature };

class Parser {
 public:
  ReportDescriptor Run(std::span<const std::uint8_t> bytes);

 private:
  DescriptorStatus Take(const Item& item);
  DescriptorStatus TakeMain(const Item& item);
  DescriptorStatus TakeGlobal(const Item& item);
  void TakeLocal(const Item& item);
  DescriptorStatus TakeField(ReportKind kind, std::uint32_t flags);
  [[nodiscard]] std::pair<std::uint16_t, std::uint16_t> FirstUsage() const;
  void FinishCollection();

  Globals globals_;
  std::vector<Globals> stack_;
  Locals locals_;
  int depth_ = 0;
  CollectionFacts current_;
  std::map<std::pair<ReportKind, std::uint8_t>, std::uint64_t> bits_;
  ReportDescriptor result_;
};

// Each item is handled in order, and at advances by the item's total size.
ReportDescriptor Parser::Run(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  Item item;
  for (;;) {
    const ItemRead read = ReadItem(bytes, at, item);
    if (read == ItemRead::End) break;
    if (read == ItemRead::Truncated) {
      result_.status = DescriptorStatus::Truncated;
      return std::move(result_);
    }
    const DescriptorStatus status = Take(item);
    if (status != DescriptorStatus::Ok) {
      result_.status = status;
      return std::move(result_);
    }
    at += item.size;
  }
  // A collection still open when the bytes run out counts as Truncated.
  if (depth_ != 0) result_.status = DescriptorStatus::Truncated;
  return std::move(result_);
}

DescriptorStatus Parser::Take(const Item& item) {
  if (item.tag == kLongItemPrefix) return DescriptorStatus::Ok;
  // Bits 2 and 3 of the tag give the item type: 0 main, 1 global, 2 local, 3 reserved.
  switch ((item.tag >> 2) & 0x03) {
    case 0:
      return TakeMain(item);
    case 1:
      return TakeGlobal(item);
    case 2:
      TakeLocal(item);
      return DescriptorStatus::Ok;
    default:
      return DescriptorStatus::Ok;  // reserved item type: skipped
  }
}

DescriptorStatus Parser::TakeMain(const Item& item) {
  DescriptorStatus status = DescriptorStatus::Ok;
  switch (item.tag) {
    case kTagCollection:
      // Only an outermost collection starts new facts and resets the bit counts, taking its usage
      // from the locals read before it; nested ones only deepen.
      if (depth_ == 0) {
        current_ = CollectionFacts{};
        bits_.clear();
        const auto [page, usage] = FirstUsage();
        current_.caps.usagePage = page;
        current_.caps.usage = usage;
      }
      ++depth_;
      break;
    case kTagEndCollection:
      // An End Collection with none open is Malformed.
      if (depth_ == 0) return DescriptorStatus::Malformed;
      if (--depth_ == 0) FinishCollection();
      break;
    case kTagInput:
      status = TakeField(ReportKind::Input, item.data);
      break;
    case kTagOutput:
      status = TakeField(ReportKind::Output, item.data);
      break;
    case kTagFeature:
      status = TakeField(ReportKind::Feature, item.data);
      break;
    default:
      break;
  }
  // Local items apply only to the next main item, so they are cleared after every main item,
  // whatever its kind.
  locals_.Clear();
  return status;
}

DescriptorStatus Parser::TakeGlobal(const Item& item) {
  switch (item.tag) {
    case kTagUsagePage:
      globals_.usagePage = static_cast<std::uint16_t>(item.data);
      break;
    case kTagReportSize:
      globals_.reportSize = item.data;
      break;
    case kTagReportCount:
      globals_.reportCount = item.data;
      break;
    case kTagReportId:
      // Report id 0, or one wider than a byte, is Malformed.
      if (item.data == 0 || item.data > 0xFF) return DescriptorStatus::Malformed;
      globals_.reportId = static_cast<std::uint8_t>(item.data);
      break;
    case kTagPush:
      if (stack_.size() >= kMaxPushDepth) return DescriptorStatus::Malformed;
      stack_.push_back(globals_);
      break;
    case kTagPop:
      if (stack_.empty()) return DescriptorStatus::Malformed;
      globals_ = stack_.back();
      stack_.pop_back();
      break;
    default:
      break;
  }
  return DescriptorStatus::Ok;
}

void Parser::TakeLocal(const Item& item) {
  // Only the first Usage or Usage Minimum before a main item is kept; later ones are ignored.
  if ((item.tag == kTagUsage || item.tag == kTagUsageMinimum) && !locals_.firstUsage) {
    locals_.firstUsage = item.data;
    // A five-byte item has four data bytes, so it carries its own usage page.
    locals_.firstUsageExtended = item.size == 5;
  }
}

std::pair<std::uint16_t, std::uint16_t> Parser::FirstUsage() const {
  // Extended data 0x12340056 gives page 0x1234 and usage 0x0056. Otherwise the page is the current
  // global one, and a missing usage reads as 0.
  const std::uint32_t usage = locals_.firstUsage.value_or(0);
  if (locals_.firstUsageExtended) {
    return {static_cast<std::uint16_t>(usage >> 16), static_cast<std::uint16_t>(usage)};
  }
  return {globals_.usagePage, static_cast<std::uint16_t>(usage)};
}

DescriptorStatus Parser::TakeField(ReportKind kind, std::uint32_t flags) {
  // Counts from this field onward go to the collection it is in.
  if (depth_ == 0) return DescriptorStatus::Ok;  // a field outside every collection belongs to none
  std::uint64_t& bits = bits_[{kind, globals_.reportId}];
  // Bits add up per kind and report id: report size 8 with count 63 adds 504 bits to that id.
  bits += std::uint64_t{globals_.reportSize} * globals_.reportCount;
  if (bits > kMaxReportBits) return DescriptorStatus::Malformed;
  // Only non-constant, variable fields wider than one bit become value capabilities. Arrays,
  // constants, single bits and Feature fields add bits but no capability.
  const bool value =
      (flags & kFlagConstant) == 0 && (flags & kFlagVariable) != 0 && globals_.reportSize > 1;
  if (!value) return DescriptorStatus::Ok;
  const auto [page, usage] = FirstUsage();
  const HidValueCap cap{globals_.reportId, page, usage};
  if (kind == ReportKind::Input) current_.inputValueCaps.push_back(cap);
  if (kind == ReportKind::Output) current_.outputValueCaps.push_back(cap);
  return DescriptorStatus::Ok;
}

void Parser::FinishCollection() {
  std::uint64_t input = 0;
  std::uint64_t output = 0;
  std::uint64_t feature = 0;
  bool hasInput = false;
  bool hasOutput = false;
  bool hasFeature = false;
  for (const auto& [key, bits] : bits_) {
    // Rounds up to whole bytes and keeps the largest report of each kind. 504 input bits under id
    // 5 give 63 bytes, so inputReportByteLength is 64.
    const std::uint64_t bytes = (bits + 7) / 8;
    switch (key.first) {
      case ReportKind::Input:
        input = std::max(input, bytes);
        hasInput = true;
        break;
      case ReportKind::Output:
        output = std::max(output, bytes);
        hasOutput = true;
        break;
      case ReportKind::Feature:
        feature = std::max(feature, bytes);
        hasFeature = true;
        break;
    }
  }
  // The report id byte is counted whether or not the reports are numbered.
  current_.caps.inputReportByteLength = hasInput ? static_cast<std::uint16_t>(input + 1) : 0;
  current_.caps.outputReportByteLength = hasOutput ? static_cast<std::uint16_t>(output + 1) : 0;
  current_.featureReportByteLength = hasFeature ? static_cast<std::uint16_t>(feature + 1) : 0;
  // The finished facts move into the result, and current_ is reset for the next top-level
  // collection.
  result_.collections.push_back(std::move(current_));
  current_ = CollectionFacts{};
}

}  // namespace

ReportDescriptor ParseReportDescriptor(std::span<const std::uint8_t> bytes) {
  // A fresh Parser for each call, so no state carries over between descriptors.
  return Parser{}.Run(bytes);
}

}  // namespace qv
