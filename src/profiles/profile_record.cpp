/*
 * Gives ProfileRecord its field accessors, checksum and defaults over its byte image. Texts are
 * stored as 16-bit units ended by a zero unit, and buttons and DPI levels as fixed-size blocks
 * found by index. Indexed accessors ignore or zero-fill an index out of range. The default device,
 * pointer and button values are built once on a scratch record and kept in function statics.
 * DefaultProfile combines them with the slot's name and a fresh checksum, and ResetProfiles fills
 * the table from it.
 */
#include "profiles/profile_record.h"

#include <algorithm>
#include <string>

#include "profiles/action_templates.h"

namespace qv {
namespace {

constexpr std::uint16_t kChecksumSeed = 0x3851;

// Stops at the first zero unit or after maxUnits units, so a field with no terminator still yields
// at most maxUnits units.
template <std::size_t N>
std::u16string ReadUnits(const ByteImage<N>& image, std::size_t offset, int maxUnits) {
  std::u16string text;
  for (int i = 0; i < maxUnits; ++i) {
    const char16_t unit = image.U16(offset + 2 * static_cast<std::size_t>(i));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// Clears the field, then writes at most maxUnits units; the unit after them stays 0.
template <std::size_t N>
void WriteUnits(ByteImage<N>& image, std::size_t offset, std::size_t fieldBytes, int maxUnits,
                std::u16string_view text) {
  for (std::size_t i = 0; i < fieldBytes; ++i) image.SetU8(offset + i, 0);
  // Longer text is truncated; for example, with maxUnits 3 the text "abcd" is stored as "abc".
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(maxUnits));
  for (std::size_t i = 0; i < count; ++i) image.SetU16(offset + 2 * i, text[i]);
}

std::size_t ButtonOffset(int button) {
  // Buttons lie back to back from kButtons: button 2 starts at kButtons + 2 * ButtonAction::kSize.
  return ProfileRecord::kButtons + static_cast<std::size_t>(button) * ButtonAction::kSize;
}

std::size_t LevelOffset(int level) {
  // Levels lie inside the device block, and level k starts k level sizes past kLevels.
  return ProfileRecord::kDevice + DeviceSettings::kLevels +
         static_cast<std::size_t>(level) * DeviceSettings::kLevelSize;
}

bool ValidButton(int button) {
  return button >= 0 && button < kButtonCount;
}
bool ValidLevel(int level) {
  return level >= 0 && level < kDpiLevelCount;
}

constexpr std::array<DpiLevel, kDpiLevelCount> kDefaultLevels = {{
    {.enabled = 1, .dpiStep = 0, .paletteIndex = 11, .customColor = 0x0000FF00},
    {.enabled = 1, .dpiStep = 1, .paletteIndex = 23, .customColor = 0x00FF0000},
    {.enabled = 1, .dpiStep = 2, .paletteIndex = 1, .customColor = 0x000000FF},
    {.enabled = 1, .dpiStep = 3, .paletteIndex = 6, .customColor = 0x0000FFFF},
    {.enabled = 1, .dpiStep = 4, .paletteIndex = 17, .customColor = 0x00FFFF00},
    {.enabled = 1, .dpiStep = 5, .paletteIndex = 30, .customColor = 0x00FF00FF},
}};

// The template behind each default button, by button number.
constexpr std::array<std::string_view, kButtonCount> kDefaultButtonTemplates = {
    "MouseBtnLeft", "MouseBtnRight", "MouseBtnMid", "MouseBtn4B",
    "MouseBtn5F",   "DpiDec",        "DpiCycle",
};

// Writes through a scratch record's setters so the values land at the offsets Device() reads, then
// copies out only the device block.
DeviceSettings BuildDefaultDevice() {
  ProfileRecord scratch;
  scratch.SetPollingRate(4);
  scratch.SetSelectedLevel(1);
  scratch.SetLightFlag(1);
  scratch.SetU8(ProfileRecord::kDevice + DeviceSettings::kReserved, 2);
  scratch.SetBreathMode(1);
  scratch.SetBreathSpeed(0);
  scratch.SetLightLevel(3);
  for (int k = 0; k < kDpiLevelCount; ++k) scratch.SetLevel(k, kDefaultLevels[k]);
  return scratch.Device();
}

PointerSettings BuildDefaultPointer() {
  ProfileRecord scratch;
  scratch.SetPointerSpeed(10);
  scratch.SetEnhancePrecision(0);
  scratch.SetDoubleClickTime(550);
  scratch.SetWheelLines(3);
  scratch.SetWheelOnePage(0);
  return scratch.Pointer();
}

// A template FindActionTemplate cannot find leaves the button as a zero block; the button index is
// stamped in either case.
std::array<ActionBlock, kButtonCount> BuildDefaultButtons() {
  std::array<ActionBlock, kButtonCount> buttons{};
  for (int j = 0; j < kButtonCount; ++j) {
    const ActionTemplate* t = FindActionTemplate(kDefaultButtonTemplates[j]);
    if (t != nullptr) buttons[j] = t->block;
    buttons[j].SetButtonIndex(static_cast<std::uint8_t>(j));
  }
  return buttons;
}

}  // namespace

int ActionBlock::UsedEventCount() const {
  // Capping the stored count keeps a damaged count from reading past the event array.
  return std::min<int>(EventCount(), kMaxActionEvents);
}

std::uint8_t ActionBlock::Event(int i) const {
  if (i < 0 || i >= kMaxActionEvents) return 0;
  return U8(kEvents + static_cast<std::size_t>(i));
}

bool ActionBlock::IsPress(int i) const {
  if (i < 0 || i >= kMaxActionEvents) return false;
  // Directions are packed one bit per event, eight to a byte, lowest bit first: event 10 is bit 2
  // of the second byte.
  return (U8(kDirections + static_cast<std::size_t>(i / 8)) >> (i % 8)) & 1;
}

void ActionBlock::SetEvent(int i, std::uint8_t keyIndex, bool press) {
  if (i < 0 || i >= kMaxActionEvents) return;
  SetU8(kEvents + static_cast<std::size_t>(i), keyIndex);
  const std::size_t at = kDirections + static_cast<std::size_t>(i / 8);
  const auto bit = static_cast<std::uint8_t>(1u << (i % 8));
  // Only this event's bit changes; the other seven events sharing the byte keep theirs.
  SetU8(at,
        press ? static_cast<std::uint8_t>(U8(at) | bit) : static_cast<std::uint8_t>(U8(at) & ~bit));
}

// Appends at the stored count, then updates the count and the check byte together. A full block
// returns false and changes nothing.
bool ActionBlock::AppendEvent(std::uint8_t keyIndex, bool press) {
  const int n = EventCount();
  if (n >= kMaxActionEvents) return false;
  SetEvent(n, keyIndex, press);
  SetEventCount(static_cast<std::uint8_t>(n + 1));
  SetCheckByte(CheckByteFor(static_cast<std::uint8_t>(n + 1)));
  return true;
}

std::u16string ButtonAction::MacroName() const {
  return ReadUnits(*this, kName, kMaxNameUnits);
}

std::u16string ProfileRecord::Name() const {
  return ReadUnits(*this, kName, kMaxNameUnits);
}

void ProfileRecord::SetName(std::u16string_view name) {
  WriteUnits(*this, kName, kNameBytes, kMaxNameUnits, name);
}

std::u16string ProfileRecord::GamePath() const {
  return ReadUnits(*this, kGamePath, kMaxGamePathUnits);
}

void ProfileRecord::SetGamePath(std::u16string_view path) {
  WriteUnits(*this, kGamePath, kGamePathBytes, kMaxGamePathUnits, path);
}

// Puts a zero unit just after the maxUnits units each text may hold, leaving the text itself as it
// is.
void ProfileRecord::TerminateTexts() {
  SetU16(kName + 2 * kMaxNameUnits, 0);
  SetU16(kGamePath + 2 * kMaxGamePathUnits, 0);
}

ButtonAction ProfileRecord::Button(int button) const {
  // An out-of-range button gives a value-initialised ButtonAction instead of reading outside the
  // image.
  if (!ValidButton(button)) return {};
  return Take<ButtonAction>(ButtonOffset(button));
}

void ProfileRecord::SetButton(int button, const ButtonAction& action) {
  if (ValidButton(button)) Put(ButtonOffset(button), action);
}

void ProfileRecord::SetAction(int button, const ActionBlock& action) {
  if (ValidButton(button)) Put(ButtonOffset(button) + ButtonAction::kAction, action);
}

DpiLevel ProfileRecord::Level(int level) const {
  if (!ValidLevel(level)) return {};
  const std::size_t at = LevelOffset(level);
  // A level is laid out as enabled, step, a 4-byte palette index at +2 and a 4-byte custom colour
  // at +6.
  return {.enabled = U8(at),
          .dpiStep = U8(at + 1),
          .paletteIndex = I32(at + 2),
          .customColor = U32(at + 6)};
}

void ProfileRecord::SetLevel(int level, const DpiLevel& value) {
  if (!ValidLevel(level)) return;
  const std::size_t at = LevelOffset(level);
  SetU8(at, value.enabled);
  SetU8(at + 1, value.dpiStep);
  SetI32(at + 2, value.paletteIndex);
  SetU32(at + 6, value.customColor);
}

void ProfileRecord::SetLevelStep(int level, std::uint8_t dpiStep) {
  if (ValidLevel(level)) SetU8(LevelOffset(level) + 1, dpiStep);
}

std::uint16_t ProfileChecksum(const ProfileRecord& record) {
  // Adds every byte before kChecksum to the seed with 16-bit wraparound; bytes from kChecksum on
  // are not summed.
  std::uint16_t sum = kChecksumSeed;
  for (std::size_t i = 0; i < ProfileRecord::kChecksum; ++i) {
    sum = static_cast<std::uint16_t>(sum + record.Bytes()[i]);
  }
  return sum;
}

bool ChecksumVerifies(const ProfileRecord& record) {
  return record.StoredChecksum() == ProfileChecksum(record);
}

void StoreChecksum(ProfileRecord& record) {
  record.SetU16(ProfileRecord::kChecksum, ProfileChecksum(record));
}

const DeviceSettings& DefaultDeviceSettings() {
  // Built on the first call and shared by every later one.
  static const DeviceSettings device = BuildDefaultDevice();
  return device;
}

const PointerSettings& DefaultPointerSettings() {
  static const PointerSettings pointer = BuildDefaultPointer();
  return pointer;
}

const ActionBlock* DefaultButtonAction(int button) {
  static const std::array<ActionBlock, kButtonCount> buttons = BuildDefaultButtons();
  return ValidButton(button) ? &buttons[static_cast<std::size_t>(button)] : nullptr;
}

ProfileRecord DefaultProfile(int slot) {
  ProfileRecord record;
  record.SetDevice(DefaultDeviceSettings());
  record.SetPointer(DefaultPointerSettings());
  // j stays below kButtonCount, so DefaultButtonAction returns non-null here and the dereference
  // holds.
  for (int j = 0; j < kButtonCount; ++j) record.SetAction(j, *DefaultButtonAction(j));
  // Slot 0 is named Default1 and slot 4 Default5, matching ProfileFilePath's file names.
  const std::string digits = std::to_string(slot + 1);
  std::u16string name = u"Default";
  name.append(digits.begin(), digits.end());
  record.SetName(name);
  // Stored last, because the checksum covers every byte set above.
  StoreChecksum(record);
  return record;
}

void ResetProfiles(ProfileTable& table, int slot) {
  // A negative slot resets all slots and one past the table resets none, the same ranges SlotsOf
  // gives.
  if (slot >= kProfileCount) return;
  const int first = slot < 0 ? 0 : slot;
  const int last = slot < 0 ? kProfileCount - 1 : slot;
  for (int s = first; s <= last; ++s) table[static_cast<std::size_t>(s)] = DefaultProfile(s);
}

const std::array<std::uint32_t, kPaletteSize>& StandardPalette() {
  static constexpr std::array<std::uint32_t, kPaletteSize> palette = {
      0x000064, 0x0000FF, 0x0064FF, 0x0075EA, 0x0096FF, 0x00C8FF, 0x00FFFF, 0x1CFFFF, 0x00FF96,
      0x00FF80, 0x00FF32, 0x00FF00, 0x009B00, 0x006400, 0x00B900, 0x51A200, 0xD2D200, 0xFFFF00,
      0xFFC838, 0xFF9A38, 0xFF996F, 0xEA7500, 0xFF1C1C, 0xFF0000, 0xA00000, 0x800040, 0xC80040,
      0xFF0080, 0xFF80FF, 0xA800A8, 0xFF00FF, 0xC800FF, 0x8000FF,
  };
  return palette;
}

std::uint32_t LevelColour(const ProfileRecord& record, int level) {
  const DpiLevel l = record.Level(level);
  // An index inside the palette wins. Any other index, negative included, shows the stored
  // customColor.
  if (l.paletteIndex >= 0 && l.paletteIndex < kPaletteSize) {
    return StandardPalette()[static_cast<std::size_t>(l.paletteIndex)];
  }
  return l.customColor;
}

int EffectiveLevel(const ProfileRecord& record) {
  // Folded by remainder, so a stored level past the used ones wraps around: kUsedDpiLevelCount + 1
  // gives 1.
  return record.SelectedLevel() % kUsedDpiLevelCount;
}

}  // namespace qv
