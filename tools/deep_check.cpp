// vortelia-deep-check: the deep engine's counts against the oracle's, which
// iterates each sampled pixel's own point in MPFR at three precisions. Every
// settled pixel must agree; unsettled differences are listed with their
// distance estimate. Exit status 1 on any settled difference, 2 on bad usage.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "band_path.h"
#include "core/errors.h"
#include "deep/deep_render.h"
#include "deep_oracle.h"

using namespace vortelia;
using namespace vortelia::deep;

namespace {

// The defaults describe a run without arguments: one round of 2000 samples on the default view.
struct Options {
  DeepView View = DefaultDeepView();
  std::int32_t Width = 380;
  std::int32_t Height = 239;
  std::int64_t Samples = 2000;
  std::uint64_t Seed = 1;
  bool Whole = false;
  // The time is looked at after a round, so 0 still checks one round.
  double Seconds = 0.0;
  // 0 stands for the number of hardware threads, which Parse fills in.
  std::int32_t Threads = 0;
  std::int32_t List = 20;
  bool Path = false; // walk a band path and check views on it
  BandPath Walk;
  std::int32_t CheckEvery = 0; // check every K-th view of the path; 0: only the last
  bool CompareUncertified = false;
  bool OneByOne = false; // no merged steps
};

// Ends the process, so callers need no return or fallback value after it.
[[noreturn]] void Usage(const std::string &problem) {
  std::cerr
      << "vortelia-deep-check: " << problem << "\n"
      << "usage: vortelia-deep-check [--xmin T --xmax T --ymin T --ymax T] [--limit M] [--size WxH]\n"
         "         [--samples N] [--seed S] [--whole] [--seconds T] [--threads N] [--list N]\n"
         "  --whole      check every pixel instead of samples\n"
         "  --samples 0  time the engine only\n"
         "  --one-by-one take every step one by one (no merged steps)\n"
         "  --path S [--top P] [--steps N] [--check-every K]\n"
         "               walk a random band path (seed S, 48x32 pictures, the top P % of the escaping\n"
         "               counts, N bands) at the limit and check its last view (or every K-th) at --size\n"
         "  --seconds T  keep checking new samples (seeds S, S+1, ...) for T seconds: the longer run\n";
  std::exit(2);
}

// Accepts digits alone, so "-5" and "1.5" end in Usage. At most 12 digits fit easily in 64 bits,
// which keeps std::stoll from throwing.
std::int64_t Whole(std::string_view text, std::string_view option) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos)
    Usage("bad number for " + std::string(option) + ": '" + std::string(text) + "'");
  return std::stoll(std::string(text));
}

