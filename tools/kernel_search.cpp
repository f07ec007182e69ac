// vortelia-kernel-search: runs every row kernel this processor has against the
// reference EscapeCount on rows aimed at the hazards of the kernels' proofs
// (see hazard_rows.h), for a given time or number of points, on several
// threads, and reports the points searched per second and every disagreement.
// Unless --counts-only is given, every block that a vector lane went through
// unflagged is also checked against the exact steps from the same state, which
// catches an unproven step even where the count it leads to happens to be right.
//
//   vortelia-kernel-search [--seconds S] [--points N] [--threads T] [--seed K]
//                          [--limit M] [--family NAME]... [--kernel NAME]...
//
// Exit status 0 when every kernel agreed on every point, 1 on a disagreement,
// 2 on a usage error.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/fast/row_kernel.h"
#include "hazard_rows.h"

namespace {

using namespace vortelia;
using fast::KernelIsa;
using hazards::Family;

// Holds what Parse read. Empty Families or Kernels and a Threads of 0 or less mean "not given";
// Parse replaces them before it returns, so Search can divide by Families.size() without a check.
struct Options {
  double Seconds = 10;
  std::uint64_t Points = 0; // 0: no budget of points, only of time
  std::int32_t Threads = 0;
  std::uint64_t Seed = 1;
  std::int32_t Limit = 4096;
  std::int32_t Width = 64;
  std::vector<Family> Families;
  std::vector<KernelIsa> Kernels;
  bool Audit = true;
};

constexpr KernelIsa AllKernels[] = {KernelIsa::Portable, KernelIsa::Avx2, KernelIsa::Avx512};
// The per-kernel arrays of Totals have this length and are indexed by the value of KernelIsa
// itself, not by a position in AllKernels. A new kernel must be added to AllKernels, and every
// enumerator's value must stay below this count.
constexpr std::size_t KernelCount = std::size(AllKernels);
constexpr std::size_t FamilyCount = std::size(hazards::AllFamilies);

// Never returns, which Parse relies on: after a failed check it simply goes on as if the value
// were good. --help comes through here as well, so it also writes to stderr and exits with 2.
[[noreturn]] void Usage(const char *message) {
  std::fprintf(stderr,
               "vortelia-kernel-search: %s\n"
               "usage: vortelia-kernel-search [--seconds S] [--points N] [--threads T] [--seed K]\n"
               "                              [--limit M] [--width W] [--family "
               "axis|border|near-zero|dyadic|anywhere]...\n"
               "                              [--kernel portable|avx2|avx512]... [--counts-only]\n",
               message);
  std::exit(2);
}

Options Parse(int argc, char **argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-h" || option == "--help") Usage("the search for disagreements of the row kernels");
    if (option == "--counts-only") {
      options.Audit = false;
      continue;
    }
    // The options without a value were handled above, so from here on each one consumes the next
    // argument, whatever it looks like.
    if (i + 1 >= argc) Usage(("missing value of " + option).c_str());
    const char *value = argv[++i];
    char *end = nullptr;
    if (option == "--seconds") {
      options.Seconds = std::strtod(value, &end);
    } else if (option == "--points") {
      options.Points = std::strtoull(value, &end, 10);
    } else if (option == "--threads") {
      options.Threads = static_cast<std::int32_t>(std::strtol(value, &end, 10));
    } else if (option == "--seed") {
      options.Seed = std::strtoull(value, &end, 10);
    } else if (option == "--limit") {
      options.Limit = static_cast<std::int32_t>(std::strtol(value, &end, 10));
      if (options.Limit < 1 || options.Limit > 32767) Usage("the limit is from 1 to 32767");
    } else if (option == "--width") {
      options.Width = static_cast<std::int32_t>(std::strtol(value, &end, 10));
      if (options.Width < 1 || options.Width > 4096) Usage("the width is from 1 to 4096");
    } else if (option == "--family") {
      bool known = false;
      for (Family family : hazards::AllFamilies)
        if (std::strcmp(value, hazards::FamilyName(family)) == 0) {
          options.Families.push_back(family);
          known = true;
        }
      if (!known) Usage("unknown family");
      // The named options must leave the loop body here: end is still null for them, and the
      // number check below would read through it.
      continue;
    } else if (option == "--kernel") {
      bool known = false;
      for (KernelIsa isa : AllKernels)
        if (std::strcmp(value, fast::KernelName(isa)) == 0) {
          if (!fast::KernelAvailable(isa)) Usage("that kernel does not run on this processor");
          options.Kernels.push_back(isa);
          known = true;
        }
      if (!known) Usage("unknown kernel");
      continue;
    } else {
      Usage(("unknown option " + option).c_str());
    }
    // Rejects an empty value, where nothing was converted and end stays at value, and trailing
    // characters: "12x" leaves end at the "x".
    if (end == value || *end != '\0') Usage(("not a number: " + std::string(value)).c_str());
  }
  if (options.Families.empty())
    options.Families.assign(std::begin(hazards::AllFamilies), std::end(hazards::AllFamilies));
  // By default only the kernels this processor can run are taken, whereas naming an unavailable
  // one with --kernel is an error.
  if (options.Kernels.empty())
    for (KernelIsa isa : AllKernels)
      if (fast::KernelAvailable(isa)) options.Kernels.push_back(isa);
  // hardware_concurrency may return 0 when the number is unknown; without the maximum no thread
  // would start and nothing would be searched.
  if (options.Threads <= 0)
    options.Threads = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  return options;
}

