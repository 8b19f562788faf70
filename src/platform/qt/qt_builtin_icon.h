#pragma once
// The program's own icon, built into the executable: what the tray shows until a picture from
// the data folder replaces it, and where such a picture is missing or unreadable.

#include <QIcon>
#include <QImageReader>

#include <span>

namespace qv {

// The bytes of the icon file, made by the build from data/Icon.ico.
[[nodiscard]] std::span<const unsigned char> BuiltInIconBytes();
// Every size the built-in icon holds.
[[nodiscard]] QIcon BuiltInIcon();
// Every picture an icon file holds, so the tray can pick the size that fits; a null icon when
// it holds none.
[[nodiscard]] QIcon ReadIconSizes(QImageReader& reader);

}  // namespace qv
