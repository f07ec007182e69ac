#pragma once
// The command line of vortelia-render.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/view.h"

namespace vortelia::render {

struct ZoomBand {
  std::int32_t X1, Y1, X2, Y2;
};

// Which engine computes the escape counts; both draw the same picture.
enum class RenderEngine { Reference, Fast };

struct RenderOptions {
  std::optional<std::string> XminText, XmaxText, YminText, YmaxText;
  // A saved picture whose view, size and noise state the other options override.
  std::optional<std::string> ViewFile;
  std::int32_t Width = DefaultWidth;
  std::int32_t Height = DefaultHeight;
  bool SizeGiven = false;
  // Converted like the window's iteration field when the view is built.
  std::optional<std::string> LimitText;
  std::optional<std::int32_t> Scheme;
  // The noise source's state before the first render.
  std::optional<std::uint64_t> NoiseState;
  std::vector<ZoomBand> Zooms;
  std::int32_t Repeat = 1;
  RenderEngine Engine = RenderEngine::Fast;
  std::int32_t Threads = 0; // threads computing counts with the fast engine; 0: one per hardware thread
  // The fast engine's kernel by name (portable, avx2, avx512); none: the fastest.
  std::optional<std::string> Kernel;
  // zlib's level for PNG files: 1 (fast, the default) to 9 (smallest), 0 stores.
  std::int32_t PngLevel = 1;
  bool PrintBounds = false;
  bool Stats = false;
  std::optional<std::string> Output;
  bool Help = false;
  bool Version = false;
};

// A command line that does not follow the usage.
class UsageError : public Exception {
public:
  using Exception::Exception;
};

// Reads argv[1..]; throws UsageError. Bound and limit texts are kept as texts:
// they are converted like the window's fields when the view is built.
RenderOptions ParseRenderOptions(const std::vector<std::string> &arguments);

std::string UsageText();

// A scheme by its index 0..4 or its name in any case; -1 when it is neither.
std::int32_t SchemeOfText(const std::string &text);

} // namespace vortelia::render
