// The default skin as the windows find it: each description file names its pictures and lists
// every control its window looks up, where the engine can paint, cut out and hit it.

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <set>

#include "base/ini_file.h"
#include "skins/skin_description.h"

namespace qv::test {
namespace {

// Each path the tests read is built by appending to this build-time directory. kSkinDir ends in a
// slash, so bare file names from the descriptions can be appended to it directly.
const std::string kDataDir = QV217R_SOURCE_DATA_DIR;
const std::string kSkinDir = kDataDir + "/skins/";

// What each window looks up by name, and what the engine demands of its special controls.
struct SkinFile {
  std::string file;
  std::vector<std::string> controls;
  // The variant is added to the thumb index in sliderTracks_fitTheirThumbs. On a horizontal track,
  // 0 picks the up arrow and 1 the down arrow; on a vertical track they pick the left and right
  // arrows.
  std::vector<std::pair<std::string, int>> sliders;  // name, thumb variant (0 up, 1 down)
  std::vector<std::string> spins;
  // Each named place must measure at least 18 by 60 pixels in editPlaces_holdATenPointLine.
  std::vector<std::string> edits;  // places of native single-line edits
  // This must agree with whether the description names a mask;
  // mask_keepsEveryControlInsideTheWindow asserts that before checking any pixel.
  bool shaped = false;  // a window of its own with cut corners; pages take the frame's place
};

// googletest prints a parameter through this overload, so a failing case names its description
// file instead of dumping the struct's bytes.
void PrintTo(const SkinFile& f, std::ostream* os) {
  *os << f.file;
}

// Builds stem1 through stemN; for example, Numbered("Btn", 3) gives Btn1, Btn2, Btn3. A count of
// zero or less gives an empty list.
std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) names.push_back(stem + std::to_string(n));
  return names;
}

// Concatenates the parts in argument order and keeps duplicates.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The five controls of one speed setting: the caption, its slow and fast labels, the slider and
// the spin. For example, SpeedRow("Caption X", "S", "P") gives "Caption X", "Caption X slow",
// "Caption X fast", "S", "P".
std::vector<std::string> SpeedRow(const std::string& caption, const std::string& slider,
                                  const std::string& spin) {
  return {caption, caption + " slow", caption + " fast", slider, spin};
}

const std::vector<std::string> kSetupCommon = {"Caption Title", "OK", "Cancel", "Exit"};
// Shared by both repeat dialogs; only skin_fire_button.ini also lists "btn" among its native
// edits.
const std::vector<std::string> kRepeatControls = {
    "btn", "speed", "times", "Caption Button", "Caption Times", "Caption Times Hint"};

