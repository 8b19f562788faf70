#pragma once
// The settings files of the settings folder: config.ini (made from the shipped config-set.ini),
// language.ini and currentDpi.ini. Every key lives in section "Setting". A key that is missing
// or empty is written back with its default when it is read, so after the first run every
// integer key of config.ini is present.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/folders.h"
#include "base/ini_file.h"

namespace qv {

// The USB identity of the receiver the product ships with.
inline constexpr int kDefaultReceiverVid = 0x3A5C;
inline constexpr int kDefaultReceiverPid = 0x0217;

inline constexpr std::string_view kSettingSection = "Setting";
inline constexpr int kDeviceVariantTwo = 1;  // "DeviceType" of the second device variant

// The process-wide settings. The slot being edited and the busy flag belong to the profile
// store; the slot last applied to the mouse is a setting ("CurrentProfile") and lives here.
struct Settings {
  Folders folders;
  // Checked when read: a USB id has 16 bits.
  std::uint16_t receiverVid = kDefaultReceiverVid;
  std::uint16_t receiverPid = kDefaultReceiverPid;
  int activeProfile = 0;
  std::string webAddress;      // "WWW"
  std::string supportAddress;  // "Online1" for the second device variant, else "Online"
  int languageIndex = -1;      // -1 follows the system language
  int deviceType = 0;
  int batteryMaxVol = 420;
  int batteryMinVol = 300;
  int batteryDetectPercent = 50;
  int batteryValidMin = 0;
  int batteryValidMax = 249;
  // "BatteryLowPercent": under this level the program warns once that the battery runs low.
  int batteryLowPercent = 15;
  int lastReportedDpi = -1;  // 0..5 as last reported by the mouse, -1 none yet
  // "FollowGame": the mouse follows the program in the foreground. Off unless the key says 1;
  // the key is written only when the user switches following, so a fresh config.ini does not
  // carry it.
  bool followGame = false;
};

// A value that is not an integer, or a receiver id that is no USB id: it stops the start with
// a message naming the file, the key and the value.
struct SettingsError {
  enum class Reason { NotAnInteger, NotAUsbId };
  std::filesystem::path file;
  std::string key;
  std::string value;
  Reason reason = Reason::NotAnInteger;
  // What is wrong, without the file's name.
  [[nodiscard]] std::string Describe() const;
  [[nodiscard]] std::string Message() const;
};

class [[nodiscard]] SettingsResult {
 public:
  SettingsResult() = default;
  explicit SettingsResult(SettingsError error) : error_(std::move(error)) {}
  [[nodiscard]] bool Ok() const { return !error_.has_value(); }
  [[nodiscard]] const SettingsError& Error() const { return *error_; }

 private:
  std::optional<SettingsError> error_;
};

// An INI file opened for one settings operation: read once, written back once if it changed.
// A read-only one (the shipped language.ini) is never written.
class SettingsFile {
 public:
  enum class Access { ReadWrite, ReadOnly };
  explicit SettingsFile(std::filesystem::path path, Access access = Access::ReadWrite);

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] const IniFile& Ini() const { return ini_; }
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Writes the changes; Ok when there was nothing to write or the write succeeded. A failure
  // also when a change was dropped because the file could not be read.
  [[nodiscard]] FileWriteResult Flush();

 private:
  std::filesystem::path path_;
  IniFile ini_;
  Access access_;
  bool unreadable_ = false;
  bool changed_ = false;
  bool dropped_ = false;
};

// The four access operations; a null file does nothing (reads give the default).
void WriteIniInt(SettingsFile* file, std::string_view section, std::string_view key, int value,
                 bool hex);
void WriteIniString(SettingsFile* file, std::string_view section, std::string_view key,
                    std::string_view text);
// False when the key holds text that is not an integer; out then keeps the default.
[[nodiscard]] bool ReadIniInt(SettingsFile* file, std::string_view section, std::string_view key,
                              int& out, int fallback, bool hex);
// True when the key held non-empty text.
bool ReadIniString(SettingsFile* file, std::string_view section, std::string_view key,
                   std::string& out, std::string_view fallback);

// Integer text as the settings files hold it: decimal with an optional sign, or for hex keys
// hexadecimal digits without prefix ("62a" is 0x62A); nullopt for anything else.
[[nodiscard]] std::optional<int> ParseSettingsInt(std::string_view text, bool hex);
[[nodiscard]] std::string FormatSettingsInt(int value, bool hex);

// language.ini, then config.ini. Needs settings.folders.
SettingsResult LoadSettings(Settings& settings);
// The user's language.ini in the settings folder wins over a shipped one in the data folder.
SettingsResult LoadLanguageIni(Settings& settings);
SettingsResult LoadConfigIni(Settings& settings);
// Makes slot 0..4 the active one and writes it as "CurrentProfile"; a negative slot stands
// for currentProfile; any other slot changes nothing.
[[nodiscard]] FileWriteResult SetActiveProfile(Settings& settings, int slot, int currentProfile);
[[nodiscard]] FileWriteResult SaveLanguage(Settings& settings, int languageIndex);
[[nodiscard]] FileWriteResult SaveFollowGame(Settings& settings, bool on);
SettingsResult LoadCurrentDpi(Settings& settings);
[[nodiscard]] FileWriteResult SaveCurrentDpi(Settings& settings, int level);

}  // namespace qv
