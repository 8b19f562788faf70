/*
 * Loads and saves the settings files through SettingsFile, which reads one INI file when
 * constructed, applies writes in memory and writes the file back once in Flush. Each load reads
 * its keys in a fixed order through ReadInt, ReadUsbId and ReadString, which share one optional
 * error: once a value fails, later readers do nothing. Finish still flushes the defaults written
 * back so far, then turns the error into the result. LoadSettings reads language.ini before
 * config.ini, whose reads use its language and device type. Each save sets the in-memory value,
 * writes one key and flushes.
 */
#include "base/settings.h"

#include <cstdint>
#include <cstdio>
#include <system_error>

#include "base/utf8_path.h"

namespace qv {
namespace {

// Named values for the hex argument of the readers and writers.
constexpr bool kHex = true;
constexpr bool kDecimal = false;

// Digits only: no sign, spaces or prefix. The limit is checked after every digit, and with a limit
// of at most 0xFFFFFFFF the next multiply stays inside 64 bits. Example: "1A" in base 16 gives 1,
// then 26; in base 10 it is refused at 'A'.
std::optional<std::uint64_t> ParseDigits(std::string_view text, int base, std::uint64_t limit) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  return value;
}

// Reads one integer key. The first invalid value ends the reading: later keys are neither
// read nor written back.
void ReadInt(SettingsFile& file, std::string_view key, int& out, int fallback, bool hex,
             std::optional<SettingsError>& error) {
  if (error) return;
  // ReadIniInt writes the default back when the key is missing or empty.
  if (ReadIniInt(&file, kSettingSection, key, out, fallback, hex)) return;
  // The error keeps the key's text as it stands, for the message.
  error =
      SettingsError{file.Path(), std::string(key), file.Ini().GetString(kSettingSection, key, "")};
}

// A receiver id beyond 16 bits names no USB device: it is refused rather than cut down to one
// that might.
void ReadUsbId(SettingsFile& file, std::string_view key, std::uint16_t& out, int fallback,
               std::optional<SettingsError>& error) {
  if (error) return;
  // The id is read as hex, and eight digits above 7FFFFFFF become negative numbers, which the
  // range check below refuses as well.
  int value = fallback;
  ReadInt(file, key, value, fallback, kHex, error);
  // out holds the default until the value proves good, so a refused id leaves the default in the
  // settings.
  out = static_cast<std::uint16_t>(fallback);
  if (error) return;
  // Example: "10000" is 65536 and "FFFFFFFF" is -1; both are refused as NotAUsbId.
  if (value < 0 || value > 0xFFFF) {
    error =
        SettingsError{file.Path(), std::string(key), file.Ini().GetString(kSettingSection, key, ""),
                      SettingsError::Reason::NotAUsbId};
    return;
  }
  out = static_cast<std::uint16_t>(value);
}

void ReadString(SettingsFile& file, std::string_view key, std::string& out,
                const std::optional<SettingsError>& error) {
  // The empty default is never written back, so a missing text key stays missing.
  if (!error) ReadIniString(&file, kSettingSection, key, out, "");
}

SettingsResult Finish(SettingsFile& file, std::optional<SettingsError> error) {
  // A folder that cannot be written leaves the defaults in memory; that is not an error.
  (void)file.Flush();
  return error ? SettingsResult(std::move(*error)) : SettingsResult();
}

// Copies the shipped template only when no config.ini exists and the template is a regular file; a
// failed copy is ignored.
void CopyTemplateUnlessPresent(const Folders& folders) {
  std::error_code ec;
  if (std::filesystem::exists(folders.ConfigIni(), ec)) return;
  if (!std::filesystem::is_regular_file(folders.ConfigSetIni(), ec)) return;
  std::filesystem::copy_file(folders.ConfigSetIni(), folders.ConfigIni(),
                             std::filesystem::copy_options::none, ec);
}

// A slot outside 0..4 would index past the profile table; the first slot stands in for it.
int ValidSlotOrFirst(int slot) {
  return slot >= 0 && slot < 5 ? slot : 0;
}

}  // namespace

std::string SettingsError::Describe() const {
  // Example: value x1 of key PID reads: the value "x1" of "PID" is not a 16-bit hexadecimal id
  // (0000..FFFF).
  const char* what = reason == Reason::NotAUsbId ? "is not a 16-bit hexadecimal id (0000..FFFF)"
                                                 : "is not a valid integer";
  return "the value \"" + value + "\" of \"" + key + "\" " + what;
}

std::string SettingsError::Message() const {
  // The path goes through char8_t, so folder names outside the ANSI code page are kept.
  return Utf8FromPath(file) + ": " + Describe();
}