// One entry per description file, and each becomes its own instance of the DefaultSkin suite. Both
// button pages expect the same fourteen names, Btn1 to Btn7 and BtnExt1 to BtnExt7. The nine
// sliders, six DPI ones with variant 0 and three speed ones with variant 1, belong to the
// sensitivity page alone.
std::vector<SkinFile> SkinFiles() {
  const std::vector<std::string> buttons = Join({Numbered("Btn", 7), Numbered("BtnExt", 7)});
  std::vector<std::pair<std::string, int>> sliders;
  for (const std::string& dpi : Numbered("DPI", 6)) sliders.emplace_back(dpi, 0);
  sliders.emplace_back("Slider Pointer Speed", 1);
  sliders.emplace_back("Slider Double Click Speed", 1);
  sliders.emplace_back("Scroll speed", 1);
  return {
      {.file = "skin_config.ini",
       .controls = Join({{"Page position",
                          "Buttons",
                          "Sensitivity",
                          "Macro",
                          "Mode Settings",
                          "Help",
                          "BUTTON_OK",
                          "BUTTON_APPLY",
                          "BUTTON_CANCEL",
                          "BUTTON_MIN",
                          "BUTTON_EXIT",
                          "Reset",
                          "Load",
                          "Save",
                          "Create",
                          "Edit",
                          "Language",
                          "WWW",
                          "Caption Game Profile",
                          "Software Version",
                          "MouseImage"},
                         Numbered("Profile", 5),
                         {"Profile 1 name", "Profile 2 name", "Profile 3 name", "Profile 4 name",
                          "Profile 5 name"}}),
       .sliders = {},
       .spins = {},
       .edits = {},
       .shaped = true},
      {.file = "skin_main_control.ini",
       .controls = buttons,
       .sliders = {},
       .spins = {},
       .edits = {},
       .shaped = false},
      {.file = "skin_l_main_control.ini",
       .controls = buttons,
       .sliders = {},
       .spins = {},
       .edits = {},
       .shaped = false},
      {.file = "skin_sensitivity.ini",
       .controls =
           Join({Numbered("DPICheck", 6),
                 Numbered("Mode", 6),
                 Numbered("DPI", 6),
                 {"125Hz", "250Hz", "500Hz", "1000Hz", "Caption Polling Rate",
                  "Enhance pointer precision", "Radio one page", "Radio scrollspeed_ON_OFF"},
                 SpeedRow("Caption Pointer Speed", "Slider Pointer Speed", "Spin Pointer Speed"),
                 SpeedRow("Caption Double Click Speed", "Slider Double Click Speed",
                          "Spin Double Click Speed"),
                 SpeedRow("Caption Scroll speed", "Scroll speed", "Spin scroll speed")}),
       .sliders = sliders,
       .spins = {"Spin Pointer Speed", "Spin Double Click Speed", "Spin scroll speed"},
       .edits = {},
       .shaped = false},
      {.file = "skin_help_control.ini",
       .controls = {"Caption SwHw Information", "Firmware Version", "Software Version", "Online",
                    "WWW", "MouseImage", "WebImage", "HintImage"},
       .sliders = {},
       .spins = {},
       .edits = {},
       .shaped = false},
      {.file = "skin_message.ini",
       .controls = {"Caption Title", "Message", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_EXIT"},
       .sliders = {},
       .spins = {},
       .edits = {},
       .shaped = true},
      {.file = "skin_shortcut.ini",
       .controls = Join({kSetupCommon, {"None", "Ctrl", "Shift", "Alt", "Win+", "Single Key"}}),
       .sliders = {},
       .spins = {},
       .edits = {"Single Key"},
       .shaped = true},
      {.file = "skin_fire_click.ini",
       .controls = Join({kSetupCommon, kRepeatControls}),
       .sliders = {},
       .spins = {},
       .edits = {"speed", "times"},
       .shaped = true},
      {.file = "skin_fire_button.ini",
       .controls = Join({kSetupCommon, kRepeatControls}),
       .sliders = {},
       .spins = {},
       .edits = {"btn", "speed", "times"},
       .shaped = true},
      {.file = "skin_profile.ini",
       .controls = {"Profile name", "Gaming path to executeable", "browser1", "OK", "Cancel",
                    "Exit"},
       .sliders = {},
       .spins = {},
       .edits = {"Profile name", "Gaming path to executeable"},
       .shaped = true},
  };
}

// Names are taken relative to the skin folder. A missing or undecodable file yields a null QImage,
// which every caller asserts against.
QImage LoadImage(const std::string& name) {
  return QImage(QString::fromStdString(kSkinDir + name));
}

// Judges the format by content, not by extension: only a file that opens and starts with the two
// bytes "BM" counts as a bitmap. A shorter or unreadable file counts as not a bitmap.
bool IsBmpFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) && file.read(2) == "BM";
}

// Each test reads one description file, and SetUp loads its Normal picture, which the sizes and
// mask checks measure against. A fatal failure in SetUp skips the test body.
class DefaultSkin : public ::testing::TestWithParam<SkinFile> {
 protected:
  void SetUp() override {
    // An empty result means the file could not be read as a description; the file name is streamed
    // into the failure.
    auto read = ReadSkinDescription(kSkinDir + GetParam().file);
    ASSERT_TRUE(read.has_value()) << GetParam().file;
    skin_ = *read;
    normal_ = LoadImage(skin_.normal);
    ASSERT_FALSE(normal_.isNull()) << "Normal image of " << GetParam().file;
  }

  SkinDescription skin_;
  QImage normal_;
};