Options Parse(int argc, char **argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    // The options without a value must be handled before the shared code below, which takes the
    // next argument as the value of whatever name is left.
    if (name == "--whole") {
      options.Whole = true;
      continue;
    }
    if (name == "--compare-uncertified") {
      options.CompareUncertified = true;
      continue;
    }
    if (name == "--one-by-one") {
      options.OneByOne = true;
      continue;
    }
    if (i + 1 >= argc) Usage("missing value for " + std::string(name));
    const std::string value = argv[++i];
    // The coordinates stay text, since a double would drop the digits that tell deep views apart.
    if (name == "--xmin")
      options.View.Xmin = value;
    else if (name == "--xmax")
      options.View.Xmax = value;
    else if (name == "--ymin")
      options.View.Ymin = value;
    else if (name == "--ymax")
      options.View.Ymax = value;
    else if (name == "--limit")
      options.View.Limit = static_cast<std::int32_t>(Whole(value, name));
    else if (name == "--samples")
      options.Samples = Whole(value, name);
    else if (name == "--seed")
      options.Seed = static_cast<std::uint64_t>(Whole(value, name));
    else if (name == "--seconds")
      options.Seconds = static_cast<double>(Whole(value, name));
    else if (name == "--threads")
      options.Threads = static_cast<std::int32_t>(Whole(value, name));
    else if (name == "--path") {
      options.Path = true;
      options.Walk.Seed = static_cast<std::uint64_t>(Whole(value, name));
    } else if (name == "--top")
      options.Walk.TopPercent = static_cast<std::int32_t>(Whole(value, name));
    else if (name == "--steps")
      options.Walk.Steps = static_cast<std::int32_t>(Whole(value, name));
    else if (name == "--check-every")
      options.CheckEvery = static_cast<std::int32_t>(Whole(value, name));
    else if (name == "--list")
      options.List = static_cast<std::int32_t>(Whole(value, name));
    else if (name == "--size") {
      // "640x480" splits into "640" and "480". A second x stays in the height's text, where Whole
      // rejects it.
      const auto x = value.find('x');
      if (x == std::string::npos) Usage("--size takes WxH");
      options.Width = static_cast<std::int32_t>(Whole(value.substr(0, x), name));
      options.Height = static_cast<std::int32_t>(Whole(value.substr(x + 1), name));
    } else {
      Usage("unknown option " + std::string(name));
    }
  }
  // hardware_concurrency() may return 0 when the number is unknown, hence the lower bound of 1.
  if (options.Threads <= 0)
    options.Threads = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  // WalkBandPath takes a random number modulo the size of this share, which must not be empty.
  if (options.Walk.TopPercent < 1 || options.Walk.TopPercent > 100) Usage("--top takes 1..100");
  // Copied after the loop, so that --limit and --threads reach the walk wherever they stand on the
  // command line.
  options.Walk.Limit = options.View.Limit;
  options.Walk.Threads = options.Threads;
  return options;
}

// The three counts in parentheses are in order of rising precision; the one before them is the
// verdict, equal to the last.
void PrintDifference(const char *kind, const OracleDifference &d) {
  std::printf("  %s (%d, %d): engine %d, oracle %d (%d, %d, %d), distance %.3g pixel spacings, eta %.3g\n",
              kind, d.Pixel.X, d.Pixel.Y, d.Engine, d.Oracle.Count, d.Oracle.Counts[0], d.Oracle.Counts[1],
              d.Oracle.Counts[2], d.Oracle.Distance, d.Oracle.Eta);
}

// Fills `counts` row by row, pixel (x, y) at y * Width + x, and returns the engine's statistics.
// `certified` decides whether the engine judges its unsure pixels, which is the one difference
// between the two renders that CompareUncertified sets side by side.
DeepStats Render(const Options &options, const DeepView &view, bool certified,
                 std::vector<std::int32_t> &counts) {
  const DeepRequest request{view, options.Width, options.Height};
  DeepControl control;
  control.Threads = options.Threads;
  control.JudgeUnsurePixels = certified;
  control.MergeSteps = !options.OneByOne;
  // Sized before the render because the callback copies straight into it; whatever the caller's
  // vector held is dropped.
  counts.assign(static_cast<std::size_t>(options.Width) * options.Height, 0);
  return RenderDeepCounts(request, control,
                          [&](std::int32_t row, const std::int32_t *rowCounts) {
                            std::copy(rowCounts, rowCounts + options.Width,
                                      counts.begin() + static_cast<std::ptrdiff_t>(row) * options.Width);
                          })
      .Stats;
}

