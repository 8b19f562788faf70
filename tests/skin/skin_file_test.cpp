// Description files: the "BUTTONPOS" pattern, the derived properties, images and thumbs.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "skin/skin_file.h"
#include "skin/skin_harness.h"
#include "skin/skin_report.h"

namespace qv {
namespace {

using test::BmpImage;
using test::SkinFolder;

// The C library's own reading of the pattern, on a bounded copy.
ButtonPosEntry Sscanf(const std::string& value) {
  ButtonPosEntry e;
  // The width 4095 leaves room for the terminating NUL in the 4096-byte buffer.
  char name[4096] = {};
  const int n = std::sscanf(value.c_str(), "%4095[^,],%d,%d,%d,%d,%d,%d,%d,%d", name, &e.x, &e.y,
                            &e.w, &e.h, &e.a, &e.b, &e.tx, &e.ty);
  // sscanf returns EOF, a negative value, for an empty string, and that is counted as zero fields.
  e.fields = n < 0 ? 0 : n;
  // The name is kept only when %[^,] matched something; for ",10,20,30,40" it matches nothing, n
  // is 0 and the name stays empty.
  if (e.fields > 0) e.name = name;
  return e;
}

// Fields left unset by either parser keep ButtonPosEntry's defaults, so the defaults must agree as
// well.
TEST(ButtonPos, parse_matchesTheCLibrary) {
  // Expected counts follow sscanf: "Btn1,10,20x,30,40" stops at the x after 20 with 3 fields, %d
  // skips the space, tab and newline in the fifth value, and "Btn1,007,0x10" reads 7 and 0, then
  // fails on x, giving 3 fields.
  const char* values[] = {
      "Btn1,10,20,30,40",
      "Btn1,10,20,30,40,6,0",
      "Btn1,10,20,30,40,-6",
      "Cap,10,20,100,40,15,25,50,10",
      "Btn1,+10, -20,\t30,\n40",
      "Btn1,10,20,30,40,6,0,1,2,3,4",
      "Btn1,10,x,30,40",
      "Btn1,10,20x,30,40",
      "Btn1,10,,30,40",
      "Btn1,10,-,30,40",
      "Btn1,10,+-5,30",
      "Btn1 ,10 ,20",
      "Btn1;10;20",
      ",10,20,30,40",
      "",
      "Name with spaces,1,2,3,4",
      "Btn1,",
      "Btn1,10,20,30,40,",
      "Btn1,007,0x10",
  };
  for (const char* v : values) {
    SCOPED_TRACE(v);
    const ButtonPosEntry mine = ParseButtonPos(v);
    const ButtonPosEntry libc = Sscanf(v);
    EXPECT_EQ(mine.fields, libc.fields);
    EXPECT_EQ(mine.name, libc.name);
    EXPECT_EQ(std::vector<int>({mine.x, mine.y, mine.w, mine.h, mine.a, mine.b, mine.tx, mine.ty}),
              std::vector<int>({libc.x, libc.y, libc.w, libc.h, libc.a, libc.b, libc.tx, libc.ty}));
  }
}

// The parser keeps 259 characters where Sscanf keeps up to 4095, so long names are checked here
// instead; h = 4 shows parsing goes on after the cut.
TEST(ButtonPos, parse_longName_keepsItsFirst259Characters) {
  const std::string name(300, 'n');
  const ButtonPosEntry e = ParseButtonPos(name + ",1,2,3,4");
  EXPECT_EQ(e.name, name.substr(0, 259));
  EXPECT_EQ(e.h, 4);
}

TEST(ButtonPos, control_derivedRectanglesAndSlants) {
  struct Case {
    const char* value;
    PixelRect rect, text;
    int slantX, slantY;
  };
  // The base rectangle is x, y, x + w, y + h, so 10,20,30,40 gives {10,20,40,60}. A slant of 6
  // moves the text's left edge to 16, and -6 moves its right edge to 34. In the nine-field form a,
  // b place the text and tx, ty size it: 15 + 50 = 65 and 25 + 10 = 35.
  const Case cases[] = {
      {"Btn1,10,20,30,40", {10, 20, 40, 60}, {10, 20, 40, 60}, 0, 0},
      {"Btn1,10,20,30,40,6,0", {10, 20, 40, 60}, {16, 20, 40, 60}, 6, 0},
      {"Btn1,10,20,30,40,-6", {10, 20, 40, 60}, {10, 20, 34, 60}, -6, 0},
      {"Cap,10,20,100,40,15,25,50,10", {10, 20, 110, 60}, {15, 25, 65, 35}, 0, 0},
      // Too wide for the control: only the vertical extent is taken.
      {"Cap,10,20,100,40,15,25,200,10", {10, 20, 110, 60}, {10, 25, 110, 35}, 0, 0},
      // One of tx, ty not negative is enough for the text-rectangle form.
      {"Cap,10,20,100,40,15,25,-1,10", {10, 20, 110, 60}, {10, 25, 110, 35}, 0, 0},
  };
  // Only the size matters here: 200x100 holds every case's rectangle, the widest ending at 110,
  // 60.
  const Bitmap normal(200, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TSkinButton b = ControlFromEntry(ParseButtonPos(c.value), normal);
    EXPECT_EQ(b.BaseRect, c.rect);
    EXPECT_EQ(b.TextRect, c.text);
    EXPECT_EQ(b.SlantX, c.slantX);
    EXPECT_EQ(b.SlantY, c.slantY);
    EXPECT_EQ(b.MainPart.rect, c.rect);
  }
}

TEST(SkinFile, read_skipsEmptyNamesAndSizesAndKeepsDuplicatesInOrder) {
  // The zero width, the empty name and the height of -1 are all skipped. Both Dup entries stay,
  // FindButton returns the first one and matches the case exactly.
  test::SkinHarness h({"Btn1,10,20,0,40", ",10,20,30,40", "Btn1,10,20,30,-1", "A,1,1,5,5",
                       "Dup,10,10,5,5", "Dup,50,50,5,5", "Z,1,1,1,1"});
  ASSERT_TRUE(h.Created());
  std::vector<std::string> names;
  for (const auto& c : h.Skin().Buttons()) names.push_back(c.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "Dup", "Dup", "Z"}));
  EXPECT_EQ(h.Skin().FindButton("Dup")->BaseRect, (PixelRect{10, 10, 15, 15}));
  EXPECT_EQ(h.Skin().FindButton("dup"), nullptr);
}

