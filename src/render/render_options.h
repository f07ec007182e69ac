#pragma once
// The command line of vortelia-render.

#include <cstdint>
#include <functional>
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

// What -o writes: nothing, a PNG file, a PPM file, or PPM on standard output ("-").
enum class OutputKind { None, Png, PpmFile, PpmStdout };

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
  // By the output name's ending, checked while the options are read.
  OutputKind OutputAs = OutputKind::None;
  bool Help = false;
  bool Version = false;
};

// A command line that does not follow the usage.
class UsageError : public Exception {
public:
  using Exception::Exception;
};

// One option of the command line. The table of them drives both the parser and --help.
// Every member has an initializer, so that an entry names only what it sets.
struct RenderOption {
  // The option's names, the short one first: "-o", "--output".
  std::vector<std::string> Names{};
  // The value's placeholder in the option list ("FILE"); empty: the option takes no value.
  std::string Value{};
  // The value in the usage synopsis where it says more than Value ("FILE.png|FILE.ppm|-").
  std::string SynopsisValue{};
  // The option's lines in the option list. None: it shares the next option's
  // lines, and their names stand together ("--xmin, --xmax T").
  std::vector<std::string> Help{};
  // Whether the usage synopsis shows it, and with "..." as one that may be repeated.
  bool InSynopsis = true;
  bool Repeats = false;
  // Reads and checks the value ("" for an option without one); throws UsageError.
  std::function<void(const std::string &value, RenderOptions &options)> Read{};
};

// Every option, in the order of the synopsis and of the option list.
const std::vector<RenderOption> &RenderOptionTable();

// Reads argv[1..]; throws UsageError. Bound and limit texts are kept as texts:
// they are converted like the window's fields when the view is built.
RenderOptions ParseRenderOptions(const std::vector<std::string> &arguments);

// The --help text: the synopsis and the option list made from the option table.
std::string UsageText();

// What a name given to -o writes; throws UsageError for a name without a
// picture format (only "-" and names ending in .png, .PNG, .ppm or .PPM have one).
OutputKind OutputKindOf(const std::string &name);

// A scheme by its index or its name in any case; -1 when it is neither.
std::int32_t SchemeOfText(const std::string &text);

} // namespace vortelia::render