TEST_P(DefaultSkin, stateImages_haveTheNormalImageSize) {
  // Over, Down and Disable must all be named and decode to exactly the Normal picture's size. An
  // empty name stops the test before any loading.
  for (const std::string& name : {skin_.over, skin_.down, skin_.disable}) {
    ASSERT_FALSE(name.empty());
    const QImage image = LoadImage(name);
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.size(), normal_.size()) << name;
  }
}

// The engine decodes a file as JPEG only when its name ends in lower-case .jpg or .jpeg, and
// reads everything else as a Windows bitmap.
TEST_P(DefaultSkin, images_formatMatchesTheirNames) {
  for (const std::string& name :
       {skin_.normal, skin_.over, skin_.down, skin_.disable, skin_.mask}) {
    // An absent mask or state picture has an empty name and is skipped, so unshaped windows pass.
    if (name.empty()) continue;
    // ends_with is case-sensitive, so a name such as "A.JPG" counts as a bitmap name and must
    // start with "BM".
    const bool jpegName = name.ends_with(".jpg") || name.ends_with(".jpeg");
    EXPECT_EQ(IsBmpFile(kSkinDir + name), !jpegName) << name;
  }
}

TEST_P(DefaultSkin, expectedControls_arePresentOnce) {
  for (const std::string& name : GetParam().controls) {
    // Zero means the window's lookup would find nothing; two means the name is ambiguous.
    EXPECT_EQ(skin_.Count(name), 1) << name;
  }
}

TEST_P(DefaultSkin, controls_lieInsideThePicture) {
  // A rectangle at the origin the size of Normal; every painted row of every entry must lie wholly
  // within it.
  const QRect picture(QPoint(0, 0), normal_.size());
  for (const SkinEntry& e : skin_.entries) {
    for (const QRect& row : PaintedRows(e)) EXPECT_TRUE(picture.contains(row)) << e.name;
  }
}

// Overlapping controls would paint over each other and steal each other's clicks.
TEST_P(DefaultSkin, controls_doNotOverlap) {
  // Each unordered pair is tested once, since j starts after i. The ASSERT ends the test at the
  // first overlapping pair and names both entries.
  for (std::size_t i = 0; i < skin_.entries.size(); ++i) {
    for (std::size_t j = i + 1; j < skin_.entries.size(); ++j) {
      for (const QRect& a : PaintedRows(skin_.entries[i])) {
        for (const QRect& b : PaintedRows(skin_.entries[j])) {
          ASSERT_FALSE(a.intersects(b)) << skin_.entries[i].name << " / " << skin_.entries[j].name;
        }
      }
    }
  }
}

// A text rectangle that leaves its control is silently ignored by the engine.
TEST_P(DefaultSkin, textRectangles_lieInsideTheirControls) {
  for (const SkinEntry& e : skin_.entries) {
    // A null text rectangle means the entry gives none, so there is nothing to contain.
    if (e.textRect.isNull()) continue;
    EXPECT_TRUE(e.rect.contains(e.textRect)) << e.name;
  }
}

TEST_P(DefaultSkin, mask_keepsEveryControlInsideTheWindow) {
  // A mask must be named exactly when the window is marked shaped, in both directions.
  ASSERT_EQ(!skin_.mask.empty(), GetParam().shaped);
  if (skin_.mask.empty()) return;
  const QImage mask = LoadImage(skin_.mask).convertToFormat(QImage::Format_RGB32);
  // Equal sizes let mask pixels be read at the controls' own coordinates.
  ASSERT_EQ(mask.size(), normal_.size());
  // Pure white counts as outside the window; any other colour under a painted pixel passes. The
  // conversion to RGB32 above makes pixel() comparable with qRgb whatever the file's bit depth.
  const QRgb outside = qRgb(255, 255, 255);
  for (const SkinEntry& e : skin_.entries) {
    for (const QRect& row : PaintedRows(e)) {
      // QRect's bottom and right are inclusive, hence the <= bounds.
      for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
          ASSERT_NE(mask.pixel(x, y), outside) << e.name << " at " << x << "," << y;
        }
      }
    }
  }
}