TEST(SkinFile, read_backColourFromNormalCentreAndInvertedTextColour) {
  SkinFolder folder;
  BmpImage normal = BmpImage::Filled(50, 50, 0x000000);
  // The centre is x = 10 + 31/2 = 25 and y = 20 + 5/2 = 22.
  normal.At(25, 22) = 0x3C2B1A;  // (10 + 31/2, 20 + 5/2), halves truncated
  folder.WriteBmp("n.bmp", normal);
  folder.Write("s.ini", "[screen]\nnormal=n.bmp\n[buttonpos]\n1=B,10,20,31,5\n");
  const auto d = ReadSkinDescription(folder.Path(), "s.ini");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->controls.size(), 1u);
  const TSkinButton& b = d->controls[0];
  EXPECT_EQ(b.BackColor, 0x3C2B1Au);
  // The text colour is every byte inverted: 0xFFFFFF - 0x3C2B1A = 0xC3D4E5.
  EXPECT_EQ(b.TextColor, 0xC3D4E5u);
  EXPECT_EQ(b.NormalFont.colour, 0xC3D4E5u);
  EXPECT_EQ(b.DisableFont.colour, 0xC3D4E5u);
}

// Three cases: no description, no Normal key, and a Normal picture that cannot be decoded.
TEST(SkinFile, read_missingDescriptionOrNormal_createsNoSkin) {
  SkinFolder folder;
  EXPECT_FALSE(ReadSkinDescription(folder.Path(), "none.ini"));
  folder.Write("nonormal.ini", "[SCREEN]\nOver=over.bmp\n[BUTTONPOS]\n1=A,1,1,5,5\n");
  folder.WriteBmp("over.bmp", BmpImage::Filled(4, 4, 0));
  EXPECT_FALSE(ReadSkinDescription(folder.Path(), "nonormal.ini"));
  folder.Write("broken.ini", "[SCREEN]\nNormal=broken.jpg\n");
  folder.Write("broken.jpg", "not a picture");
  EXPECT_FALSE(ReadSkinDescription(folder.Path(), "broken.ini"));
}

