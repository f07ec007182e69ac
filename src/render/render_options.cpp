/*
 * Reads the command line into RenderOptions and writes the help text, both from one table of
 * options. Each row of the table holds an option's names, help, default, range and a Read function
 * that stores its value; the loop in ParseRenderOptions finds the row and calls Read. Read checks
 * one value by itself, and CheckCombination runs after the loop for what depends on several
 * options, so their order on the command line does not matter there. Wrong input ends in a
 * UsageError, while a name missing from the table in the code's own lookups is a logic_error.
 */
#include "render/render_options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "deep/deep_limits.h"
#include "deep/short_text.h"
#include "engine/color_schemes.h"
#include "engine/noise_source.h"
#include "numbers/number_formats.h"
#include "picture/view_png.h"
#include "render/mp4_encoder.h"
#include "render/png_sequence.h"

namespace vortelia::render {

namespace {

// A whole number; `beyond`, when given, is thrown for one too large for the
// type (all digits, its range's message), which is no less a whole number.
std::int32_t ParseWhole(const std::string &text, const std::string &what, const std::string &beyond = {}) {
  std::int32_t value = 0;
  // from_chars skips no spaces and takes no '+'. For digits too large for the type it still moves
  // ptr past all of them, which is how "99999999999" (whole, out of range) is told from "12x" (ptr
  // stops at the x).
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = result.ptr == text.data() + text.size();
  if (whole && result.ec == std::errc::result_out_of_range && !beyond.empty()) throw UsageError(beyond);
  // Empty text gets here with ptr at its end, so `whole` is true; the invalid_argument in ec is
  // what refuses it.
  if (result.ec != std::errc() || !whole) throw UsageError(what + ": '" + text + "' is not a whole number");
  return value;
}

// A whole number in the range of the option `name`'s row.
std::int32_t ParseWholeIn(const std::string &text, const std::string &name) {
  // `name` must be an option whose row has a Range, as it is dereferenced unchecked. Reading it
  // from the table keeps the check, the message and the help on the same limits.
  const WholeRange range = *RenderOptionNamed(name).Range;
  const std::string outside = name + ": must be " + range.Text();
  const std::int32_t value = ParseWhole(text, name, outside);
  if (!range.Holds(value)) throw UsageError(outside);
  return value;
}

void ParseSize(const std::string &text, RenderOptions &options) {
  // Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2", which is
  // no whole number.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size: expected WxH, got '" + text + "'");
  // A side of 0 has no pixels to map the view onto: refused here, not left
  // to fail as a division by zero when the view is built.
  const WholeRange side = *RenderOptionNamed("--size").Range;
  const std::string outside = "--size: each side must be " + side.Text();
  options.Width = ParseWhole(text.substr(0, x), "--size", outside);
  options.Height = ParseWhole(text.substr(x + 1), "--size", outside);
  // Lets a size typed by the user be told from the default, even when both are the same numbers.
  options.SizeGiven = true;
  if (!side.Holds(options.Width) || !side.Holds(options.Height)) throw UsageError(outside);
}

std::int32_t ParseScheme(const std::string &text) {
  // A negative result means no scheme matched; the message then lists the names from SchemeTable,
  // so it follows the table.
  const std::int32_t scheme = SchemeOfText(text);
  if (scheme >= 0) return scheme;
  std::string names;
  for (const SchemeEntry &entry : SchemeTable)
    names += " \"" + std::string(entry.Name) + "\"";
  throw UsageError("--scheme: '" + text + "' is neither " + SchemeRangeText() + " nor one of" + names);
}

std::uint64_t ParseNoiseState(const std::string &text) {
  std::uint64_t state = 0;
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  // from_chars does not accept the 0x prefix even in base 16, so it is stepped over by hand.
  const char *first = text.data() + (hex ? 2 : 0);
  const char *last = text.data() + text.size();
  const auto result = std::from_chars(first, last, state, hex ? 16 : 10);
  // "0x" alone leaves first == last and is refused before a character is looked at. A number of
  // 2^64 or more sets ec, and trailing characters leave ptr short of last.
  if (first == last || *first == '-' || *first == '+' || result.ec != std::errc() || result.ptr != last)
    throw UsageError("--noise-state: '" + text + "' is no whole number from 0 to 2^64 - 1");
  return state;
}

// XMIN,XMAX,YMIN,YMAX: four bound texts, converted like the bound fields
// when the movie is set up.
std::vector<std::string> ParseMovieBounds(const std::string &text) {
  std::vector<std::string> bounds;
  for (std::size_t start = 0;;) {
    // Each round takes the text up to the next comma, and the round that finds none takes the rest
    // and ends the loop. Empty pieces are kept and counted, so "1,2,3," gives four, the last
    // empty, and passes the count below.
    const std::size_t comma = text.find(',', start);
    bounds.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (bounds.size() != 4)
    throw UsageError("--movie-to-bounds: expected XMIN,XMAX,YMIN,YMAX, got '" + text + "'");
  return bounds;
}

// RE,IM: two decimal texts, read as the deep model's bounds when the view is built.
void ParseCenter(const std::string &text, RenderOptions &options) {
  // Exactly one comma passes. "-0.75,0.1" becomes "-0.75" and "0.1"; neither half is looked at
  // here, not even for being empty.
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    throw UsageError("--center: expected RE,IM, got '" + deep::ShortText(text) + "'");
  options.CenterReText = text.substr(0, comma);
  options.CenterImText = text.substr(comma + 1);
}

FrameRange ParseFrameRange(const std::string &text) {
  // A leading dash would make A empty or negative, so it is refused at once.
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos || dash == 0)
    throw UsageError("--frames-range: expected A-B, got '" + text + "'");
  FrameRange range;
  range.First = ParseWhole(text.substr(0, dash), "--frames-range");
  range.Last = ParseWhole(text.substr(dash + 1), "--frames-range");
  // B may still come out negative: "3--5" splits into 3 and -5 and is refused here because -5 is
  // below 3. Equal ends pass, so "7-7" is the single frame 7.
  if (range.First < 0 || range.Last < range.First)
    throw UsageError("--frames-range: expected A-B with 0 <= A <= B, got '" + text + "'");
  return range;
}

ZoomBand ParseZoom(const std::string &text) {
  ZoomBand band{};
  // The pointers stand in the order the numbers are written, so the loop can fill the band by
  // index.
  std::int32_t *corners[] = {&band.X1, &band.Y1, &band.X2, &band.Y2};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t comma = text.find(',', start);
    const bool last = i == 3;
    // The first three numbers must be followed by a comma and the fourth must not: "1,2,3" fails
    // at i = 2, "1,2,3,4,5" at i = 3. Signs and the order of the corners are not checked here.
    if (last != (comma == std::string::npos))
      throw UsageError("--zoom: expected X1,Y1,X2,Y2, got '" + text + "'");
    *corners[i] = ParseWhole(text.substr(start, last ? std::string::npos : comma - start), "--zoom");
    start = comma + 1;
  }
  return band;
}

} // namespace

