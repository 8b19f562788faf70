// Skin engine figures on a 1040x640 skin with 60 controls and four JPEG state pictures:
// one hovering mouse move (update, repaint, flush), a whole repaint, and reading the skin.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "skin/skin.h"

namespace {

constexpr int kWidth = 1040;
constexpr int kHeight = 640;

// An image view that draws nothing and always reports the cursor as over it.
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

// A fixed 1040x640 window on a 1920x1080 screen. Only CreateImageView does any work, handing out
// NullView objects.
class NullWindow final : public qv::TopLevelWindow {
 public:
  qv::PixelRect Bounds() const override { return {0, 0, kWidth, kHeight}; }
  void SetBounds(const qv::PixelRect&) override {}
  qv::PixelSize ScreenSize() const override { return {1920, 1080}; }
  void SetShape(const qv::WindowRegion*) override {}
  bool IsForeground() const override { return true; }
  std::unique_ptr<qv::ImageView> CreateImageView() override { return std::make_unique<NullView>(); }
};

// The cursor never moves or presses a button, but it keeps the shape the skin sets, so Shape()
// returns that shape.
class StillCursor final : public qv::Cursor {
 public:
  bool PrimaryButtonDown() const override { return false; }
  qv::PixelPoint Position() const override { return {}; }
  qv::CursorShape Shape() const override { return shape_; }
  void SetShape(qv::CursorShape s) override { shape_ = s; }

 private:
  qv::CursorShape shape_ = qv::CursorShape::Default;
};

// Fills the text's box: stands in for a font renderer, whose cost is the adapter's.
class BoxText final : public qv::TextRenderer {
 public:
  // Inverts the first byte of each 3-byte pixel in a box whose width is the character count times
  // the point size, clipped to the rectangle and the picture. For "Label A" at size 12 the box is
  // 7 × 12 = 84 pixels wide.
  void Draw(const qv::PictureView& p, const qv::PixelRect& r, std::u16string_view text,
            const qv::TextFont& font, unsigned) override {
    const int right =
        std::min({r.right, r.left + static_cast<int>(text.size()) * font.sizePt, p.width});
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, p.height); ++y) {
      for (int x = std::max(r.left, 0); x < right; ++x) p.bits[y * p.stride + 3 * x] ^= 0xFF;
    }
  }
  // Follows the same rule as Draw: "Label A" at size 12 measures 84 × 24.
  qv::PixelSize Measure(const qv::PixelRect&, std::u16string_view text, const qv::TextFont& font,
                        unsigned) override {
    return {static_cast<int>(text.size()) * font.sizePt, 2 * font.sizePt};
  }
};

class NullTimer final : public qv::Timer {
 public:
  void SetHandler(std::function<void()>) override {}
  void SetInterval(int) override {}
  int Interval() const override { return 100; }
  void Start() override {}
  void Stop() override {}
  bool Running() const override { return false; }
};

// A loop that never runs anything: posted work and timers are dropped, WaitUntil fails at once and
// the time stays at 0.
class NullLoop final : public qv::EventLoop {
 public:
  std::unique_ptr<qv::Timer> CreateTimer() override { return std::make_unique<NullTimer>(); }
  void Post(std::function<void()>) override {}
  bool WaitUntil(const std::function<bool()>&) override { return false; }
  void Run() override {}
  void Terminate() override {}
  bool Terminating() const override { return false; }
  void Sleep(int) override {}
  std::int64_t NowMs() const override { return 0; }
};

// Writes a kWidth × kHeight RGB JPEG at quality 90. Red follows x and green follows y. Blue mixes
// x ^ y with the top four bits of a linear congruential sequence. The seed shifts the colours and
// starts the sequence at a different point, so the four state pictures differ.
void WriteJpeg(const std::filesystem::path& path, int seed) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(kWidth * 3);
  unsigned noise = static_cast<unsigned>(seed) * 2654435761u;
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245u + 12345u;
      row[3 * x] = static_cast<JSAMPLE>((x + seed * 40) & 0xFF);
      row[3 * x + 1] = static_cast<JSAMPLE>((y * 2 + seed * 30) & 0xFF);
      row[3 * x + 2] = static_cast<JSAMPLE>(((x ^ y) + (noise >> 28)) & 0xFF);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

