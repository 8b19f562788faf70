#pragma once
// Skin description files: the "SCREEN" images, the thumbs of the skin folder and the
// "BUTTONPOS" controls with the properties derived from their entries.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pixel_types.h"
#include "skin/bitmap.h"
#include "skin/cut_picture.h"
#include "skin/skin_button.h"

namespace qv {

// One "BUTTONPOS" value, read as the pattern "%[^,],%d,%d,%d,%d,%d,%d,%d,%d" reads it: fields
// after the first one that does not match keep these defaults.
struct ButtonPosEntry {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
  int a = 0, b = 0;
  int tx = -1, ty = -1;
  int fields = 0;  // how many fields matched
};

inline constexpr std::size_t kMaxControlName = 259;

[[nodiscard]] ButtonPosEntry ParseButtonPos(std::string_view value);

// A control with the entry's rectangle and its derived properties; `normal`, with `scale` of its
// pixels to one description pixel, gives BackColor.
[[nodiscard]] TSkinButton ControlFromEntry(const ButtonPosEntry& entry, const Bitmap& normal,
                                           double scale = 1.0);

struct SkinImages {
  std::optional<Bitmap> normal, over, down, disable;
  // Over, Down and Disable when they are read where needed instead (StateReading::OnDemand).
  std::shared_ptr<const PictureSource> overSource, downSource, disableSource;
  std::array<std::optional<Bitmap>, kThumbImageCount> thumbs;
  std::array<std::optional<Colour>, kThumbImageCount> thumbKeys;
};

struct SkinDescription {
  std::filesystem::path maskPath;
  // Screen pixels per description pixel in every picture of `images`; controls stay in
  // description coordinates.
  double scale = 1.0;
  SkinImages images;
  std::vector<TSkinButton> controls;  // "BUTTONPOS" order
};

// Problems a skin author wants to hear of; none of them stops the skin unless `fatal`.
struct SkinProblem {
  std::string text;
  bool fatal = false;
};

// How the Over, Down and Disable pictures are read: decoded whole, or (JPEG files) kept as
// their files' bytes, each control's piece decoded the first time it is shown.
enum class StateReading { Whole, OnDemand };

// None when the description file or its Normal image is missing. `problems` (optional)
// collects what was missing or odd on the way. At a scale other than 1 the pictures are read
// for it (picture_scale.h), each whole.
[[nodiscard]] std::optional<SkinDescription> ReadSkinDescription(
    const std::filesystem::path& folder, std::string_view file,
    std::vector<SkinProblem>* problems = nullptr, StateReading reading = StateReading::Whole,
    double scale = 1.0);

// Makes the first control of that name a hidden placeholder (TSkinButton::Placeholder); false
// when there is none.
bool MarkPlaceholder(SkinDescription& description, std::string_view name);

// Whether the description file reads and names a Normal picture that exists, without decoding
// any picture: what start-up can afford to ask before the skin is needed.
[[nodiscard]] bool SkinDescriptionPresent(const std::filesystem::path& folder,
                                          std::string_view file);

// A name read from a description file, appended to the skin folder as text (Windows
// separators become ours), so that an absolute-looking name stays inside the folder.
[[nodiscard]] std::filesystem::path SkinFilePath(const std::filesystem::path& folder,
                                                 std::string_view name);

// The file names of the eight thumbs, in ThumbImageIndex order.
[[nodiscard]] std::string_view ThumbFileName(int index);

}  // namespace qv