OutputKind OutputKindOf(const std::string &name) {
  if (name == "-") return OutputKind::PpmStdout;
  // Only all-lower or all-upper endings count; "a.Png" falls through to the error.
  if (name.ends_with(".png") || name.ends_with(".PNG")) return OutputKind::Png;
  if (name.ends_with(".ppm") || name.ends_with(".PPM")) return OutputKind::PpmFile;
  throw UsageError("unknown picture format of " + name + ": use .png, .ppm or -");
}

OutputKind MovieOutputKindOf(const std::string &name) {
  if (name.ends_with(".mp4") || name.ends_with(".MP4")) return OutputKind::Mp4;
  // A plain "a.png" fails this test: without a number in the name, all frames would share one
  // file.
  if (IsPngSequenceName(name)) return OutputKind::PngSequence;
  throw UsageError("a movie is written as NAME.mp4 or as PNG files NAME-%05d.png (one %0Nd, N from 1 to 9), "
                   "not " +
                   name);
}

namespace {

// The names of the schemes whose colours draw noise, joined with "and".
std::string NoisySchemesText() {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < SchemeCount; ++i)
    if (SchemeHasNoise(i)) names.emplace_back(SchemeName(i));
  std::string text;
  // Two names are joined as "A and B", three as "A, B and C"; the last name gets the "and" and a
  // lone name gets nothing before it.
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// The options in the order of the synopsis and of the option list. Their
// messages name the option as the user knows it.
std::vector<RenderOption> MakeOptionTable() {
  using Options = RenderOptions;
  using Text = std::string;
  // Formats default bounds with a point, the separator the help tells the user to write.
  const auto bound = [](float value) { return FormatBound(value, DecimalSeparator::Point()); };
  const auto size = [](std::int32_t width, std::int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
  };
  // The help takes its defaults from a fresh RenderOptions, so it shows the values a run without
  // the option really starts from.
  const RenderOptions defaults;
  // The order carries meaning beyond the layout: a row without Help shares the lines of the next
  // row that has some. --xmin therefore has to stand directly before --xmax, and --ymin before
  // --ymax. A row with an empty Value is a flag, and the first of its Names is the one the
  // synopsis shows.
  return {
      {.Names = {"--view"},
       .Value = "FILE.png",
       .Help = {"start from the view of a picture saved by Vortelia or vortelia-render:",
                "its bounds, limit, scheme, size and noise state; other options override"},
       .Read = [](const Text &value, Options &options) { options.ViewFile = value; }},
      {.Names = {"--deep"},
       .Help = {"draw with the deep model (also taken from a --view picture of it): the",
                "bounds, --center and --width are decimal texts, every digit kept (at",
                "most " + std::to_string(deep::MaxTextLength) +
                    " characters, within +/-2^64); --limit up to " + std::to_string(deep::MaxDeepLimit)},
       .Read = [](const Text &, Options &options) { options.Deep = true; }},
      {.Names = {"--xmin"},
       .Value = "T",
       .Default = bound(DefaultBounds.Xmin),
       .Read = [](const Text &value, Options &options) { options.XminText = value; }},
      {.Names = {"--xmax"},
       .Value = "T",
       .Default = bound(DefaultBounds.Xmax),
       .Help = {"Re c of the left edge and of the right edge (default {default})"},
       .Read = [](const Text &value, Options &options) { options.XmaxText = value; }},
      {.Names = {"--ymin"},
       .Value = "T",
       .Default = bound(DefaultBounds.Ymin),
       .Read = [](const Text &value, Options &options) { options.YminText = value; }},
      {.Names = {"--ymax"},
       .Value = "T",
       .Default = bound(DefaultBounds.Ymax),
       .Help = {"Im c of the top edge and of the bottom edge (default {default})",
                "Written like the window's bound fields, with \".\" as the decimal separator."},
       .Read = [](const Text &value, Options &options) { options.YmaxText = value; }},
      {.Names = {"--center"},
       .Value = "RE,IM",
       .Help = {"the deep model only: the centre of the view, instead of the bounds"},
       .Read = [](const Text &value, Options &options) { ParseCenter(value, options); }},
      {.Names = {"--width"},
       .Value = "W",
       .Help = {"the deep model only: the width of the view about --center, above 0;",
                "its height follows the picture's aspect"},
       .Read = [](const Text &value, Options &options) { options.WidthText = value; }},
      {.Names = {"--size"},
       .Value = "WxH",
       .Default = size(DefaultWidth, DefaultHeight),
       .Range = WholeRange{1, MaxPictureSide},
       .Help = {"picture size in pixels (default {default})"},
       .Read = [](const Text &value, Options &options) { ParseSize(value, options); }},
      {.Names = {"--limit"},
       .Value = "N",
       .Default = std::to_string(DefaultLimit),
       .Range = WholeRange{MinLimit, MaxLimit},
       .Help = {"iteration limit, a whole number from {low} to {high} (default {default})",
                "(the deep model: from " + std::to_string(deep::MinDeepLimit) + " to " +
                    std::to_string(deep::MaxDeepLimit) + ")"},
       .Read = [](const Text &value, Options &options) { options.LimitText = value; }},
      {.Names = {"--scheme"},
       .Value = "S",
       .SynopsisValue = SchemeRangeText() + "|NAME",
       .Default = std::to_string(View{}.Scheme),
       .Help = {"colour scheme: " + SchemeListText(), "(names in any case)"},
       .Read = [](const Text &value, Options &options) { options.Scheme = ParseScheme(value); }},
      {.Names = {"--noise-state"},
       .Value = "S",
       .Default = std::to_string(NoiseSource::StartState),
       .Help = {"the state of the noise of " + NoisySchemesText() + " before the first render,",
                "a whole number below 2^64, decimal or 0x hexadecimal (default {default})"},
       .Read = [](const Text &value, Options &options) { options.NoiseState = ParseNoiseState(value); }},
      {.Names = {"--zoom"},
       .Value = "X1,Y1,X2,Y2",
       .Help = {"zoom as a rubber band from (X1,Y1) to (X2,Y2) would; may be repeated"},
       .Repeats = true,
       .Read = [](const Text &value, Options &options) { options.Zooms.push_back(ParseZoom(value)); }},
      {.Names = {"--repeat"},
       .Value = "K",
       .Default = std::to_string(defaults.Repeat),
       .Range = WholeRange{.Low = 1},
       .Help = {"render K times in this process and keep the last picture"},
       .Read =
           [](const Text &value, Options &options) {
             options.Repeat = ParseWholeIn(value, "--repeat");
             // Repeat has a default, so its value cannot tell whether the option was given; this
             // flag lets even "--repeat 1" be refused for a movie.
             options.RepeatGiven = true;
           }},
      {.Names = {"--engine"},
       .Value = "E",
       .SynopsisValue = "reference|fast",
       .Default = "fast",
       .Help = {"reference: the plain scalar loop; fast (default): vector kernels and",
                "threads. Both give the same picture, byte for byte"},
       .Read =
           [](const Text &value, Options &options) {
             // The words are compared exactly, so capitals are refused.
             if (value == "reference")
               options.Engine = RenderEngine::Reference;
             else if (value == "fast")
               options.Engine = RenderEngine::Fast;
             else
               throw UsageError("--engine: expected reference or fast, got '" + value + "'");
           }},
      {.Names = {"--threads"},
       .Value = "N",
       .Default = "one per hardware thread",
       .Range = WholeRange{1, 256},
       .Help = {"threads computing counts with the fast engine (default: one per",
                "hardware thread), which also compress the PNG; colouring stays on one", "thread"},
       .Read = [](const Text &value,
                  Options &options) { options.Threads = ParseWholeIn(value, "--threads"); }},
      {.Names = {"--kernel"},
       .Value = "K",
       .Default = "the fastest this processor runs",
       .Help = {"the fast engine's kernel: portable, avx2 or avx512 (default: the",
                "fastest this processor runs); all give the same picture"},
       .Read =
           [](const Text &value, Options &options) {
             // Checks only the spelling, not whether this processor can run the kernel.
             if (value != "portable" && value != "avx2" && value != "avx512")
               throw UsageError("--kernel: expected portable, avx2 or avx512, got '" + value + "'");
             options.Kernel = value;
           }},
      {.Names = {"--png-level"},
       .Value = "L",
       .Default = std::to_string(defaults.PngLevel),
       .Range = WholeRange{0, 9},
       .Help = {"PNG compression: {default} (default) the fastest, up to {high} the smallest files,",
                "{low} stored uncompressed; the pixels are the same at every level"},
       .Read = [](const Text &value,
                  Options &options) { options.PngLevel = ParseWholeIn(value, "--png-level"); }},
      {.Names = {"--movie-to"},
       .Value = "END.png",
       .Help = {"make a zoom movie from the view above to the bounds of a saved picture",
                "(only its bounds); the frames take the limit, scheme, size and noise state",
                "above, their size " + size(MovieDefaultWidth, MovieDefaultHeight) +
                    " unless --size or --view gives one. From a view of",
                "the deep model, a movie of it: the path in MPFR, each frame's bounds rounded",
                "as --zoom rounds them and drawn as --deep draws those texts"},
       .Read = [](const Text &value, Options &options) { options.MovieToFile = value; }},
      {.Names = {"--movie-to-bounds"},
       .Value = "B",
       .SynopsisValue = "XMIN,XMAX,YMIN,YMAX",
       .Help = {"the same to the bounds B, XMIN,XMAX,YMIN,YMAX, written like --xmin (with",
                "the deep model, decimal texts with every digit kept)"},
       .Read = [](const Text &value, Options &options) { options.MovieToBounds = ParseMovieBounds(value); }},
      {.Names = {"--frames"},
       .Value = "N",
       .Default = std::to_string(MovieDefaultSeconds) + " x the frame rate",
       .Range = WholeRange{2, 100000},
       .Help = {"the movie's number of frames, {low} to {high} (default {default})"},
       .Read = [](const Text &value, Options &options) { options.Frames = ParseWholeIn(value, "--frames"); }},
      {.Names = {"--fps"},
       .Value = "F",
       .Default = std::to_string(MovieDefaultFps),
       .Range = WholeRange{1, 240},
       .Help = {"the movie's frames a second, {low} to {high} (default {default})"},
       .Read = [](const Text &value, Options &options) { options.Fps = ParseWholeIn(value, "--fps"); }},
      {.Names = {"--frames-range"},
       .Value = "A-B",
       .Help = {"draw only frames A to B (from 0) of the movie, as the whole run draws",
                "them: PNG files by their numbers in the whole movie, or an MP4 of its own"},
       .Read = [](const Text &value, Options &options) { options.FramesRange = ParseFrameRange(value); }},
      {.Names = {"--preset"},
       .Value = "P",
       .Default = MovieDefaultPreset,
       .Help = {"the H.264 encoder's preset for an MP4, " + Text(X264Presets.front()) + " to " +
                    Text(X264Presets.back()) + " (default",
                "{default})"},
       .Read =
           [](const Text &value, Options &options) {
             // The check, the message and the two ends named in the help all come from
             // X264Presets, so a change there reaches all three.
             if (std::find(X264Presets.begin(), X264Presets.end(), value) == X264Presets.end()) {
               std::string names;
               for (const std::string_view preset : X264Presets)
                 names += (names.empty() ? "" : ", ") + Text(preset);
               throw UsageError("--preset: expected one of " + names + ", got '" + value + "'");
             }
             options.Preset = value;
           }},
      {.Names = {"--crf"},
       .Value = "Q",
       .Default = std::to_string(MovieDefaultCrf),
       .Range = X264CrfRange,
       .Help = {"the MP4's quality as a constant rate factor, {low} (best) to {high} (default {default})"},
       .Read = [](const Text &value, Options &options) { options.Crf = ParseWholeIn(value, "--crf"); }},
      {.Names = {"--print-bounds"},
       .Help = {"print the bounds Xmin Xmax Ymin Ymax after the zooms; with a movie, a",
                "line \"k Xmin Xmax Ymin Ymax\" for each frame k, and no frame is drawn",
                "unless -o or --stats is given"},
       .Read = [](const Text &, Options &options) { options.PrintBounds = true; }},
      {.Names = {"--stats"},
       .Help = {"print the time, the iteration steps and steps per second, the time",
                "writing took beyond the render, and the peak resident memory"},
       .Read = [](const Text &, Options &options) { options.Stats = true; }},
      {.Names = {"-o", "--output"},
       .Value = "FILE",
       .SynopsisValue = "FILE.png|FILE.ppm|-",
       .Help = {"write the picture: FILE.png (with its view in text chunks), FILE.ppm,",
                "or - for PPM on standard output. Rows are written as they are done; a file",
                "appears under its name only when complete (an interrupt removes it).",
                "A movie: NAME.mp4 (H.264, sides even), or NAME-%05d.png, a PNG a frame",
                "named by its number (one %0Nd)"},
       // The name is checked once all options are read: a movie takes other names.
       .Read = [](const Text &value, Options &options) { options.Output = value; }},
      {.Names = {"-h", "--help"},
       .Help = {"show this help and exit"},
       .InSynopsis = false,
       .Read = [](const Text &, Options &options) { options.Help = true; }},
      {.Names = {"--version"},
       .Help = {"show the version and exit"},
       .InSynopsis = false,
       .Read = [](const Text &, Options &options) { options.Version = true; }},
  };
}

// Each {name} in `line` replaced by the text of its fact.
std::string WithFacts(std::string line, const std::vector<std::pair<std::string, std::string>> &facts) {
  // Facts are applied one after the other: with 1 and 240, "{low} to {high}" becomes "1 to 240".
  // The search goes on behind the inserted text, so a fact that contained its own name could not
  // loop forever.
  for (const auto &[name, text] : facts)
    for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + text.size()))
      line.replace(at, name.size(), text);
  return line;
}

