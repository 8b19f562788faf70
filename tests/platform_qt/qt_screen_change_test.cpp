// A window moved between two screens of different device pixel ratios (an offscreen desktop of
// two screens side by side, the right one at 200 %): it tells of the new scale once per change,
// after Qt has told all its widgets, and not for a move within one screen.

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/qt/qt_top_level_window.h"

namespace qv {
namespace {

// Lets Qt deliver what the move caused, the queued call included.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(QtScreenChange, windowMovedToAScreenOfAnotherRatio_isToldOnceWithTheNewScale) {
  QtTopLevelWindow window(WindowEdges::Mask);
  window.SetBounds({.left = 100, .top = 100, .right = 300, .bottom = 200});
  window.Show();
  Settle();
  ASSERT_EQ(window.Scale(), 1.0);
  std::vector<double> told;
  window.SetScaleHandler([&] { told.push_back(window.Scale()); });

  window.SetBounds({.left = 150, .top = 120, .right = 350, .bottom = 220});
  Settle();
  EXPECT_TRUE(told.empty()) << "a move within the screen was told";

  window.SetBounds({.left = 1300, .top = 100, .right = 1500, .bottom = 200});
  Settle();
  EXPECT_EQ(told, std::vector<double>{2.0});

  window.SetBounds({.left = 100, .top = 100, .right = 300, .bottom = 200});
  Settle();
  EXPECT_EQ(told, (std::vector<double>{2.0, 1.0}));
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  // Qt reads its screens when the application starts: the two are described in a file first.
  const QString config = QDir::temp().filePath(
      QStringLiteral("qv-screens-%1.json").arg(QCoreApplication::applicationPid()));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(R"({"screens": [
    {"name": "left", "x": 0, "y": 0, "width": 1200, "height": 800,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "right", "x": 1200, "y": 0, "width": 1200, "height": 800,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  QFile::remove(config);
  return result;
}
