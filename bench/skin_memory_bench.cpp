// Heap held by the main window's skins (the frame and the Buttons page of the default skin),
// read as the window reads them: closed to the tray, and open at 100 % and 200 %. The figures
// are the heap in use above the tray's, from glibc's allocator.

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "skin/skin.h"

namespace {

class NullView final : public qv::ImageView {
 public:
  void SetPicture(const qv::PictureView&) override {}
  void Changed(const qv::PixelRect&) override {}
  void Move(qv::PixelPoint) override {}
  qv::PixelPoint Position() const override { return {}; }
  void BringToFront() override {}
  void SetMouseHandler(std::function<void(qv::ImageMouseEvent, int, int, bool)>) override {}
  bool UnderCursor() const override { return true; }
};

// Reading a skin through this window uses the scale it was given; the screen is 3840x2160.
class ScaledWindow final : public qv::TopLevelWindow {
 public:
  explicit ScaledWindow(double scale) : scale_(scale) {}
  qv::PixelRect Bounds() const override { return {0, 0, 1040, 640}; }
  void SetBounds(const qv::PixelRect&) override {}
  qv::PixelSize ScreenSize() const override { return {3840, 2160}; }
  void SetShape(const qv::WindowRegion*) override {}
  bool IsForeground() const override { return true; }
  double Scale() const override { return scale_; }
  std::unique_ptr<qv::ImageView> CreateImageView() override { return std::make_unique<NullView>(); }

 private:
  double scale_;
};

// Adds glibc's bytes in use in its arenas to those in mmap'ed blocks, so large allocations served
// by mmap are counted too.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double MiB(std::size_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Reads a skin as the window does: state pictures on demand, at the window's scale, with the named
// placeholder marked when one is given. The single repaint makes the figure include what the first
// drawing allocates.
std::unique_ptr<qv::TSkin> Open(qv::TopLevelWindow& window, const std::filesystem::path& folder,
                                const char* file, const char* placeholder) {
  auto description =
      qv::ReadSkinDescription(folder, file, nullptr, qv::StateReading::OnDemand, window.Scale());
  if (description && placeholder) (void)qv::MarkPlaceholder(*description, placeholder);
  auto skin = qv::TSkin::CreateSkin({}, std::move(description), window, {}, 0, 0);
  if (skin) skin->RepaintSkin();
  return skin;
}

}  // namespace

int main() {
  const std::filesystem::path folder = std::filesystem::path(QV_DATA_DIR) / "skins";
  // Measured before any skin exists, so every later figure is the growth above this one.
  const std::size_t tray = HeapInUse();
  std::printf("main window skins, heap above the tray's:\n");
  std::printf("  %-22s %8.2f MiB\n", "in the tray", 0.0);
  std::size_t atOne = 0;
  for (const double scale : {1.0, 2.0}) {
    {
      ScaledWindow window(scale);
      const auto frame = Open(window, folder, "skin_config.ini", "Page position");
      const auto page = Open(window, folder, "skin_main_control.ini", nullptr);
      if (!frame || !page) {
        std::fprintf(stderr, "skin_memory_bench: the default skin did not read from %s\n",
                     folder.c_str());
        return 1;
      }
      const std::size_t open = HeapInUse() - tray;
      if (scale == 1.0) atOne = open;
      std::printf("  window open at %3.0f %%  %8.2f MiB", scale * 100, MiB(open));
      // The 200 % line also gives its ratio to the 100 % figure, for example 4.00 when the heap
      // above the tray's grows fourfold.
      if (scale != 1.0 && atOne != 0) {
        std::printf("  (%.2f x the 100 %% figure)",
                    static_cast<double>(open) / static_cast<double>(atOne));
      }
      std::printf("\n");
    }
    std::printf("  %-22s %8.2f MiB\n", "back in the tray", MiB(HeapInUse() - tray));
  }
  return 0;
}