// A slider whose track is smaller than its thumb loses the thumb.
TEST_P(DefaultSkin, sliderTracks_fitTheirThumbs) {
  // The index is (vertical ? 2 : 0) + variant, so order matters. A 100x10 track with variant 1
  // loads scroll_arrow_down.bmp; a 10x100 track with variant 0 loads scroll_arrow_left.bmp.
  const char* const thumbs[] = {"scroll_arrow_up.bmp", "scroll_arrow_down.bmp",
                                "scroll_arrow_left.bmp", "scroll_arrow_right.bmp"};
  for (const auto& [name, variant] : GetParam().sliders) {
    const SkinEntry* e = skin_.Find(name);
    ASSERT_NE(e, nullptr) << name;
    // A square track counts as horizontal.
    const bool vertical = e->rect.height() > e->rect.width();
    const QImage thumb = LoadImage(thumbs[(vertical ? 2 : 0) + variant]);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_GE(e->rect.width(), thumb.width()) << name;
    EXPECT_GE(e->rect.height(), thumb.height()) << name;
  }
}

// The number sits left of the 16-pixel arrow column; "-5" and "10" need about 20 pixels more.
TEST_P(DefaultSkin, spins_leaveRoomForTheirNumber) {
  for (const std::string& name : GetParam().spins) {
    const SkinEntry* e = skin_.Find(name);
    ASSERT_NE(e, nullptr) << name;
    // The width must be at least 37 pixels, and the height at least 16.
    EXPECT_GE(e->rect.width(), 17 + 20) << name;
    EXPECT_GE(e->rect.height(), 2 * 8) << name;  // two arrows of at least 8 pixels
  }
}

// A native edit is narrowed to the font's height plus 4: a 10-point line needs 18 pixels.
TEST_P(DefaultSkin, editPlaces_holdATenPointLine) {
  for (const std::string& name : GetParam().edits) {
    const SkinEntry* e = skin_.Find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_GE(e->rect.height(), 18) << name;
    EXPECT_GE(e->rect.width(), 60) << name;
  }
}

