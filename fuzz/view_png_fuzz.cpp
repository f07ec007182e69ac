// The reader of saved pictures on arbitrary bytes (mutated chunks, truncated
// and damaged files): it reads a view or refuses the file with a
// PictureFileError, nothing else. A view it reads is written again and reads
// back as the same view, a picture of the deep model with its texts.
//
// The reader stops at the first chunk whose CRC does not match, so a mutation
// inside a text chunk would only ever reach that refusal: the mutator mends
// the CRCs of the chunks after most mutations, and the mutated values reach
// the checks of the view's texts (the deep bounds' grammar and caps among them).

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "deep/deep_limits.h"
#include "picture/view_png.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace {

// Small pictures only: a huge picture of few compressed bytes would only be slow.
constexpr std::int32_t MaxSide = 256;

[[noreturn]] void Fail(const char *what) {
  std::fprintf(stderr, "view_png: %s\n", what);
  std::abort();
}

std::uint32_t BigEndian(const std::uint8_t *bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         bytes[3];
}

// Writes the right CRC after every chunk that lies whole within the data.
void MendCrcs(std::uint8_t *data, std::size_t size) {
  for (std::size_t at = 8; at + 12 <= size;) {
    const std::size_t length = BigEndian(data + at);
    if (length > size - at - 12) return;
    const auto crc =
        static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), data + at + 4, static_cast<uInt>(length + 4)));
    std::uint8_t *end = data + at + 8 + length;
    end[0] = static_cast<std::uint8_t>(crc >> 24);
    end[1] = static_cast<std::uint8_t>(crc >> 16);
    end[2] = static_cast<std::uint8_t>(crc >> 8);
    end[3] = static_cast<std::uint8_t>(crc);
    at += 12 + length;
  }
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  const std::size_t mutated = LLVMFuzzerMutate(data, size, maxSize);
  // One mutation in eight keeps its broken CRCs: the damaged file stays covered.
  if (seed % 8 != 0) MendCrcs(data, mutated);
  return mutated;
}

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
  const std::int32_t highest = view.IsDeep() ? deep::MaxDeepLimit : MaxLimit;
  if (view.View.Limit < MinLimit || view.View.Limit > highest || !IsScheme(view.View.Scheme))
    Fail("a limit or scheme out of range was read");
  if (view.Deep) {
    for (const std::string *text : {&view.Deep->Xmin, &view.Deep->Xmax, &view.Deep->Ymin, &view.Deep->Ymax})
      if (text->empty() || static_cast<std::int64_t>(text->size()) > deep::MaxTextLength)
        Fail("a deep bound of a length out of range was read");
  }

  const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(view.Width) * view.Height * 3, 0x5A);
  const std::vector<std::uint8_t> png = EncodeViewPng(view, {pixels.data(), 3 * view.Width});
  const PictureView again = DecodeViewPng(png.data(), png.size(), "again.png");
  if (!(again.View.Bounds == view.View.Bounds) || again.View.Limit != view.View.Limit ||
      again.View.Scheme != view.View.Scheme || again.Width != view.Width || again.Height != view.Height ||
      again.NoiseState != view.NoiseState || again.Deep != view.Deep)
    Fail("the view written again reads back otherwise");
  return 0;
}
