// The reader of saved pictures on arbitrary bytes (mutated chunks, truncated
// and damaged files): it reads a view or refuses the file with a
// PictureFileError, nothing else. A view it reads is written again and reads
// back as the same view.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "picture/view_png.h"

namespace {

// Small pictures only: a huge picture of few compressed bytes would only be slow.
constexpr std::int32_t MaxSide = 256;

[[noreturn]] void Fail(const char *what) {
  std::fprintf(stderr, "view_png: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace vortelia;
  PictureView view;
  try {
    view = DecodeViewPng(data, size, "fuzz.png", MaxSide);
  } catch (const PictureFileError &error) {
    if (error.Path() != "fuzz.png") Fail("the error names another file");
    return 0;
  }
  if (view.Width < 1 || view.Height < 1 || view.Width > MaxSide || view.Height > MaxSide)
    Fail("a size out of range was read");
  if (view.View.Limit < MinLimit || view.View.Limit > MaxLimit || !IsScheme(view.View.Scheme))
    Fail("a limit or scheme out of range was read");

  const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(view.Width) * view.Height * 3, 0x5A);
  const std::vector<std::uint8_t> png = EncodeViewPng(view, {pixels.data(), 3 * view.Width});
  const PictureView again = DecodeViewPng(png.data(), png.size(), "again.png");
  if (!(again.View.Bounds == view.View.Bounds) || again.View.Limit != view.View.Limit || again.View.Scheme != view.View.Scheme ||
      again.Width != view.Width || again.Height != view.Height || again.NoiseState != view.NoiseState)
    Fail("the view written again reads back otherwise");
  return 0;
}