// Puts the defaults and ranges of the options into the help lines they share.
std::vector<RenderOption> WithFactsInHelp(std::vector<RenderOption> table) {
  // Defaults gathered since the last row that had help lines, so that one {default} can stand for
  // a pair of options.
  std::string defaults;
  for (RenderOption &option : table) {
    // For --xmin and --xmax this makes "A and B", with A the default of --xmin and B that of
    // --xmax.
    if (!option.Default.empty()) defaults += (defaults.empty() ? "" : " and ") + option.Default;
    // Leaves before the clear below, which is what carries this row's default on to the next one.
    if (option.Help.empty()) continue;
    std::vector<std::pair<std::string, std::string>> facts{{"{default}", defaults}};
    // The range is the row's own, not gathered like the defaults. In a row without one, {low} and
    // {high} would stay in the text as they are.
    if (option.Range) {
      facts.emplace_back("{low}", std::to_string(option.Range->Low));
      facts.emplace_back("{high}", std::to_string(option.Range->High));
    }
    for (std::string &line : option.Help)
      line = WithFacts(line, facts);
    // The next group of options starts with no defaults of this one.
    defaults.clear();
  }
  return table;
}

const RenderOption *OptionNamed(const std::string &name) {
  // Every name of a row is tried, so -o and --output lead to the same one. The pointer goes into
  // the table that RenderOptionTable keeps, and so stays valid.
  for (const RenderOption &option : RenderOptionTable())
    for (const std::string &each : option.Names)
      if (each == name) return &option;
  return nullptr;
}

} // namespace