// Presence needs a Normal name that is an existing file and nothing more. "." names the folder
// itself and fails, while broken.jpg passes because nothing is decoded.
TEST(SkinFile, present_needsTheDescriptionAndANormalFileButDecodesNothing) {
  SkinFolder folder;
  folder.WriteBmp("n.bmp", BmpImage::Filled(4, 4, 0));
  folder.Write("ok.ini", "[screen]\nnormal=n.bmp\n");
  folder.Write("nonormal.ini", "[SCREEN]\nOver=n.bmp\n");
  folder.Write("gone.ini", "[SCREEN]\nNormal=gone.bmp\n");
  folder.Write("folder.ini", "[SCREEN]\nNormal=.\n");
  folder.Write("broken.ini", "[SCREEN]\nNormal=broken.jpg\n");
  folder.Write("broken.jpg", "not a picture");
  const struct {
    const char* file;
    bool present;
  } cases[] = {{"ok.ini", true},    {"none.ini", false},   {"nonormal.ini", false},
               {"gone.ini", false}, {"folder.ini", false}, {"broken.ini", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(SkinDescriptionPresent(folder.Path(), c.file), c.present) << c.file;
  }
}

TEST(SkinFile, read_eachStatePictureInItsPlaceAndProblemsInKeyOrder) {
  SkinFolder folder;
  folder.WriteBmp("n.bmp", BmpImage::Filled(4, 4, 0x0000A1));
  folder.WriteBmp("o.bmp", BmpImage::Filled(4, 4, 0x0000A2));
  folder.WriteBmp("d.bmp", BmpImage::Filled(4, 4, 0x0000A3));
  folder.Write("broken.jpg", "not a picture");
  folder.Write("all.ini", "[SCREEN]\nNormal=n.bmp\nOver=o.bmp\nDown=d.bmp\nDisable=n.bmp\n");
  folder.Write("some.ini", "[SCREEN]\nNormal=n.bmp\nOver=gone.bmp\nDisable=broken.jpg\n");
  const auto all = ReadSkinDescription(folder.Path(), "all.ini");
  ASSERT_TRUE(all);
  const SkinImages& i = all->images;
  ASSERT_TRUE(i.normal && i.over && i.down && i.disable);
  EXPECT_EQ(i.normal->Pixel(0, 0), 0x0000A1u);
  EXPECT_EQ(i.over->Pixel(0, 0), 0x0000A2u);
  EXPECT_EQ(i.down->Pixel(0, 0), 0x0000A3u);
  // Disable names n.bmp as well, so it shows Normal's colour.
  EXPECT_EQ(i.disable->Pixel(0, 0), 0x0000A1u);

  std::vector<SkinProblem> problems;
  const auto some = ReadSkinDescription(folder.Path(), "some.ini", &problems);
  ASSERT_TRUE(some);
  EXPECT_FALSE(some->images.over);
  EXPECT_FALSE(some->images.down);
  EXPECT_FALSE(some->images.disable);
  ASSERT_GE(problems.size(), 2u);
  // Problems come in key order, Over before Disable, whatever else the list may hold.
  EXPECT_EQ(problems[0].text, "Over image missing or undecodable: gone.bmp");
  EXPECT_EQ(problems[1].text, "Disable image missing or undecodable: broken.jpg");
}

TEST(SkinFile, read_thumbsWithTheirKeyPixels) {
  SkinFolder folder;
  folder.WriteBmp("n.bmp", BmpImage::Filled(4, 4, 0));
  folder.Write("s.ini", "[SCREEN]\nNormal=n.bmp\n");
  // 5x3 thumbs whose only distinct pixels are the four key positions of the table.
  BmpImage thumb = BmpImage::Filled(5, 3, 0x111111);
  thumb.At(0, 1) = 0x0000A1;  // up: middle of the left edge
  thumb.At(4, 1) = 0x0000A2;  // down: middle of the right edge
  thumb.At(2, 0) = 0x0000A3;  // left: middle of the top edge
  thumb.At(2, 2) = 0x0000A4;  // right: middle of the bottom edge
  // No thumb file is written at index kThumbDownDisabled.
  for (int i = 0; i < kThumbImageCount; ++i) {
    if (i != kThumbDownDisabled) folder.WriteBmp(std::string(ThumbFileName(i)), thumb);
  }
  const auto d = ReadSkinDescription(folder.Path(), "s.ini");
  ASSERT_TRUE(d);
  const auto& keys = d->images.thumbKeys;
  EXPECT_EQ(keys[kThumbUp], 0x0000A1u);
  // Both up thumbs take the middle of the left edge: x 0, y 3/2 = 1.
  EXPECT_EQ(keys[kThumbUpDisabled], 0x0000A1u);
  EXPECT_EQ(keys[kThumbDown], 0x0000A2u);
  // A thumb with no file has neither a picture nor a key colour.
  EXPECT_FALSE(keys[kThumbDownDisabled]);
  EXPECT_FALSE(d->images.thumbs[kThumbDownDisabled]);
  EXPECT_EQ(keys[kThumbLeft], 0x0000A3u);
  EXPECT_EQ(keys[kThumbRightDisabled], 0x0000A4u);
}

TEST(SkinFile, read_namesFromTheFileStayInsideTheFolder) {
  SkinFolder folder;
  folder.WriteBmp("sub/n.bmp", BmpImage::Filled(4, 4, 0xABCDEF));
  // The backslash is read as a folder separator, and the absolute mask name is placed under the
  // skin folder.
  folder.Write("s.ini", "[SCREEN]\nNormal=sub\\n.bmp\nMask=/etc/passwd\n");
  const auto d = ReadSkinDescription(folder.Path(), "s.ini");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->images.normal->Pixel(0, 0), 0xABCDEFu);
  EXPECT_EQ(d->maskPath, folder.Path() / "etc/passwd");
}

