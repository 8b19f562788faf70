// qv217r-skin-gen: draws the default skin.
//   qv217r-skin-gen DATA_DIR [DOCS_DIR]
// writes DATA_DIR/skins/ (description files, state images, masks, thumbs, product pictures),
// DATA_DIR/Icon.ico and DATA_DIR/IconUnplug.ico, the launcher icons in DATA_DIR/icons/, and
// DOCS_DIR/main-window.png when given.

#include <QDir>
#include <QString>
#include <cstdio>

#include "skin_output.h"
#include "windows.h"

namespace {

bool Report(const QString& failedPath) {
  if (failedPath.isEmpty()) return true;
  std::fprintf(stderr, "qv217r-skin-gen: cannot write %s\n", failedPath.toLocal8Bit().constData());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s DATA_DIR [DOCS_DIR]\n", argv[0]);
    return 2;
  }
  const QString dataDir = QString::fromLocal8Bit(argv[1]);
  const QString skinDir = dataDir + "/skins";
  if (!QDir().mkpath(skinDir)) {
    Report(skinDir);
    return 1;
  }
  const std::vector<skingen::Window> windows = skingen::AllWindows();
  bool ok = true;
  for (const skingen::Window& window : windows) {
    ok = ok && Report(skingen::WriteWindow(window, skinDir));
  }
  ok = ok && Report(skingen::WriteThumbs(skinDir));
  ok = ok && Report(skingen::WriteProductPictures(skinDir));
  ok = ok && Report(skingen::WriteTrayIcons(dataDir));
  ok = ok && Report(skingen::WriteAppIcons(dataDir, QV217R_APP_ID));
  if (argc == 3) {
    const QString docsDir = QString::fromLocal8Bit(argv[2]);
    ok = ok && QDir().mkpath(docsDir) &&
         Report(skingen::WritePreview(windows, docsDir + "/main-window.png"));
  }
  return ok ? 0 : 1;
}
