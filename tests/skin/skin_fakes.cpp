#include "skin/skin_fakes.h"

#include <algorithm>
#include <fstream>
#include <random>

#include "skin/skin_file.h"

namespace qv::test {

std::vector<std::u16string> BoxTextRenderer::Lines(const PixelRect& rect, std::u16string_view text,
                                                   const TextFont& font, unsigned format) {
  const int cw = std::max(font.sizePt, 1);
  if (!(format & kTextWordBreak) || (format & kTextSingleLine)) return {std::u16string(text)};
  std::vector<std::u16string> lines;
  std::u16string line;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(u' ', at);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string word(text.substr(at, end - at));
    const std::u16string joined = line.empty() ? word : line + u' ' + word;
    if (!line.empty() && static_cast<int>(joined.size()) * cw > rect.Width()) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    at = end + 1;
  }
  lines.push_back(line);
  return lines;
}

PixelSize BoxTextRenderer::Measure(const PixelRect& rect, std::u16string_view text,
                                   const TextFont& font, unsigned format) {
  ++measures;
  const auto lines = Lines(rect, text, font, format);
  int width = 0;
  for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()) * font.sizePt);
  return {width, static_cast<int>(lines.size()) * 2 * font.sizePt};
}

void BoxTextRenderer::Draw(const PictureView& picture, const PixelRect& rect,
                           std::u16string_view text, const TextFont& font, unsigned format) {
  draws.push_back({rect, std::u16string(text), font, format});
  const PixelSize size = Measure(rect, text, font, format);
  --measures;
  int left = rect.left;
  if (format & kTextAlignCenter) left += (rect.Width() - size.width) / 2;
  if (format & kTextAlignRight) left = rect.right - size.width;
  int top = rect.top;
  if ((format & kTextVCenter) && (format & kTextSingleLine))
    top += (rect.Height() - size.height) / 2;
  const int x0 = std::max({left, rect.left, 0});
  const int x1 = std::min({left + size.width, rect.right, picture.width});
  const int y0 = std::max({top, rect.top, 0});
  const int y1 = std::min({top + size.height, rect.bottom, picture.height});
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* p = picture.bits + static_cast<std::size_t>(y) * picture.stride + x * 3;
      p[0] = static_cast<std::uint8_t>(font.colour >> 16);
      p[1] = static_cast<std::uint8_t>(font.colour >> 8);
      p[2] = static_cast<std::uint8_t>(font.colour);
    }
  }
}

SkinFolder::SkinFolder() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("qv-skin-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

SkinFolder::~SkinFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void SkinFolder::Write(const std::string& name, const std::string& text) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream(path_ / name, std::ios::binary) << text;
}

void SkinFolder::WriteBmp(const std::string& name, const BmpImage& image,
                          const BmpOptions& options) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  if (!WriteBytes(path_ / name, EncodeBmp(image, options))) std::abort();
}

void SkinFolder::WriteThumbs(int w, int h, std::uint32_t colour, std::uint32_t key) const {
  for (int i = 0; i < kThumbImageCount; ++i) {
    BmpImage img = BmpImage::Filled(w, h, colour);
    // The key pixel of each thumb, and the whole border ring, is the key colour.
    for (int x = 0; x < w; ++x) img.At(x, 0) = img.At(x, h - 1) = key;
    for (int y = 0; y < h; ++y) img.At(0, y) = img.At(w - 1, y) = key;
    WriteBmp(std::string(ThumbFileName(i)), img);
  }
}

}  // namespace qv::test

#include "skin/skin_harness.h"

namespace qv::test {

SkinHarness::SkinHarness(const std::vector<std::string>& buttonPos, const std::string& screen) {
  folder.WriteBmp("normal.bmp", BmpImage::Filled(kSkinWidth, kSkinHeight, kNormal));
  folder.WriteBmp("over.bmp", BmpImage::Filled(kSkinWidth, kSkinHeight, kOver));
  folder.WriteBmp("down.bmp", BmpImage::Filled(kSkinWidth, kSkinHeight, kDown));
  folder.WriteBmp("disable.bmp", BmpImage::Filled(kSkinWidth, kSkinHeight, kDisable));
  folder.WriteThumbs(kThumbW, kThumbH, kThumb, kThumbKey);
  std::string ini = "[SCREEN]\n" + screen + "[BUTTONPOS]\n";
  for (std::size_t i = 0; i < buttonPos.size(); ++i) {
    ini += std::to_string(i + 1) + "=" + buttonPos[i] + "\n";
  }
  folder.Write("skin.ini", ini);
  SkinPlatform platform;
  platform.cursor = &cursor;
  platform.text = &text;
  platform.loop = &clock;
  skin_ = TSkin::CreateSkin(
      platform, folder.Path(), "skin.ini", window,
      [this](TSkin& s, TSkinButton& c) {
        clicks.push_back(c.Name);
        if (onClick) onClick(s, c);
      },
      0, 0);
}

}  // namespace qv::test