const std::vector<RenderOption> &RenderOptionTable() {
  // Built at the first call and kept until the program ends, so references and pointers to its
  // rows may be held. Read functions look their ranges up here, which works because they run only
  // once the table is complete.
  static const std::vector<RenderOption> table = WithFactsInHelp(MakeOptionTable());
  return table;
}

const RenderOption &RenderOptionNamed(const std::string &name) {
  const RenderOption *option = OptionNamed(name);
  // The names asked for here are written in the code, not typed by the user, so a miss is a
  // programming mistake and no UsageError.
  if (option == nullptr) throw std::logic_error("no option " + name);
  return *option;
}

namespace {

// What the options mean together: the output name's format, and the options
// that only a movie takes.
void CheckCombination(RenderOptions &options) {
  // ParseCenter sets both halves of the centre together, so testing the real part is enough.
  if (options.CenterReText.has_value() != options.WidthText.has_value())
    throw UsageError("--center and --width give a view together: give both");
  // A width implies a centre after the test above, so it stands for both. One bound text is enough
  // to clash.
  if (options.WidthText && (options.XminText || options.XmaxText || options.YminText || options.YmaxText))
    throw UsageError("--center and --width: give the view either by them or by --xmin, --xmax, --ymin "
                     "and --ymax");
  // The same name can mean two things: "z-%05d.png" is one PNG for a picture and a sequence for a
  // movie. "-" is accepted for a picture only.
  if (options.Output)
    options.OutputAs = options.Movie() ? MovieOutputKindOf(*options.Output) : OutputKindOf(*options.Output);
  if (options.MovieToFile && options.MovieToBounds)
    throw UsageError("--movie-to and --movie-to-bounds: give the movie's end view once");
  // The order matters: the check for MP4 options below picks --preset and --crf by their positions
  // 3 and 4.
  const std::pair<bool, const char *> movieOnly[] = {{options.Frames.has_value(), "--frames"},
                                                     {options.Fps.has_value(), "--fps"},
                                                     {options.FramesRange.has_value(), "--frames-range"},
                                                     {options.Preset.has_value(), "--preset"},
                                                     {options.Crf.has_value(), "--crf"}};
  for (const auto &[given, name] : movieOnly)
    if (given && !options.Movie())
      throw UsageError(std::string(name) + " needs --movie-to or --movie-to-bounds");
  // The tests from here on concern movies only.
  if (!options.Movie()) return;
  if (options.RepeatGiven) throw UsageError("--repeat: a movie draws each frame once");
  // The encoder's settings would have no effect on PNG files, so they are refused instead of being
  // ignored.
  for (const auto &[given, name] : {movieOnly[3], movieOnly[4]})
    if (given && options.OutputAs != OutputKind::Mp4)
      throw UsageError(std::string(name) + " needs an MP4 (-o NAME.mp4)");
  // Asked for after all options are read, since the number of frames may come from --frames or
  // from the frame rate.
  const std::int32_t frames = options.MovieFrames();
  // Frames count from 0: of 100 frames, 90-99 passes and 90-100 does not. Testing the last is
  // enough, as ParseFrameRange has made sure the first is not above it.
  if (options.FramesRange && options.FramesRange->Last >= frames)
    throw UsageError("--frames-range: the movie's frames are 0 to " + std::to_string(frames - 1) + ", got " +
                     std::to_string(options.FramesRange->First) + "-" +
                     std::to_string(options.FramesRange->Last));
}

} // namespace

