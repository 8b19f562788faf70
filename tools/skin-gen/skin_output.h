#pragma once
// Turns window descriptions into the files of the skin folder.

#include <QImage>
#include <QString>
#include <array>
#include <vector>

#include "layout.h"

namespace skingen {

// Every picture of the skin is written at these scales: 1 beside the description's own
// coordinates, 2 for screens at 200 %, named NAME@2x.EXT.
inline constexpr std::array<int, 2> kPictureScales = {1, 2};
// NAME.EXT at scale 1, NAME@<scale>x.EXT otherwise.
[[nodiscard]] QString ScaledName(const QString& name, int scale);

// Drawn at `scale` times the description's size, from the same shapes: not enlarged.
[[nodiscard]] QImage RenderState(const Window& window, State state, int scale = 1);
// The window's shape: white outside, black inside.
[[nodiscard]] QImage RenderMask(const Window& window, int scale = 1);

// The description file's text.
[[nodiscard]] std::string DescriptionText(const Window& window);

// Each writer reports the first file it could not write, or an empty string.
[[nodiscard]] QString WriteWindow(const Window& window, const QString& skinDir);
[[nodiscard]] QString WriteThumbs(const QString& skinDir);
[[nodiscard]] QString WriteProductPictures(const QString& skinDir);
[[nodiscard]] QString WriteTrayIcons(const QString& dataDir);
// The launcher's icon in the hicolor theme's sizes, drawn from the connected tray icon's design:
// DATA_DIR/icons/hicolor/NxN/apps/APP_ID.png.
[[nodiscard]] QString WriteAppIcons(const QString& dataDir, const QString& appId);
// The main window as it first opens: the frame with the first Buttons page in its place.
[[nodiscard]] QString WritePreview(const std::vector<Window>& windows, const QString& path);

}  // namespace skingen
