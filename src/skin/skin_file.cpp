/*
 * Reads a skin from its folder: an INI description whose SCREEN section names the Normal, Over,
 * Down and Disable pictures and a mask, and whose BUTTONPOS section holds one
 * "name,x,y,w,h,a,b,tx,ty" entry per control. ReadSkinDescription loads the state pictures (Normal
 * on the calling thread, the others in the shared decode pool or opened as on-demand sources),
 * checks their sizes against Normal and loads the eight thumb pictures with their key colours. It
 * then parses each entry into a control coloured from the Normal picture. Problems go to an
 * optional list; only a missing or unreadable description or a missing Normal picture is fatal and
 * yields no skin.
 */
#include "skin/skin_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <system_error>
#include <utility>

#include "base/ini_file.h"
#include "skin/decode_pool.h"
#include "skin/picture_scale.h"
#include "skin/skin_image.h"

namespace qv {
namespace {

// Each picture is followed by its disabled one, so index / 2 picks the direction in ThumbKey.
constexpr std::array<std::string_view, kThumbImageCount> kThumbFiles = {
    "scroll_arrow_up.bmp",       "scroll_arrow_up_dis.bmp",   "scroll_arrow_down.bmp",
    "scroll_arrow_down_dis.bmp", "scroll_arrow_left.bmp",     "scroll_arrow_left_dis.bmp",
    "scroll_arrow_right.bmp",    "scroll_arrow_right_dis.bmp"};

int Saturate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d": white space, an optional sign, at least one digit. Out-of-range numbers saturate.
bool ScanInt(std::string_view s, std::size_t& pos, int& out) {
  std::size_t p = pos;
  while (p < s.size() && IsCSpace(s[p])) ++p;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
  const std::size_t digits = p;
  std::int64_t v = 0;
  // The cap of INT_MAX + 1 lets "-2147483648" read exactly while "99999999999" stops growing and
  // saturates to 2147483647.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
    v = std::min<std::int64_t>(v * 10 + (s[p] - '0'), kLimit);
    ++p;
  }
  // No digits ("", "-", "- 5") fails and leaves pos unchanged; white space is allowed only before
  // the sign.
  if (p == digits) return false;
  if (negative) v = -v;
  out = Saturate(v);
  pos = p;
  return true;
}

}  // namespace

// Backslashes become slashes and a slash joins unless the folder ends in one: "skins/blue" and
// "img\a.bmp" give "skins/blue/img/a.bmp"; an empty folder leaves the name relative.
std::filesystem::path SkinFilePath(const std::filesystem::path& folder, std::string_view name) {
  std::string relative(name);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  std::string base = folder.string();
  if (!base.empty() && base.back() != '/') base += '/';
  return std::filesystem::path(base + relative);
}

namespace {

// Samples the middle of one edge: left for up thumbs, right for down, top for left, bottom for
// right; a 9x7 up thumb is read at (0, 3).
std::optional<Colour> ThumbKey(const Bitmap& thumb, int index) {
  const int w = thumb.Width();
  const int h = thumb.Height();
  switch (index / 2) {
    case 0:
      return thumb.Pixel(0, h / 2);
    case 1:
      return thumb.Pixel(w - 1, h / 2);
    case 2:
      return thumb.Pixel(w / 2, 0);
    default:
      return thumb.Pixel(w / 2, h - 1);
  }
}

void Report(std::vector<SkinProblem>* problems, std::string text, bool fatal = false) {
  if (problems) problems->push_back({std::move(text), fatal});
}

constexpr std::array<std::string_view, 4> kStateKeys = {"Normal", "Over", "Down", "Disable"};

// The four full-window pictures dominate the time to read a skin; decoding is pure
// computation on private data, so they are decoded side by side and joined here. Problems
// are reported afterwards, in the fixed order of the keys.
struct StateImages {
  // Empty where the name is unset, the file failed, or a source was opened instead.
  std::array<std::optional<Bitmap>, 4> images;
  std::array<std::shared_ptr<const PictureSource>, 4> sources;  // Normal's stays empty
};

// A picture of the skin for the scale; at 1 exactly as the file has it.
std::optional<Bitmap> LoadForScale(const std::filesystem::path& path, double scale,
                                   Resampling resampling = Resampling::Smooth) {
  // At scale 1 the file is read unchanged; otherwise it is resampled, and a failure gives no
  // picture.
  if (scale == 1.0) return LoadSkinImage(path);
  auto picture = LoadSkinImageAt(path, scale, resampling);
  if (!picture) return std::nullopt;
  return std::move(picture->pixels);
}

// Pieces decoded on demand come straight from a file's pixels: only where a file is drawn for
// the scale. Elsewhere none, and the picture is read whole and resampled.
std::shared_ptr<const PictureSource> OpenSourceForScale(const std::filesystem::path& path,
                                                        double scale) {
  if (scale == 1.0) return OpenJpegSource(path);
  // Otherwise only a double-size file used without resampling can serve pieces; nullptr makes the
  // caller decode the whole picture.
  const PictureChoice doubled = ChoosePicture(scale, true);
  if (doubled.fileScale == 2 && !doubled.resample) return OpenJpegSource(DoubleSizePath(path));
  return nullptr;
}

StateImages LoadStateImages(const std::filesystem::path& folder, const IniFile& ini,
                            std::vector<SkinProblem>* problems, StateReading reading,
                            double scale) {
  std::array<std::string, 4> names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    names[i] = ini.GetString("SCREEN", kStateKeys[i], "");
  }
  StateImages states;
  // Sources are opened only for Over, Down and Disable, and only when reading on demand.
  if (reading == StateReading::OnDemand) {
    for (std::size_t i = 1; i < names.size(); ++i) {
      if (!names[i].empty())
        states.sources[i] = OpenSourceForScale(SkinFilePath(folder, names[i]), scale);
    }
  }
  const auto load = [&folder, scale](const std::string& name) -> std::optional<Bitmap> {
    if (name.empty()) return std::nullopt;
    return LoadForScale(SkinFilePath(folder, name), scale);
  };
  std::array<std::future<std::optional<Bitmap>>, 3> others;
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (states.sources[i + 1]) continue;
    others[i] = DecodePool::Shared().Run([&load, &name = names[i + 1]] { return load(name); });
  }
  // Normal decodes here while the pool works; the tasks reference load and names, so every valid
  // future is joined before returning.
  states.images[0] = load(names[0]);
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (others[i].valid()) states.images[i + 1] = others[i].get();
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A named picture with neither pixels nor source is reported, not fatally; ReadSkinDescription
    // adds a fatal report for a missing Normal.
    if (!names[i].empty() && !states.images[i] && !states.sources[i]) {
      Report(problems, std::string(kStateKeys[i]) + " image missing or undecodable: " + names[i]);
    }
  }
  return states;
}

