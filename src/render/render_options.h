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
#include "render/whole_range.h"

namespace vortelia::render {

struct ZoomBand {
  std::int32_t X1, Y1, X2, Y2;
};

// Which engine computes the escape counts; both draw the same picture.
enum class RenderEngine { Reference, Fast };

// What -o writes: nothing, a PNG file, a PPM file, or PPM on standard output
// ("-"); for a movie, an MP4 file or a sequence of PNG files, one a frame.
enum class OutputKind { None, Png, PpmFile, PpmStdout, Mp4, PngSequence };

// Frames First..Last of a movie, 0-based and inclusive.
struct FrameRange {
  std::int32_t First = 0;
  std::int32_t Last = 0;
};

// A movie's defaults: its size when neither --size nor --view gives one, its
// frame rate, and its length in seconds when --frames is not given (the MP4
// encoder's are in mp4_encoder.h).
inline constexpr std::int32_t MovieDefaultWidth = 1280;
inline constexpr std::int32_t MovieDefaultHeight = 720;
inline constexpr std::int32_t MovieDefaultFps = 30;
inline constexpr std::int32_t MovieDefaultSeconds = 10;

struct RenderOptions {
  // --deep: the deep model, whose bounds are decimal texts with every digit kept.
  bool Deep = false;
  std::optional<std::string> XminText, XmaxText, YminText, YmaxText;
  // The deep model's second way to give a view: its centre (Re, Im) and its
  // width, the height from the picture's aspect.
  std::optional<std::string> CenterReText, CenterImText;
  std::optional<std::string> WidthText;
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
  bool RepeatGiven = false;
  // A zoom movie from the view above to the bounds of a saved picture, or to
  // four bound texts (Xmin, Xmax, Ymin, Ymax) converted like the bound fields.
  std::optional<std::string> MovieToFile;
  std::optional<std::vector<std::string>> MovieToBounds;
  // Each in the range of its option's row; not given: the defaults of the rows.
  std::optional<std::int32_t> Frames;
  std::optional<std::int32_t> Fps;
  std::optional<FrameRange> FramesRange;
  std::optional<std::string> Preset; // the H.264 encoder's preset
  std::optional<std::int32_t> Crf;   // its constant rate factor
  RenderEngine Engine = RenderEngine::Fast;
  std::int32_t Threads = 0; // threads computing counts with the fast engine; 0: one per hardware thread
  // The fast engine's kernel by name (portable, avx2, avx512); none: the fastest.
  std::optional<std::string> Kernel;
  // The PNG compression level: 0 stores, 1 is the fastest, 9 the smallest.
  std::int32_t PngLevel = 1;
  bool PrintBounds = false;
  bool Stats = false;
  std::optional<std::string> Output;
  // By the output name's ending, checked while the options are read.
  OutputKind OutputAs = OutputKind::None;
  bool Help = false;
  bool Version = false;

  bool Movie() const { return MovieToFile || MovieToBounds; }
  std::int32_t MovieFps() const { return Fps.value_or(MovieDefaultFps); }
  std::int32_t MovieFrames() const { return Frames.value_or(MovieDefaultSeconds * MovieFps()); }
  // The frames this run draws: --frames-range, else all.
  FrameRange MovieRange() const { return FramesRange.value_or(FrameRange{0, MovieFrames() - 1}); }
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
  // What the option is when it is not given, as --help and the documents say
  // it ("512", "veryfast", "one per hardware thread"); empty: nothing.
  std::string Default{};
  // The whole numbers the value may be (each side of --size); none: not a whole number.
  std::optional<WholeRange> Range{};
  // The option's lines in the option list. None: it shares the next option's
  // lines, and their names stand together ("--xmin, --xmax T"). In them,
  // {default} is the Default (of the options sharing them, joined with " and "),
  // {low} and {high} the ends of the Range.
  std::vector<std::string> Help{};
  // Whether the usage synopsis shows it, and with "..." as one that may be repeated.
  bool InSynopsis = true;
  bool Repeats = false;
  // Reads and checks the value ("" for an option without one); throws UsageError.
  std::function<void(const std::string &value, RenderOptions &options)> Read{};
};

// Every option, in the order of the synopsis and of the option list, with
// the facts put into their help lines.
const std::vector<RenderOption> &RenderOptionTable();

// The option of that name (any of its names); throws std::logic_error for none.
const RenderOption &RenderOptionNamed(const std::string &name);

// Reads argv[1..]; throws UsageError. Bound and limit texts are kept as texts:
// they are converted like the window's fields when the view is built.
RenderOptions ParseRenderOptions(const std::vector<std::string> &arguments);

// The --help text: the synopsis and the option list made from the option table.
std::string UsageText();

// What a name given to -o writes; throws UsageError for a name without a
// picture format (only "-" and names ending in .png, .PNG, .ppm or .PPM have one).
OutputKind OutputKindOf(const std::string &name);

// What a name given to -o writes with a movie: an MP4 file (a name ending in
// .mp4 or .MP4) or a PNG sequence (see png_sequence.h); throws UsageError for
// any other name.
OutputKind MovieOutputKindOf(const std::string &name);

} // namespace vortelia::render
