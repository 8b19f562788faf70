#pragma once
// The skins of the main window: the frame (MainSkin, with the profile buttons, page tabs and
// command buttons) and the pages placed inside it, one in front at a time.

#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/top_level_window.h"
#include "skin/skin.h"

namespace qv {

enum PageIndex : int {
  kPageButtons = 0,
  kPageSensitivity = 1,
  kPageMacro = 2,
  kPageModeSettings = 3,
  kPageHelp = 4,
  kPageCount = 5,
};

struct PageInfo {
  std::string_view tab;        // the tab control of the MainSkin
  std::string_view skinFile;   // device variant 0; empty: the page is not built
  std::string_view skinFile1;  // device variant 1
  int captionTextId;           // -1 for none
};

[[nodiscard]] const std::array<PageInfo, kPageCount>& Pages();

inline constexpr std::string_view kMainSkinFile = "skin_config.ini";

// What building asks of the rest of the main window: the click handlers of the skins and the
// wiring of the two popup menus, each true when the menu had entries to wire.
struct PageHooks {
  SkinClickHandler mainClick;
  std::array<SkinClickHandler, kPageCount> pageClick;
  std::function<bool()> wireButtonMenu;
  std::function<bool()> wireLanguageMenu;
  // A page was built after the others, when it was first opened: it is to show the current
  // texts and values from now on.
  std::function<void(int index)> pageBuilt;
};

class MainPages {
 public:
  MainPages(SkinPlatform platform, TopLevelWindow& owner, std::filesystem::path skinFolder);
  ~MainPages();
  MainPages(const MainPages&) = delete;
  MainPages& operator=(const MainPages&) = delete;

  // Whether the MainSkin's description and Normal picture are there, decoding nothing.
  [[nodiscard]] bool MainSkinPresent() const;
  [[nodiscard]] bool Built() const { return mainSkin_ != nullptr; }
  // Builds the MainSkin and the first page from the skin folder; the other pages are built
  // when they are first opened, so that only what is shown is decoded. True when the MainSkin
  // and the first page were built and every other page's description is there.
  [[nodiscard]] bool BuildPages(int deviceType, const PageHooks& hooks);
  // Starts reading the skin files that BuildPages(deviceType) needs on threads of their own,
  // so that start-up can go on meanwhile. BuildPages takes what was read ahead and reads the
  // rest itself; what it does not take is dropped.
  void ReadAhead(int deviceType);
  // The page, built now if it was not yet (and the pageBuilt hook told); nullptr outside 0..4,
  // before BuildPages, for pages the skin does not have, and when building it failed.
  [[nodiscard]] TSkin* OpenPage(int index);
  // Whether the skin has the page: its tab can be used.
  [[nodiscard]] bool PagePresent(int index) const;
  void DestroyMainSkins();
  // No control of any of the main window's skins stays hovered, pressed or dragged.
  void MainSkinsMouseLeave();

  [[nodiscard]] TSkin* MainSkin() const { return mainSkin_.get(); }
  // nullptr outside 0..4 and for pages that were not built (yet).
  [[nodiscard]] TSkin* PageSkin(int index) const;

  [[nodiscard]] int CurrentPage() const { return currentPage_; }
  void SetCurrentPage(int index) { currentPage_ = index; }

  [[nodiscard]] const std::filesystem::path& SkinFolder() const { return skinFolder_; }
  void SetFontName(std::string name) { platform_.fontName = std::move(name); }
  [[nodiscard]] const std::string& FontName() const { return platform_.fontName; }

 private:
  [[nodiscard]] bool BuildSkins();
  [[nodiscard]] bool FindPages();
  [[nodiscard]] TSkin* BuildPage(int index);
  // `placeholder` names a control that only marks where something else goes.
  [[nodiscard]] std::unique_ptr<TSkin> MakeSkin(std::string_view file, SkinClickHandler handler,
                                                PixelPoint at, std::string_view placeholder = {});
  void SetUpButtonsPage(TSkin& page, const PageHooks& hooks);
  void SetUpSensitivityPage(TSkin& page);
  void SetUpHelpPage(TSkin& page, int deviceType);
  void SetUpMainSkin(TSkin& main, int deviceType, const PageHooks& hooks);
  void LoadProductPictures(TSkin& skin, int deviceType);

  SkinPlatform platform_;
  TopLevelWindow& owner_;
  std::filesystem::path skinFolder_;
  std::unique_ptr<TSkin> mainSkin_;
  std::array<std::unique_ptr<TSkin>, kPageCount> pageSkins_;
  std::array<bool, kPageCount> pagePresent_{};
  PixelPoint pageOrigin_;
  PageHooks hooks_;
  int deviceType_ = 0;
  int currentPage_ = 0;
  std::vector<std::pair<std::string, std::future<std::optional<SkinDescription>>>> readAhead_;
};

}  // namespace qv