void LoadThumbs(const std::filesystem::path& folder, SkinImages& images,
                std::vector<SkinProblem>* problems, double scale) {
  for (int i = 0; i < kThumbImageCount; ++i) {
    // The key colour must stay exact: blending would fringe the thumb with it.
    images.thumbs[i] =
        LoadForScale(SkinFilePath(folder, kThumbFiles[i]), scale, Resampling::Nearest);
    // A missing thumb leaves its key colour as it was, and the others still load.
    if (!images.thumbs[i]) {
      Report(problems, "thumb missing or undecodable: " + std::string(kThumbFiles[i]));
      continue;
    }
    images.thumbKeys[i] = ThumbKey(*images.thumbs[i], i);
  }
}

// At most one of image and source is set; a mismatch such as "Over image is 640x480, Normal is
// 800x600" is reported and the picture kept.
void CheckSize(const std::optional<Bitmap>& image,
               const std::shared_ptr<const PictureSource>& source, const Bitmap& normal,
               std::string_view key, std::vector<SkinProblem>* problems) {
  std::optional<PixelSize> size;
  if (image) size = PixelSize{image->Width(), image->Height()};
  if (source) size = source->Size();
  if (size && (size->width != normal.Width() || size->height != normal.Height())) {
    Report(problems, std::string(key) + " image is " + std::to_string(size->width) + "x" +
                         std::to_string(size->height) + ", Normal is " +
                         std::to_string(normal.Width()) + "x" + std::to_string(normal.Height()));
  }
}

}  // namespace

std::string_view ThumbFileName(int index) {
  return kThumbFiles.at(static_cast<std::size_t>(index));
}

// The name runs to the first comma and is cut to kMaxControlName, and fields counts it plus each
// number read. "OK,10,20,30,40" gives fields 5; "OK,10 ,20" stops at the space with fields 2, and
// unread numbers keep their defaults.
ButtonPosEntry ParseButtonPos(std::string_view value) {
  ButtonPosEntry e;
  // The pattern reads a C string: it ends at the first NUL.
  value = value.substr(0, value.find('\0'));
  const std::size_t comma = value.find(',');
  const std::size_t nameEnd = comma == std::string_view::npos ? value.size() : comma;
  if (nameEnd == 0) return e;
  e.name = std::string(value.substr(0, std::min(nameEnd, kMaxControlName)));
  e.fields = 1;
  std::array<int*, 8> numbers = {&e.x, &e.y, &e.w, &e.h, &e.a, &e.b, &e.tx, &e.ty};
  std::size_t pos = nameEnd;
  for (int* field : numbers) {
    if (pos >= value.size() || value[pos] != ',') break;
    ++pos;
    if (!ScanInt(value, pos, *field)) break;
    ++e.fields;
  }
  return e;
}