// The pixels the uncertified counts get wrong where the certified ones do not.
void CompareUncertified(const Options &options, const DeepView &view, const DeepOracle &oracle,
                        const std::vector<std::int32_t> &counts) {
  // A second render of the same view, this time without the judging of unsure pixels.
  std::vector<std::int32_t> raw;
  Render(options, view, false, raw);
  // Only pixels where the two renders disagree go to the oracle, since equal counts cannot tell
  // them apart and each verdict costs three MPFR runs.
  std::vector<PixelAt> differing;
  for (std::int32_t i = 0; i < options.Width * options.Height; ++i)
    if (raw[static_cast<std::size_t>(i)] != counts[static_cast<std::size_t>(i)])
      differing.push_back({i % options.Width, i / options.Width});
  // The same pixels are checked twice, against the raw and the certified counts. Settled depends
  // on the pixel and not on the engine's count, so one figure serves both summaries.
  const OracleSummary summary = CheckAgainstOracle(oracle, raw, options.Width, differing, options.Threads);
  const OracleSummary fixed = CheckAgainstOracle(oracle, counts, options.Width, differing, options.Threads);
  std::printf("uncertified: %zu pixels differ from the certified counts, %lld of them settled; there the "
              "uncertified counts are wrong on %zu, the certified on %zu\n",
              differing.size(), static_cast<long long>(summary.Settled), summary.Wrong.size(),
              fixed.Wrong.size());
  for (const auto &d : summary.Wrong)
    PrintDifference("CAUGHT", d);
}

// Renders and checks one view; returns the number of settled differences.
std::size_t CheckView(const Options &options, const DeepView &view) {
  std::vector<std::int32_t> counts;
  const DeepStats stats = Render(options, view, true, counts);
  const double pixels = static_cast<double>(options.Width) * options.Height;
  std::printf("view %dx%d, limit %d, b = %lld, orbit at %lld bits, pixels in %s\n", options.Width,
              options.Height, view.Limit, static_cast<long long>(stats.Precision.Bits),
              static_cast<long long>(stats.Precision.OrbitBits),
              stats.Precision.Wide ? "the wide type" : "double");
  std::printf(
      "engine: orbit %.3f s (length %d%s), table %.3f s (%.1f MB), pixels %.3f s on %d threads, steps %llu "
      "(%llu in %llu merged steps), rebases %llu\n",
      stats.OrbitSeconds, stats.OrbitLength, stats.OrbitEscaped ? ", escaped" : "", stats.TableSeconds,
      static_cast<double>(stats.TableBytes) / 1e6, stats.PixelSeconds, options.Threads,
      static_cast<unsigned long long>(stats.Steps), static_cast<unsigned long long>(stats.SkippedSteps),
      static_cast<unsigned long long>(stats.MergedBlocks), static_cast<unsigned long long>(stats.Rebases));
  std::printf("certification: %llu unsure pixels (%.4f %%), %llu of them counted again in MPFR (%.4f %%)\n",
              static_cast<unsigned long long>(stats.UnsurePixels),
              100.0 * static_cast<double>(stats.UnsurePixels) / pixels,
              static_cast<unsigned long long>(stats.ExactPixels),
              100.0 * static_cast<double>(stats.ExactPixels) / pixels);
  // Timing only: the figures above are printed and no difference is reported. With --whole the
  // sample count does not matter and the check goes on.
  if (options.Samples == 0 && !options.Whole) return 0;

  const DeepOracle oracle(view, options.Width, options.Height);
  // Prints its own findings; they do not enter the number this method returns.
  if (options.CompareUncertified) CompareUncertified(options, view, oracle, counts);
  OracleSummary total;
  const auto start = std::chrono::steady_clock::now();
  // Each round draws its samples from the next seed. Rounds may hit the same pixel again, so the
  // totals count checks and not distinct pixels.
  for (std::uint64_t seed = options.Seed;; ++seed) {
    // INT64_MAX is at least the number of pixels, which makes SamplePixels return the whole
    // picture in row order.
    const auto pixelsToCheck =
        SamplePixels(options.Width, options.Height, options.Whole ? INT64_MAX : options.Samples, seed);
    const OracleSummary part =
        CheckAgainstOracle(oracle, counts, options.Width, pixelsToCheck, options.Threads);
    total.Checked += part.Checked;
    total.Settled += part.Settled;
    total.Agreeing += part.Agreeing;
    total.OracleSeconds += part.OracleSeconds;
    total.PlainSeconds += part.PlainSeconds;
    total.Wrong.insert(total.Wrong.end(), part.Wrong.begin(), part.Wrong.end());
    total.Unsettled.insert(total.Unsettled.end(), part.Unsettled.begin(), part.Unsettled.end());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Tested at the end, so one round is complete even at 0 seconds. A whole picture stops here
    // too, as another round would repeat the same pixels.
    if (options.Whole || elapsed >= options.Seconds) break;
  }
  std::printf("oracle: checked %lld, settled %lld, agreeing %lld, settled differences %zu, unsettled "
              "differences %zu\n",
              static_cast<long long>(total.Checked), static_cast<long long>(total.Settled),
              static_cast<long long>(total.Agreeing), total.Wrong.size(), total.Unsettled.size());
  // PlainSeconds sums the oracle's middle run alone, at b + 64 bits, so the time of the other two
  // precisions stays out of the comparison.
  const double plainPerPixel = total.PlainSeconds / static_cast<double>(total.Checked);
  // The pixel time counts once for each thread, the orbit time once. With 2 s of pixels on 8
  // threads and 1 s of orbit the engine took 17 CPU s; at 3 ms per pixel, 380 x 239 pixels in MPFR
  // take 272.5 s, printed as 16x.
  const double engineCpu = stats.PixelSeconds * options.Threads + stats.OrbitSeconds;
  std::printf("MPFR at b + 64 bits: %.3f ms per pixel, %.1f CPU s for the frame; engine %.2f CPU s (%.0fx)\n",
              plainPerPixel * 1e3, plainPerPixel * pixels, engineCpu, plainPerPixel * pixels / engineCpu);
  // One counter runs through both lists, settled differences first: with --list 20 and 15 wrong
  // pixels, 5 unsettled ones are still shown. The returned number is not cut by it.
  int listed = 0;
  for (const auto &d : total.Wrong)
    if (listed++ < options.List) PrintDifference("WRONG", d);
  for (const auto &d : total.Unsettled)
    if (listed++ < options.List) PrintDifference("unsettled", d);
  return total.Wrong.size();
}

} // namespace