TEST(SkinReport, check_printsControlsAndProblems) {
  SkinFolder folder;
  BmpImage normal = BmpImage::Filled(100, 80, 0x3C2B1A);
  folder.WriteBmp("n.bmp", normal);
  folder.WriteBmp("o.bmp", BmpImage::Filled(10, 10, 0));
  folder.Write("s.ini",
               "[SCREEN]\nNormal=n.bmp\nOver=o.bmp\nDown=gone.bmp\n[BUTTONPOS]\n"
               "1=Btn1,10,20,30,40,6,0\n2=Cap,10,20,60,40,15,25,50,10\n");
  const SkinReport r = CheckSkin(folder.Path(), "s.ini");
  EXPECT_TRUE(r.created);
  // Each line holds the name, the base and text rectangles, the slants and the back colour, which
  // prints 0x3C2B1A as 1a2b3c, lowest byte first.
  EXPECT_EQ(r.out,
            "Btn1\t10 20 40 60\t16 20 40 60\t6 0\t1a2b3c\n"
            "Cap\t10 20 70 60\t15 25 65 35\t0 0\t1a2b3c\n");
  // The 10x10 Over picture is reported against Normal's 100x80; no thumbs were written, so
  // scroll_arrow_up.bmp is reported as well.
  EXPECT_NE(r.errors.find("Over image is 10x10"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("gone.bmp"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("scroll_arrow_up.bmp"), std::string::npos) << r.errors;
  EXPECT_FALSE(CheckSkin(folder.Path(), "missing.ini").created);
}

}  // namespace
}  // namespace qv