// googletest case names allow only letters, digits and underscores. The extension is cut at the
// first dot and every other character becomes an underscore, so "skin_l_main_control.ini" becomes
// "skin_l_main_control". The cast avoids passing a negative char to isalnum.
std::string CaseName(const ::testing::TestParamInfo<SkinFile>& info) {
  std::string name = info.param.file.substr(0, info.param.file.find('.'));
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(SkinFolder, DefaultSkin, ::testing::ValuesIn(SkinFiles()), CaseName);

// Each page's Normal picture must match the frame's "Page position" rectangle exactly in width and
// height.
TEST(DefaultSkinPages, pages_fillThePagePosition) {
  const auto frame = ReadSkinDescription(kSkinDir + "skin_config.ini");
  ASSERT_TRUE(frame.has_value());
  const SkinEntry* place = frame->Find("Page position");
  ASSERT_NE(place, nullptr);
  for (const char* page : {"skin_main_control.ini", "skin_l_main_control.ini",
                           "skin_sensitivity.ini", "skin_help_control.ini"}) {
    const auto skin = ReadSkinDescription(kSkinDir + page);
    ASSERT_TRUE(skin.has_value()) << page;
    EXPECT_EQ(LoadImage(skin->normal).size(), place->rect.size()) << page;
  }
}

// The engine copies a product picture into its control from the picture's top-left corner.
TEST(DefaultSkinPictures, productPictures_coverTheirControls) {
  // Checks both prefixes against all three controls in both descriptions; a description without a
  // given Image control skips it. The file name is assembled, for example "J52_" + "Mouse" +
  // ".jpg".
  for (const char* file : {"skin_config.ini", "skin_help_control.ini"}) {
    const auto skin = ReadSkinDescription(kSkinDir + file);
    ASSERT_TRUE(skin.has_value()) << file;
    for (const char* variant : {"J52_", "J58_"}) {
      for (const std::string control : {"Mouse", "Web", "Hint"}) {
        const SkinEntry* e = skin->Find(control + "Image");
        if (e == nullptr) continue;
        const QImage picture = LoadImage(variant + control + ".jpg");
        ASSERT_FALSE(picture.isNull()) << variant << control;
        EXPECT_GE(picture.width(), e->rect.width()) << file << " " << variant << control;
        EXPECT_GE(picture.height(), e->rect.height()) << file << " " << variant << control;
      }
    }
  }
}

TEST(DefaultSkinThumbs, keyPixel_isOutsideTheThumb) {
  struct Thumb {
    const char* stem;
    // Within each axis: 0 is the first pixel, 1 is size / 2 and 2 is size - 1, as at computes
    // below. For an 8-pixel-high up thumb, the key is at (0, 4).
    int keyX, keyY;  // as fractions of the size: 0 first, 1 middle, 2 last
  };
  const Thumb thumbs[] = {{"scroll_arrow_up", 0, 1},
                          {"scroll_arrow_down", 2, 1},
                          {"scroll_arrow_left", 1, 0},
                          {"scroll_arrow_right", 1, 2}};
  auto at = [](int where, int size) { return where == 0 ? 0 : where == 1 ? size / 2 : size - 1; };
  for (const Thumb& t : thumbs) {
    // Both the normal and the "_dis" file of each thumb must be bitmaps and pass the same checks.
    for (const std::string suffix : {"", "_dis"}) {
      const std::string file = t.stem + suffix + ".bmp";
      ASSERT_TRUE(IsBmpFile(kSkinDir + file)) << file;
      const QImage thumb = LoadImage(file).convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(thumb.isNull()) << file;
      const QRgb key = thumb.pixel(at(t.keyX, thumb.width()), at(t.keyY, thumb.height()));
      EXPECT_NE(thumb.pixel(thumb.width() / 2, thumb.height() / 2), key) << file;
      int shown = 0;
      for (int y = 0; y < thumb.height(); ++y) {
        for (int x = 0; x < thumb.width(); ++x) shown += thumb.pixel(x, y) != key ? 1 : 0;
      }
      // More than half of the pixels must differ from the key colour; a 10x10 thumb needs at least
      // 51.
      EXPECT_GT(shown, thumb.width() * thumb.height() / 2) << file;
    }
  }
}

// Reads every frame of the icon file and collects the widths of its square frames. A frame that
// cannot be reached ends the scan, and one that fails to decode is skipped.
std::set<int> IconSizes(const std::string& path, QImage* smallest) {
  QImageReader reader(QString::fromStdString(path), "ico");
  std::set<int> sizes;
  for (int i = 0; i < reader.imageCount(); ++i) {
    if (!reader.jumpToImage(i)) break;
    const QImage image = reader.read();
    if (image.isNull()) continue;
    // A later 16-pixel-wide frame replaces an earlier one, so the last wins; the frame need not be
    // square.
    if (image.width() == 16) *smallest = image;
    if (image.width() == image.height()) sizes.insert(image.width());
  }
  return sizes;
}

TEST(DefaultTrayIcons, bothIcons_carry16_24And32Pixels) {
  QImage connected;
  QImage unplugged;
  const std::set<int> wanted = {16, 24, 32};
  // The pair is copied, but its pointer still writes into the local image declared above.
  for (auto [file, image] : {std::pair{"Icon.ico", &connected}, {"IconUnplug.ico", &unplugged}}) {
    const std::set<int> sizes = IconSizes(kDataDir + "/" + file, image);
    for (int size : wanted) EXPECT_TRUE(sizes.contains(size)) << file << " " << size;
  }
  ASSERT_FALSE(connected.isNull());
  // QImage equality compares pixels, so the two 16-pixel frames must look different. An icon
  // without such a frame leaves its image null, which also differs from a loaded one.
  EXPECT_NE(connected, unplugged);
}

TEST(DefaultConfigTemplate, addresses_areHttpsAndLanguageIsLeftOut) {
  const auto ini = IniFile::Load(kDataDir + "/config-set.ini");
  ASSERT_TRUE(ini.has_value());
  for (const char* key : {"WWW", "Online", "Online1"}) {
    EXPECT_TRUE(ini->GetString("Setting", key, "").starts_with("https://")) << key;
  }
  // A "Language" here would hide the one language.ini seeds a fresh config.ini with.
  EXPECT_FALSE(ini->Get("Setting", "Language").has_value());
  // The template must hold the string "0" exactly; a missing key yields "" and fails.
  EXPECT_EQ(ini->GetString("Setting", "CurrentProfile", ""), "0");
}

}  // namespace
}  // namespace qv::test