void WriteBmp(const std::filesystem::path& path, int w, int h) {
  // Rows are padded to a multiple of four bytes. A width of 12 pixels gives 36-byte rows; 8 rows
  // take 288 bytes, and the file is 342 bytes with the 54-byte header.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<unsigned char> b(54 + static_cast<std::size_t>(stride) * h, 0x40);
  // Stores a 32-bit value little-endian at the given byte offset.
  const auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<std::uint32_t>(b.size()));
  put(10, 54);
  put(14, 40);
  put(18, static_cast<std::uint32_t>(w));
  put(22, static_cast<std::uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Builds the skin folder once: four JPEG state pictures, eight scroll arrow bitmaps and a
// bench.ini with 60 controls. It also points the platform at the cursor, text renderer and loop
// members.
struct BenchSkin {
  BenchSkin() {
    folder = std::filesystem::temp_directory_path() / "qv-skin-bench";
    std::filesystem::create_directories(folder);
    const char* states[] = {"normal.jpg", "over.jpg", "down.jpg", "disable.jpg"};
    for (int i = 0; i < 4; ++i) WriteJpeg(folder / states[i], i);
    const char* thumbs[] = {"up",   "up_dis",   "down",  "down_dis",
                            "left", "left_dis", "right", "right_dis"};
    for (const char* t : thumbs)
      WriteBmp(folder / ("scroll_arrow_" + std::string(t) + ".bmp"), 12, 8);
    std::string ini =
        "[SCREEN]\nNormal=normal.jpg\nOver=over.jpg\nDown=down.jpg\nDisable=disable.jpg\n["
        "BUTTONPOS]\n";
    // C0 to C59 sit on a 10 by 6 grid of 90x40 boxes, 103 pixels apart across and 104 down. C23 is
    // at (319, 218), and the last box, C59, ends at (1027, 570), inside the window.
    for (int i = 0; i < 60; ++i) {
      const int col = i % 10;
      const int row = i / 10;
      ini += std::to_string(i) + "=C" + std::to_string(i) + "," + std::to_string(10 + col * 103) +
             "," + std::to_string(10 + row * 104) + ",90,40\n";
    }
    std::ofstream(folder / "bench.ini") << ini;
    platform.cursor = &cursor;
    platform.text = &text;
    platform.loop = &loop;
  }
  ~BenchSkin() { std::filesystem::remove_all(folder); }

  // Grid column 8 becomes sliders and column 9 becomes spins. The other eight columns get captions
  // whose letter cycles with the index.
  std::unique_ptr<qv::TSkin> Create() {
    auto skin = qv::TSkin::CreateSkin(platform, folder, "bench.ini", window, nullptr, 0, 0);
    for (int i = 0; i < 60; ++i) {
      const std::string name = "C" + std::to_string(i);
      if (i % 10 == 8) {
        skin->MakeSlider(name, {.min = 0, .max = 10, .value = 4});
      } else if (i % 10 == 9) {
        skin->MakeSpin(name, {.min = 0, .max = 10, .value = 3});
      } else {
        skin->SetCaptionStates(name, u"Label " + std::u16string(1, u'A' + i % 26),
                               {.align = qv::Align::Centre,
                                .normal = {.size = 12, .colour = 0xC0C0C0},
                                .over = {.size = 12, .colour = 0xD6D836},
                                .down = {.size = 12, .colour = 0xD6D836}});
      }
    }
    return skin;
  }

  std::filesystem::path folder;
  NullWindow window;
  StillCursor cursor;
  BoxText text;
  NullLoop loop;
  // The constructor fills this with pointers to the members above, so a BenchSkin must stay where
  // it was built.
  qv::SkinPlatform platform;
};

// One fixture serves all the benchmarks; it is built on first use and removes its folder at
// program exit.
BenchSkin& Fixture() {
  static BenchSkin fixture;
  return fixture;
}

void BM_HoverMove(benchmark::State& state) {
  auto skin = Fixture().Create();
  bool inside = false;
  for (auto _ : state) {
    // Each move enters or leaves one control: its update, repaint and the flush.
    inside = !inside;
    // (50, 30) lies in C0's box from (10, 10) to (100, 50); (5, 5) lies outside every control.
    skin->SkinMouse({.x = inside ? 50 : 5, .y = inside ? 30 : 5, .active = true});
  }
  // After an odd number of iterations the last move was inside, so C0 must be hovered.
  if (!skin->FindButton("C0")->MainPart.Hover && inside) state.SkipWithError("no hover");
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMicrosecond);

void BM_RepaintSkin(benchmark::State& state) {
  auto skin = Fixture().Create();
  // Repaints the whole skin on each iteration, with no mouse movement in between.
  for (auto _ : state) skin->RepaintSkin();
}
BENCHMARK(BM_RepaintSkin)->Unit(benchmark::kMillisecond);

void BM_ReadSkin(benchmark::State& state) {
  BenchSkin& f = Fixture();
  for (auto _ : state) {
    // Each iteration reads the skin from the folder into a new skin, which is destroyed at the end
    // of the iteration.
    auto skin = qv::TSkin::CreateSkin(f.platform, f.folder, "bench.ini", f.window, nullptr, 0, 0);
    if (!skin) state.SkipWithError("skin not created");
    benchmark::DoNotOptimize(skin);
  }
}
BENCHMARK(BM_ReadSkin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