// Counters shared by all the search threads. Points counts each pixel of a row once, however many
// kernels run on it: a row of 64 pixels on three kernels adds 64 to Points and 64 to each of the
// three KernelPoints.
struct Totals {
  std::atomic<std::uint64_t> Points{0};
  std::atomic<std::uint64_t> ReferenceSteps{0};
  std::atomic<std::uint64_t> FamilyPoints[FamilyCount] = {};
  std::atomic<std::uint64_t> KernelPoints[KernelCount] = {};
  std::atomic<std::uint64_t> Disagreements[KernelCount] = {};
  std::atomic<std::uint64_t> RedoneBlocks[KernelCount] = {};
  std::atomic<std::uint64_t> AuditedBlocks[KernelCount] = {};
  std::atomic<std::uint64_t> WrongBlocks[KernelCount] = {};
};

// The cap on printed reports, separately for wrong blocks and for disagreements and for each
// kernel. Counting goes on beyond it, so the totals at the end stay complete.
constexpr std::uint64_t MostReported = 40;

// The body of one thread: draws a row, computes the reference counts once, then compares every
// chosen kernel with them. Only MakeRow draws from the generator, so the choice of kernels does
// not change which rows a thread sees for a given seed, limit, width and list of families.
void Search(const Options &options, std::int32_t thread, std::chrono::steady_clock::time_point deadline,
            Totals &totals, std::mutex &output) {
  // Gives each thread a sequence of its own: seed 1 starts threads 0 and 1 from 1000003 and
  // 1000004, and seed 2 starts at 2000006, so neighbouring seeds do not share a thread's sequence
  // at ordinary thread counts.
  std::mt19937_64 random(options.Seed * 1000003u + static_cast<std::uint64_t>(thread));
  std::vector<std::int32_t> counts;
  for (std::uint64_t row = 0;; ++row) {
    // A budget of points replaces the deadline altogether. Either is tested only between rows, so
    // a started row is always finished on every kernel and the budget can be overshot: with
    // --points 100, one thread and full rows of 64, the search stops at 128.
    if (options.Points != 0 ? totals.Points.load() >= options.Points
                            : std::chrono::steady_clock::now() >= deadline)
      return;
    // Takes the families in turn. With all six, row 7 of a thread is of family 7 % 6 = 1, Border.
    const Family family = options.Families[row % options.Families.size()];
    const hazards::HazardRow hazard = hazards::MakeRow(family, random, options.Limit, options.Width);
    const std::vector<std::int32_t> expected = hazards::ReferenceCounts(hazard);
    std::uint64_t steps = 0;
    for (std::int32_t count : expected)
      steps += static_cast<std::uint64_t>(count);
    totals.ReferenceSteps += steps;
    totals.Points += static_cast<std::uint64_t>(hazard.Width);
    totals.FamilyPoints[static_cast<std::size_t>(family)] += static_cast<std::uint64_t>(hazard.Width);

    for (KernelIsa isa : options.Kernels) {
      const auto k = static_cast<std::size_t>(isa);
      // Reset for every kernel, so that a pixel the kernel fails to write shows as -1 instead of
      // passing with the count the previous kernel left there.
      counts.assign(static_cast<std::size_t>(hazard.Width), -1);
      fast::RowStats stats;
      stats.Audit = options.Audit;
      fast::EscapeCountsRow(isa, hazard.StepX, hazard.Xmin, hazard.Im, hazard.Width, hazard.Limit,
                            counts.data(), {}, &stats);
      totals.KernelPoints[k] += static_cast<std::uint64_t>(hazard.Width);
      totals.RedoneBlocks[k] += stats.RedoneBlocks;
      totals.AuditedBlocks[k] += stats.AuditedBlocks;
      // fetch_add returns the total before this row, so the row that crosses the cap is still
      // reported. A row gives one report however many of its blocks were wrong: a first row with
      // 50 prints once and uses up the whole cap.
      if (stats.WrongBlocks != 0 && totals.WrongBlocks[k].fetch_add(stats.WrongBlocks) < MostReported) {
        const std::lock_guard lock(output);
        // A one-pixel row with step 0, so column 0 is exactly WrongRe and RenderCommand reproduces
        // that point.
        const hazards::HazardRow point{0.0f, stats.WrongRe, stats.WrongIm, 1, hazard.Limit};
        std::printf("WRONG BLOCK %s (%s): a block went through unflagged to another state than the exact "
                    "steps': re %a im %a\n  %s\n",
                    fast::KernelName(isa), hazards::FamilyName(family), static_cast<double>(stats.WrongRe),
                    static_cast<double>(stats.WrongIm), hazards::RenderCommand(point, 0).c_str());
        std::fflush(stdout);
      }
      for (std::int32_t column = 0; column < hazard.Width; ++column) {
        const auto i = static_cast<std::size_t>(column);
        if (counts[i] == expected[i]) continue;
        // The increment comes before the test, so disagreements past the cap are counted but not
        // printed.
        if (totals.Disagreements[k]++ >= MostReported) continue;
        const std::lock_guard lock(output);
        // %a prints the singles in hexadecimal without rounding, so the row can be rebuilt bit for
        // bit. The lock keeps the lines of one report together.
        std::printf(
            "DISAGREEMENT %s (%s): count %d, reference %d: stepX %a xmin %a im %a column %d limit %g\n"
            "  %s\n",
            fast::KernelName(isa), hazards::FamilyName(family), counts[i], expected[i],
            static_cast<double>(hazard.StepX), static_cast<double>(hazard.Xmin),
            static_cast<double>(hazard.Im), column, static_cast<double>(hazard.Limit),
            hazards::RenderCommand(hazard, column).c_str());
        std::fflush(stdout);
      }
    }
  }
}

} // namespace