SettingsFile::SettingsFile(std::filesystem::path path, Access access)
    : path_(std::move(path)), access_(access) {
  // A file that exists but cannot be read reads as empty; it is never written, so that the
  // write-backs cannot replace what the user has in it.
  auto loaded = IniFile::Load(path_);
  unreadable_ = !loaded.has_value();
  ini_ = std::move(loaded).value_or(IniFile{});
}

void SettingsFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  // A read-only file ignores writes without recording them, so its Flush reports success.
  if (access_ == Access::ReadOnly) return;
  if (unreadable_) {
    // The caller's write did not happen; Flush says so.
    dropped_ = true;
    return;
  }
  ini_.Set(section, key, value);
  changed_ = true;
}

FileWriteResult SettingsFile::Flush() {
  // A file that could not be read is never overwritten: the change is dropped, and said.
  if (dropped_) return FileWriteResult(FileFailure{path_, "the file could not be read"});
  if (!changed_) return {};
  FileWriteResult saved = ini_.Save(path_);
  // changed_ stays set after a failed save, so a later Flush tries again.
  if (saved) changed_ = false;
  return saved;
}

std::optional<int> ParseSettingsInt(std::string_view text, bool hex) {
  if (hex) {
    // The bit pattern of up to eight digits, as a 32-bit integer.
    const auto v = ParseDigits(text, 16, 0xFFFFFFFFu);
    if (!v) return std::nullopt;
    // Through uint32 the bit pattern is kept: "FFFFFFFF" gives -1 and "80000000" gives the lowest
    // int.
    return static_cast<int>(static_cast<std::uint32_t>(*v));
  }
  bool negative = false;
  // A sign alone leaves an empty text, which ParseDigits refuses.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A negative number may reach 0x80000000 so that -2147483648 is accepted; the 64-bit negation
  // below cannot overflow.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  const auto v = ParseDigits(text, 10, limit);
  if (!v) return std::nullopt;
  const auto signedValue = static_cast<std::int64_t>(*v);
  return static_cast<int>(negative ? -signedValue : signedValue);
}

