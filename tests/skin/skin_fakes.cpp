/*
 * Builds the skin folders the tests read and a harness that loads a skin from one. WriteBmp
 * encodes a BmpImage and writes it under the temporary folder, creating subfolders on the way.
 * SkinHarness writes the four state pictures, the thumbs and a skin.ini, then Create builds the
 * skin over the fake cursor, text and clock ports. The WithDoubles constructor first runs the
 * plain one, discards that skin, adds @2x pictures and creates again at the requested scale. Each
 * click is recorded by control name before any onClick handler runs.
 */
#include "skin/skin_fakes.h"

#include <cstdlib>

#include "skin/skin_button.h"
#include "skin/skin_file.h"

namespace qv::test {

void SkinFolder::WriteBmp(const std::string& name, const BmpImage& image,
                          const BmpOptions& options) const {
  // Names may hold folders, as in "sub/n.bmp", so the parent folder is made first.
  std::filesystem::create_directories((Path() / name).parent_path());
  // A failed write ends the run at once, since every later check would read a missing or partial
  // file.
  if (!WriteBytes(Path() / name, EncodeBmp(image, options))) std::abort();
}

void SkinFolder::WriteThumbs(int w, int h, std::uint32_t colour, std::uint32_t key) const {
  // One picture per thumb index, stored under that index's ThumbFileName.
  for (int i = 0; i < kThumbImageCount; ++i) {
    BmpImage img = BmpImage::Filled(w, h, colour);
    // The key pixel of each thumb, and the whole border ring, is the key colour.
    for (int x = 0; x < w; ++x) img.At(x, 0) = img.At(x, h - 1) = key;
    // The column pass rewrites the corners with the same key, so for w = 5, h = 3 the ring is 12
    // pixels and only the 3x1 centre keeps `colour`.
    for (int y = 0; y < h; ++y) img.At(0, y) = img.At(w - 1, y) = key;
    WriteBmp(std::string(ThumbFileName(i)), img);
  }
}

}  // namespace qv::test

#include "skin/skin_harness.h"

namespace qv::test {

SkinHarness::SkinHarness(const std::vector<std::string>& buttonPos, const std::string& screen,
                         double scale) {
  window.scale = scale;
  folder.WriteBmp("normal.bmp", BmpImage::Filled(kSkinWidth, kSkinHeight, kNormal));
  folder.WriteBmp("over.bmp", BmpImage::Filled(kSkinWidth, kSkinHeight, kOver));
  folder.WriteBmp("down.bmp", BmpImage::Filled(kSkinWidth, kSkinHeight, kDown));
  folder.WriteBmp("disable.bmp", BmpImage::Filled(kSkinWidth, kSkinHeight, kDisable));
  folder.WriteThumbs(kThumbW, kThumbH, kThumb, kThumbKey);
  // `screen` goes in verbatim, so it must be empty or end with a newline for [BUTTONPOS] to start
  // its own line.
  std::string ini = "[SCREEN]\n" + screen + "[BUTTONPOS]\n";
  for (std::size_t i = 0; i < buttonPos.size(); ++i) {
    // Keys are numbered from 1 in the vector's order: {"A,1,1,5,5", "B,2,2,5,5"} becomes
    // 1=A,1,1,5,5 and 2=B,2,2,5,5.
    ini += std::to_string(i + 1) + "=" + buttonPos[i] + "\n";
  }
  folder.Write("skin.ini", ini);
  Create();
}

SkinHarness::SkinHarness(const std::vector<std::string>& buttonPos, WithDoubles doubles)
    : SkinHarness(buttonPos) {
  // Made again below on the scaled window, from the folder with its @2x pictures.
  skin_.reset();
  // The first skin's views are cleared too, so the second Create starts from an empty window.
  window.views.clear();
  for (int i = 0; i < kThumbImageCount; ++i) {
    BmpImage img = BmpImage::Filled(2 * kThumbW, 2 * kThumbH, kThumb);
    for (int x = 0; x < 2 * kThumbW; ++x) img.At(x, 0) = img.At(x, 2 * kThumbH - 1) = kThumbKey;
    for (int y = 0; y < 2 * kThumbH; ++y) img.At(0, y) = img.At(2 * kThumbW - 1, y) = kThumbKey;
    const std::string name(ThumbFileName(i));
    folder.WriteBmp(name.substr(0, name.size() - 4) + "@2x.bmp", img);
  }
  // Only three state pictures get @2x files; disable.bmp has none.
  folder.WriteBmp("normal@2x.bmp", BmpImage::Filled(2 * kSkinWidth, 2 * kSkinHeight, kNormal2x));
  folder.WriteBmp("over@2x.bmp", BmpImage::Filled(2 * kSkinWidth, 2 * kSkinHeight, kOver2x));
  folder.WriteBmp("down@2x.bmp", BmpImage::Filled(2 * kSkinWidth, 2 * kSkinHeight, kDown2x));
  // The scale changes only after every @2x file exists, just before the skin is created again.
  window.scale = doubles.scale;
  Create();
}

void SkinHarness::Create() {
  SkinPlatform platform;
  platform.cursor = &cursor;
  platform.text = &text;
  platform.loop = &clock;
  skin_ = TSkin::CreateSkin(
      platform, folder.Path(), "skin.ini", window,
      [this](TSkin& s, TSkinButton& c) {
        // The name is pushed before the handler runs, so a handler already sees its own click in
        // `clicks`.
        clicks.push_back(c.Name);
        if (onClick) onClick(s, c);
      },
      0, 0);
}

}  // namespace qv::test