// BaseRect stays in the entry's units while the colour is sampled at the centre scaled into
// Normal; the text colour is its inverse (0x202020 gives 0xDFDFDF), shared by all four fonts.
TSkinButton ControlFromEntry(const ButtonPosEntry& e, const Bitmap& normal, double scale) {
  TSkinButton c;
  c.Name = e.name;
  c.BaseRect = {e.x, e.y, e.x + e.w, e.y + e.h};
  const PixelRect centre = ScaledOut({e.x + e.w / 2, e.y + e.h / 2, 0, 0}, scale);
  const int cx = centre.left;
  const int cy = centre.top;
  // A control outside the picture keeps the default colours.
  if (normal.Contains(cx, cy)) {
    c.BackColor = normal.Pixel(cx, cy);
    c.TextColor = c.BackColor ^ 0xFFFFFFu;
  }
  for (TSkinFontSpec* f : {&c.NormalFont, &c.OverFont, &c.DownFont, &c.DisableFont}) {
    f->colour = c.TextColor;
  }
  c.TextRect = c.BaseRect;
  // With tx and ty both negative, a and b are slants and a shortens the text rectangle: on
  // BaseRect 10 to 110, a = 15 makes its left 25 and a = -15 its right 95.
  if (e.tx < 0 && e.ty < 0) {
    c.SlantX = e.a;
    c.SlantY = e.b;
    if (e.a > 0) c.TextRect.left = Saturate(std::int64_t{c.TextRect.left} + e.a);
    if (e.a < 0) c.TextRect.right = Saturate(std::int64_t{c.TextRect.right} + e.a);
  } else {
    // Otherwise each axis takes origin and size only when the size is positive and the span fits
    // in BaseRect: x 10, w 100, a 20, tx 50 give 20 to 70, while tx 95 would end at 115 and keeps
    // the base width.
    const std::int64_t a = e.a, b = e.b, tx = e.tx, ty = e.ty;
    if (e.tx > 0 && a >= e.x && a + tx <= std::int64_t{e.x} + e.w) {
      c.TextRect.left = e.a;
      c.TextRect.right = e.a + e.tx;
    }
    if (e.ty > 0 && b >= e.y && b + ty <= std::int64_t{e.y} + e.h) {
      c.TextRect.top = e.b;
      c.TextRect.bottom = e.b + e.ty;
    }
  }
  c.MainPart.rect = c.BaseRect;
  c.ValueBox = c.UpArrow = c.DownArrow = c.Thumb = c.Track = c.MainPart;
  return c;
}

// Only the first control with the name is marked and hidden; false when none has it.
bool MarkPlaceholder(SkinDescription& description, std::string_view name) {
  for (TSkinButton& c : description.controls) {
    if (c.Name != name) continue;
    c.Placeholder = true;
    c.Visible = false;
    return true;
  }
  return false;
}

// Nothing is decoded; file-system errors count as absent.
bool SkinDescriptionPresent(const std::filesystem::path& folder, std::string_view file) {
  const std::filesystem::path path = SkinFilePath(folder, file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto ini = IniFile::Load(path);
  if (!ini) return false;
  const std::string normal = ini->GetString("SCREEN", kStateKeys[0], "");
  return !normal.empty() && std::filesystem::is_regular_file(SkinFilePath(folder, normal), ec);
}

std::optional<SkinDescription> ReadSkinDescription(const std::filesystem::path& folder,
                                                   std::string_view file,
                                                   std::vector<SkinProblem>* problems,
                                                   StateReading reading, double scale) {
  const std::filesystem::path path = SkinFilePath(folder, file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Report(problems, "description file missing: " + path.string(), true);
    return std::nullopt;
  }
  const auto ini = IniFile::Load(path);
  if (!ini) {
    Report(problems, "description file unreadable: " + path.string(), true);
    return std::nullopt;
  }

  SkinDescription skin;
  skin.maskPath = SkinFilePath(folder, ini->GetString("SCREEN", "Mask", ""));
  skin.scale = scale;
  auto states = LoadStateImages(folder, *ini, problems, reading, scale);
  skin.images.normal = std::move(states.images[0]);
  skin.images.over = std::move(states.images[1]);
  skin.images.down = std::move(states.images[2]);
  skin.images.disable = std::move(states.images[3]);
  skin.images.overSource = std::move(states.sources[1]);
  skin.images.downSource = std::move(states.sources[2]);
  skin.images.disableSource = std::move(states.sources[3]);
  if (!skin.images.normal) {
    Report(problems, "no Normal image: the skin is not created", true);
    return std::nullopt;
  }
  const Bitmap& normal = *skin.images.normal;
  CheckSize(skin.images.over, skin.images.overSource, normal, "Over", problems);
  CheckSize(skin.images.down, skin.images.downSource, normal, "Down", problems);
  CheckSize(skin.images.disable, skin.images.disableSource, normal, "Disable", problems);
  LoadThumbs(folder, skin.images, problems, scale);

  for (const std::string& key : ini->Keys("BUTTONPOS")) {
    const std::string value = ini->GetString("BUTTONPOS", key, "");
    if (value.empty()) continue;
    const ButtonPosEntry e = ParseButtonPos(value);
    // Entries with no name or a non-positive width or height are skipped silently; one like x
    // 2147483000 with w 1000 is reported and skipped.
    if (e.name.empty() || e.w <= 0 || e.h <= 0) continue;
    // Rectangles must stay within the coordinate range.
    if (std::int64_t{e.x} + e.w > std::numeric_limits<int>::max() ||
        std::int64_t{e.y} + e.h > std::numeric_limits<int>::max()) {
      Report(problems, "control out of range: " + e.name);
      continue;
    }
    skin.controls.push_back(ControlFromEntry(e, normal, scale));
  }
  return skin;
}

}  // namespace qv
