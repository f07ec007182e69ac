/*
 * Recognizes the numbered file names of a PNG sequence, builds the name of one frame from them,
 * and writes each movie frame as a PNG of its own. NumberPlace does the recognizing for both name
 * functions, so a name that passes the test is also one that can be filled in.
 */
#include "render/png_sequence.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "picture/atomic_file.h"
#include "picture/png_stream.h"
#include "picture/view_png.h"

namespace vortelia::render {

namespace {

// Where the %0Nd of a sequence's name starts, and N; npos when it has none or
// the name is no sequence's.
std::pair<std::size_t, int> NumberPlace(const std::string &name) {
  constexpr std::pair<std::size_t, int> none{std::string::npos, 0};
  if (!name.ends_with(".png") && !name.ends_with(".PNG")) return none;
  const std::size_t percent = name.find('%');
  if (percent == std::string::npos || name.find('%', percent + 1) != std::string::npos) return none;
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos && slash > percent) return none;
  // The length test comes first, so the three characters after '%' exist when they are read. In
  // "z-%05d.png", percent is 2 and the digit at 4 gives N = 5.
  if (percent + 4 > name.size() || name[percent + 1] != '0' || name[percent + 2] < '1' ||
      name[percent + 2] > '9' || name[percent + 3] != 'd')
    return none;
  return {percent, name[percent + 2] - '0'};
}

} // namespace

bool IsPngSequenceName(const std::string &name) { return NumberPlace(name).first != std::string::npos; }

std::string PngSequenceFile(const std::string &name, std::int64_t frame) {
  // `name` must have passed IsPngSequenceName; otherwise there is no place to put the number.
  const auto [at, digits] = NumberPlace(name);
  char number[32];
  // N is a least width: with N = 5, frame 12 gives "00012" and frame 123456 keeps its six digits.
  std::snprintf(number, sizeof number, "%0*lld", digits, static_cast<long long>(frame));
  return name.substr(0, at) + number + name.substr(at + 4);
}

PngSequenceSink::PngSequenceSink(std::string name, std::int32_t level)
    : name_(std::move(name)), level_(level) {}

void PngSequenceSink::Write(const MovieFrame &frame) {
  const PictureRequest &picture = frame.Picture;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(picture.Width);
  WriteFileAtomically(PngSequenceFile(name_, frame.Number), [&](const ByteWriter &write) {
    PngStreamOptions png;
    png.Level = level_;
    PngStream stream(picture.Width, picture.Height, TextsOfView(picture), write, png);
    for (std::int32_t row = 0; row < picture.Height; ++row) {
      std::memcpy(stream.Row(), frame.Pixels.data() + rowBytes * static_cast<std::size_t>(row), rowBytes);
      stream.RowDone();
    }
    stream.Finish();
  });
  // Counted only after the file is complete; a frame that throws is not.
  ++written_;
}

} // namespace vortelia::render