RenderOptions ParseRenderOptions(const std::vector<std::string> &arguments) {
  RenderOptions options;
  // Values are stored as they are met, so when an option is given twice the later one replaces the
  // earlier; --zoom adds to its list instead.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    // Only long names take a value after '='; "-o=a.png" is looked up whole and is unknown.
    if (name.starts_with("--") && name.find('=') != std::string::npos) {
      // Cut at the first '=', so "--view=a=b.png" keeps "a=b.png" as its value. The value has to
      // be taken before the next line shortens the name.
      inlineValue = name.substr(name.find('=') + 1);
      name = name.substr(0, name.find('='));
    }
    const RenderOption *option = OptionNamed(name);
    if (option == nullptr) throw UsageError("unknown option '" + arguments[i] + "'");
    if (option->Value.empty()) {
      // A flag refuses even an empty value, as in "--deep=", because inlineValue is then set
      // though empty.
      if (inlineValue) throw UsageError(name + " takes no value");
      option->Read({}, options);
    } else if (inlineValue) {
      option->Read(*inlineValue, options);
    } else {
      if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
      // Takes the next argument whatever it looks like, which lets "--xmin -2" and "-o -" work. It
      // also means that "--view --deep" reads "--deep" as the file name. The increment keeps the
      // loop from reading the value as an option.
      option->Read(arguments[++i], options);
    }
  }
  // Has to come last: it also sets the kind of output, which is not known until all options are
  // in.
  CheckCombination(options);
  return options;
}