std::string FormatSettingsInt(int value, bool hex) {
  if (!hex) return std::to_string(value);
  char text[16];
  // At least four uppercase digits, so 0x217 becomes "0217"; a negative prints as its 32-bit
  // pattern, -1 as "FFFFFFFF", which ParseSettingsInt reads back as -1.
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

void WriteIniInt(SettingsFile* file, std::string_view section, std::string_view key, int value,
                 bool hex) {
  if (file != nullptr) file->Set(section, key, FormatSettingsInt(value, hex));
}

void WriteIniString(SettingsFile* file, std::string_view section, std::string_view key,
                    std::string_view text) {
  if (file != nullptr) file->Set(section, key, text);
}

bool ReadIniInt(SettingsFile* file, std::string_view section, std::string_view key, int& out,
                int fallback, bool hex) {
  // out takes the default first, so a null file and a refused value both leave it there.
  out = fallback;
  if (file == nullptr) return true;
  const std::string text = file->Ini().GetString(section, key, "");
  // IniFile trims values, so a key holding only spaces also counts as empty and gets the default
  // written over it.
  if (text.empty()) {
    WriteIniInt(file, section, key, fallback, hex);
    return true;
  }
  const auto value = ParseSettingsInt(text, hex);
  if (!value) return false;
  out = *value;
  return true;
}

bool ReadIniString(SettingsFile* file, std::string_view section, std::string_view key,
                   std::string& out, std::string_view fallback) {
  // False whenever the default is used, a null file included; an empty default is not written
  // back.
  if (file != nullptr) {
    std::string text = file->Ini().GetString(section, key, "");
    if (!text.empty()) {
      out = std::move(text);
      return true;
    }
  }
  out = std::string(fallback);
  if (!fallback.empty()) WriteIniString(file, section, key, fallback);
  return false;
}

SettingsResult LoadSettings(Settings& settings) {
  // language.ini comes first: LoadConfigIni uses its device type to choose the support key and its
  // language as the default of its own Language key. An error there stops before config.ini is
  // read.
  SettingsResult language = LoadLanguageIni(settings);
  if (!language.Ok()) return language;
  return LoadConfigIni(settings);
}

SettingsResult LoadLanguageIni(Settings& settings) {
  // Reset first, so that with neither file present the result is Ok with -1 and 0.
  settings.languageIndex = -1;
  settings.deviceType = 0;
  std::error_code ec;
  const Folders& f = settings.folders;
  std::optional<SettingsFile> file;
  if (std::filesystem::exists(f.UserLanguageIni(), ec)) {
    file.emplace(f.UserLanguageIni());
  } else if (std::filesystem::exists(f.ShippedLanguageIni(), ec)) {
    // The data folder is read-only: its defaults are used but never written back.
    file.emplace(f.ShippedLanguageIni(), SettingsFile::Access::ReadOnly);
  } else {
    return {};
  }
  std::optional<SettingsError> error;
  ReadInt(*file, "Language", settings.languageIndex, -1, kDecimal, error);
  ReadInt(*file, "DeviceType", settings.deviceType, 0, kDecimal, error);
  return Finish(*file, std::move(error));
}

SettingsResult LoadConfigIni(Settings& settings) {
  const Folders& f = settings.folders;
  (void)EnsureFolder(f.settings);  // unwritable: the write-backs fail silently below
  CopyTemplateUnlessPresent(f);
  SettingsFile file(f.ConfigIni());
  std::optional<SettingsError> error;
  // Order matters: after the first invalid value every later key keeps its in-memory value and is
  // not written back.
  ReadUsbId(file, "VID", settings.receiverVid, kDefaultReceiverVid, error);
  ReadUsbId(file, "PID", settings.receiverPid, kDefaultReceiverPid, error);
  ReadInt(file, "CurrentProfile", settings.activeProfile, 0, kDecimal, error);
  // The slot is corrected only in memory; the file keeps the value it holds.
  settings.activeProfile = ValidSlotOrFirst(settings.activeProfile);
  ReadString(file, "WWW", settings.webAddress, error);
  // deviceType comes from language.ini, read before this.
  const char* supportKey = settings.deviceType == kDeviceVariantTwo ? "Online1" : "Online";
  ReadString(file, supportKey, settings.supportAddress, error);
  // Its default is the index read from language.ini, so a missing Language key is written back
  // with that index.
  ReadInt(file, "Language", settings.languageIndex, settings.languageIndex, kDecimal, error);
  ReadInt(file, "BatteryMaxVol", settings.batteryMaxVol, 420, kDecimal, error);
  ReadInt(file, "BatteryMinVol", settings.batteryMinVol, 300, kDecimal, error);
  ReadInt(file, "BatteryDetectPercent", settings.batteryDetectPercent, 50, kDecimal, error);
  ReadInt(file, "BatteryValidMin", settings.batteryValidMin, 0, kDecimal, error);
  ReadInt(file, "BatteryValidMax", settings.batteryValidMax, 249, kDecimal, error);
  ReadInt(file, "BatteryLowPercent", settings.batteryLowPercent, 15, kDecimal, error);
  // Not one of the keys every config.ini carries: read, never written back.
  settings.followGame =
      ParseSettingsInt(file.Ini().GetString(kSettingSection, "FollowGame", ""), kDecimal) == 1;
  return Finish(file, std::move(error));
}

FileWriteResult SetActiveProfile(Settings& settings, int slot, int currentProfile) {
  // If currentProfile is out of range too, nothing is written and the result is Ok.
  if (slot < 0) slot = currentProfile;
  if (slot < 0 || slot >= 5) return {};
  // The in-memory setting changes even when the write below fails.
  settings.activeProfile = slot;
  (void)EnsureFolder(settings.folders.settings);
  SettingsFile file(settings.folders.ConfigIni());
  WriteIniInt(&file, kSettingSection, "CurrentProfile", slot, kDecimal);
  return file.Flush();
}

// The index is not checked; any value is written as given.
FileWriteResult SaveLanguage(Settings& settings, int languageIndex) {
  settings.languageIndex = languageIndex;
  (void)EnsureFolder(settings.folders.settings);
  SettingsFile file(settings.folders.ConfigIni());
  WriteIniInt(&file, kSettingSection, "Language", languageIndex, kDecimal);
  return file.Flush();
}

FileWriteResult SaveFollowGame(Settings& settings, bool on) {
  settings.followGame = on;
  (void)EnsureFolder(settings.folders.settings);
  SettingsFile file(settings.folders.ConfigIni());
  WriteIniInt(&file, kSettingSection, "FollowGame", on ? 1 : 0, kDecimal);
  return file.Flush();
}

// A missing DPI key is written back as -1; an invalid one ends the reading with an error.
SettingsResult LoadCurrentDpi(Settings& settings) {
  (void)EnsureFolder(settings.folders.settings);
  SettingsFile file(settings.folders.CurrentDpiIni());
  std::optional<SettingsError> error;
  ReadInt(file, "DPI", settings.lastReportedDpi, -1, kDecimal, error);
  return Finish(file, std::move(error));
}

FileWriteResult SaveCurrentDpi(Settings& settings, int level) {
  settings.lastReportedDpi = level;
  (void)EnsureFolder(settings.folders.settings);
  SettingsFile file(settings.folders.CurrentDpiIni());
  WriteIniInt(&file, kSettingSection, "DPI", level, kDecimal);
  return file.Flush();
}

}  // namespace qv