int main(int argc, char **argv) {
  // Has to come before the first output on the stream. Line buffering matters when the output goes
  // to a file or pipe, which is otherwise usually buffered in blocks.
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // long searches report as they go
  const Options options = Parse(argc, argv);
  try {
    // Without --path the view from the command line is the one checked, and any settled difference
    // gives status 1.
    if (!options.Path) return CheckView(options, options.View) == 0 ? 0 : 1;
    std::size_t wrong = 0;
    // The walk calls this after each zoom, so checks happen while the path is still being walked
    // and their differences add up in `wrong`.
    const bool walked = WalkBandPath(options.Walk, [&](std::int32_t step, const DeepView &view) {
      const bool last = step + 1 == options.Walk.Steps;
      // Steps count from 0: --check-every 10 on 40 steps checks steps 9, 19, 29 and 39. The last
      // step is checked in any case, and testing for <= 0 first avoids a modulo by zero.
      if (!last && (options.CheckEvery <= 0 || (step + 1) % options.CheckEvery != 0)) return;
      // Printed in the form of the options, so that a single view can be checked again without the
      // walk; limit and size have to be given as well.
      std::printf("path %llu step %d: --xmin %s --xmax %s --ymin %s --ymax %s\n",
                  static_cast<unsigned long long>(options.Walk.Seed), step, view.Xmin.c_str(),
                  view.Xmax.c_str(), view.Ymin.c_str(), view.Ymax.c_str());
      wrong += CheckView(options, view);
    });
    if (!walked) std::printf("the path ended early: a picture had no escaping pixel\n");
    // Differences found before an early end still count.
    return wrong == 0 ? 0 : 1;
  } catch (const Exception &error) {
    // Status 2 keeps a run that failed apart from one that found differences.
    std::cerr << "vortelia-deep-check: " << error.what() << "\n";
    return 2;
  }
}