// Builds the text in two passes over the table: first the wrapped synopsis, then the list with
// help in an aligned column.
std::string UsageText() {
  const std::vector<RenderOption> &table = RenderOptionTable();

  // The synopsis: each option in brackets, lines broken before they grow wider than this.
  constexpr std::size_t SynopsisWidth = 95;
  const std::string start = "Usage: vortelia-render";
  std::string text, line = start;
  for (const RenderOption &option : table) {
    if (!option.InSynopsis) continue;
    // The longer form, such as FILE.png|FILE.ppm|-, appears in the synopsis only; the list below
    // uses Value.
    const std::string &value = option.SynopsisValue.empty() ? option.Value : option.SynopsisValue;
    // Gives, for example, "[--deep]" for a flag and "[--zoom X1,Y1,X2,Y2]..." for an option that
    // may be repeated.
    const std::string item =
        "[" + option.Names.front() + (value.empty() ? "" : " " + value) + "]" + (option.Repeats ? "..." : "");
    // The 1 is the space before the item: at 80 characters an item of 14 still fits (95) and one
    // of 15 does not. The first test keeps an item too wide for any line from leaving an empty
    // line before it.
    if (line.size() > start.size() && line.size() + 1 + item.size() > SynopsisWidth) {
      text += line + "\n";
      // Indented to the exact length of the start, so the items line up and the first test above
      // also holds for continued lines.
      line = std::string(start.size(), ' ');
    }
    line += " " + item;
  }
  // The loop adds a line only when the next one begins, so the last is still missing here.
  text += line;
  text += "\n\nRenders one view of the Mandelbrot set exactly as the Vortelia window draws it,\n"
          "or a zoom movie whose every frame is such a picture.\n\n";

  // The option list: the names of the options that share lines, then the
  // value; the lines in a column after the widest of these.
  std::vector<std::pair<std::string, const std::vector<std::string> *>> entries;
  // Collects names over rows without help, so --xmin and --xmax get one label, "--xmin, --xmax T",
  // with the value of the row that has the help.
  std::string names;
  for (const RenderOption &option : table) {
    for (const std::string &name : option.Names)
      names += (names.empty() ? "" : ", ") + name;
    if (option.Help.empty()) continue;
    // The help is kept as a pointer, not copied; it stays valid because the table is never
    // destroyed or changed while this runs.
    entries.emplace_back(names + (option.Value.empty() ? "" : " " + option.Value), &option.Help);
    names.clear();
  }
  // The widest label decides the column, and the extra 1 keeps a space between it and its help.
  std::size_t column = 0;
  for (const auto &[label, help] : entries)
    column = std::max(column, label.size() + 1);
  // Only the first help line carries the label, padded to the column; the others start with blanks
  // of the same width.
  for (const auto &[label, help] : entries)
    for (std::size_t k = 0; k < help->size(); ++k)
      text += "  " + (k == 0 ? label + std::string(column - label.size(), ' ') : std::string(column, ' ')) +
              (*help)[k] + "\n";

  return text + "\n"
                "Exit status: 0 on success, 1 when the view fails (a conversion error, a floating-point\n"
                "fault, a --view file that cannot be read) or the picture cannot be written, 2 on a usage "
                "error.\n";
}

} // namespace vortelia::render
