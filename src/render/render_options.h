#pragma once
// The command line of vortelia-render.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/view_bounds.h"

namespace vortelia::render {

struct ZoomBand {
  std::int32_t X1, Y1, X2, Y2;
};

// Which engine computes the escape counts; both draw the same picture.
enum class RenderEngine { Reference, Fast };

struct RenderOptions {
  std::optional<std::string> XminText, XmaxText, YminText, YmaxText;
  std::int32_t Width = 380;
  std::int32_t Height = 239;
  std::int32_t Limit = 512;
  std::int32_t Scheme = 0;
  std::vector<ZoomBand> Zooms;
  std::int32_t Repeat = 1;
  RenderEngine Engine = RenderEngine::Fast;
  std::int32_t Threads = 0; // threads computing counts with the fast engine; 0: one per hardware thread
  bool PrintBounds = false;
  bool Stats = false;
  std::optional<std::string> Output;
  bool Help = false;
  bool Version = false;
};

// A command line that does not follow the usage.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads argv[1..]; throws UsageError. Bound texts are kept as texts: they are
// converted like the window's bound fields when the view is built.
RenderOptions ParseRenderOptions(const std::vector<std::string> &arguments);

std::string UsageText();

} // namespace vortelia::render