int main(int argc, char **argv) {
  const Options options = Parse(argc, argv);
  Totals totals;
  std::mutex output;
  const auto start = std::chrono::steady_clock::now();
  // Converts through a double, so fractions such as --seconds 0.5 work. The deadline is fixed
  // before any thread starts and is common to them all.
  const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(options.Seconds));
  std::vector<std::thread> threads;
  // std::thread copies its arguments, hence the reference wrappers: the totals and the mutex must
  // be the shared ones. They are locals of main and outlive the threads because of the joins
  // below.
  for (std::int32_t t = 0; t < options.Threads; ++t)
    threads.emplace_back(Search, std::cref(options), t, deadline, std::ref(totals), std::ref(output));
  for (std::thread &thread : threads)
    thread.join();
  // Measured after the joins, so the rates include the rows that were finished past the deadline.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const auto points = totals.Points.load();
  std::printf("searched %llu points in %.1f s with %d threads: %.0f points/s, %.3g reference steps/s\n",
              static_cast<unsigned long long>(points), seconds, options.Threads,
              static_cast<double>(points) / seconds,
              static_cast<double>(totals.ReferenceSteps.load()) / seconds);
  std::printf("seed %llu, limits up to %d, rows up to %d pixels\n",
              static_cast<unsigned long long>(options.Seed), options.Limit, options.Width);
  for (Family family : options.Families)
    std::printf(
        "  family %-10s %llu points\n", hazards::FamilyName(family),
        static_cast<unsigned long long>(totals.FamilyPoints[static_cast<std::size_t>(family)].load()));
  std::uint64_t wrong = 0;
  for (KernelIsa isa : options.Kernels) {
    const auto k = static_cast<std::size_t>(isa);
    // Wrong blocks count as failures too, so the exit status is 1 even if every count came out
    // right. One error may be counted in both terms; only zero or not matters here.
    wrong += totals.Disagreements[k].load() + totals.WrongBlocks[k].load();
    std::printf(
        "  kernel %-10s %llu points, %llu disagreements; blocks: %llu redone exactly, %llu audited, %llu "
        "wrong\n",
        fast::KernelName(isa), static_cast<unsigned long long>(totals.KernelPoints[k].load()),
        static_cast<unsigned long long>(totals.Disagreements[k].load()),
        static_cast<unsigned long long>(totals.RedoneBlocks[k].load()),
        static_cast<unsigned long long>(totals.AuditedBlocks[k].load()),
        static_cast<unsigned long long>(totals.WrongBlocks[k].load()));
  }
  // Names the kernels that could not run, so that "no disagreements" is not read as covering them.
  for (KernelIsa isa : AllKernels)
    if (!fast::KernelAvailable(isa))
      std::printf("  kernel %-10s not run: this processor lacks it\n", fast::KernelName(isa));
  std::printf(wrong == 0 ? "no disagreements\n" : "DISAGREEMENTS FOUND\n");
  return wrong == 0 ? 0 : 1;
}
