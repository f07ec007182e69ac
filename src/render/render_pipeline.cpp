/*
 * Sets up one counting engine for a run, draws pictures with it and reports on it on standard
 * error. The constructor fixes the engine and the thread count, which drawing, PNG compression and
 * the engine's name then share. A draw wraps the caller's row callback with an interruption check
 * and hands the picture to the deep, fast or reference renderer. Deep draws also add to running
 * statistics, so the statistics are to be printed after the last picture. The free functions at
 * the end settle whether a run draws and write its bounds as text.
 */
#include "render/render_pipeline.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "core/errors.h"
#include "deep/deep_picture.h"
#include "deep/perturbation_lanes.h"
#include "engine/fast/fast_render.h"
#include "engine/fast/row_kernel.h"
#include "numbers/number_formats.h"
#include "render/interruption.h"

namespace vortelia::render {

namespace {

// Looks the name up among the three kernels. A name that matches none ends in the same exception
// as a kernel that UseKernel refuses, because both leave `used` false.
void UseChosenKernel(const RenderOptions &options) {
  if (!options.Kernel) return;
  bool used = false;
  for (const fast::KernelIsa isa :
       {fast::KernelIsa::Portable, fast::KernelIsa::Avx2, fast::KernelIsa::Avx512})
    if (*options.Kernel == fast::KernelName(isa)) used = fast::UseKernel(isa);
  if (!used) throw Exception("--kernel " + *options.Kernel + ": this processor cannot run it");
}

std::int32_t CountingThreads(const RenderOptions &options) {
  if (options.Threads > 0) return options.Threads;
  // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the worker
  // count, threads_ - 1, from going negative.
  return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

RenderPipeline::RenderPipeline(const RenderOptions &options, bool deep)
    : deep_(deep), fast_(!deep && options.Engine == RenderEngine::Fast) {
  if (deep_) {
    threads_ = CountingThreads(options);
    return;
  }
  // The fast engine's workers compute rows ahead while this thread colours the
  // rows in order and computes rows too whenever its next row is not ready.
  UseChosenKernel(options);
  if (fast_) {
    threads_ = CountingThreads(options);
    // The drawing thread counts as one of the threads: 8 threads make 7 workers, and 1 thread
    // makes none. With the reference engine rowsAhead_ stays empty and threads_ stays 1.
    rowsAhead_.emplace(threads_ - 1);
  }
}

RenderTotals RenderPipeline::Draw(const PictureRequest &picture, const RowAccess &rowAt,
                                  const RowDone &rowDone) {
  // The caller hears of the finished row before the check, so a row already drawn is passed on
  // even when the run stops there.
  const RowDone done = [&](std::int32_t rows) {
    rowDone(rows);
    StopWhenInterrupted();
  };
  // The picture's own model is asked first. rowsAhead_ is dereferenced only under fast_, since the
  // constructor fills it in exactly that case.
  if (picture.IsDeep()) return DrawDeep(picture, rowAt, done);
  return fast_ ? fast::RenderPictureFast(picture, *rowsAhead_, rowAt, done)
               : RenderPicture(picture, rowAt, done);
}

RenderTotals RenderPipeline::DrawDeep(const PictureRequest &picture, const RowAccess &rowAt,
                                      const RowDone &rowDone) {
  if (!deep_) throw std::logic_error("a deep picture drawn by a pipeline of the single model");
  deep::DeepControl control;
  control.Threads = threads_;
  // A signal during the reference orbit or the rows stops them; the rows'
  // own stop is StopWhenInterrupted after each row.
  control.Cancel = &InterruptRequested();
  const deep::DeepPictureResult result = deep::RenderDeepPicture(picture, control, rowAt, rowDone);
  // A stop during the reference orbit comes before any row callback could notice it, so the check
  // is made once more here.
  if (!result.Completed) StopWhenInterrupted();
  // The times and counts summed over the pictures; the rest is the last one's.
  deep::DeepStats stats = result.Stats;
  // The earlier sums are added into the new picture's stats, not the other way round; this keeps
  // the precision and orbit length of the last picture. Pixel times of 2 s and then 3 s give 5 s.
  if (deepStats_) stats.AddTimesAndCounts(*deepStats_);
  deepStats_ = stats;
  return RenderTotals{result.Steps};
}

std::int32_t RenderPipeline::CompressingThreads() const {
  // One thread gives 0 and eight give 8; the reference engine gives 0.
  return (fast_ || deep_) && threads_ > 1 ? threads_ : 0;
}

std::string RenderPipeline::EngineName() const {
  if (deep_) return "deep (" + std::to_string(threads_) + (threads_ == 1 ? " thread)" : " threads)");
  if (!fast_) return "reference";
  return std::string("fast (") + fast::KernelName(fast::BestKernel()) + ", " + std::to_string(threads_) +
         (threads_ == 1 ? " thread)" : " threads)");
}

void RenderPipeline::PrintStats(const std::function<void()> &runLines,
                                const std::function<void()> &writerLines) const {
  runLines();
  if (deepStats_) {
    const deep::DeepStats &stats = *deepStats_;
    // The casts match the 64-bit counts to %llu and %lld. The table's size is in decimal
    // megabytes: 2,500,000 bytes print as 2.5 MB.
    std::fprintf(
        stderr,
        "reference orbit seconds: %.3f\nmerged steps table: %.3f seconds, %.1f MB\npixel seconds: %.3f\n"
        "pixel steps: %llu, of them in merged steps: %llu\nrebases: %llu\n"
        "pixels judged again: %llu, of them counted in MPFR: %llu\n"
        "precision: b = %lld, reference orbit at %lld bits, pixels in %s\n"
        "reference orbit: %d steps%s\ndeep kernel: %s%s\n",
        stats.OrbitSeconds, stats.TableSeconds, static_cast<double>(stats.TableBytes) / 1e6,
        stats.PixelSeconds, static_cast<unsigned long long>(stats.Steps),
        static_cast<unsigned long long>(stats.SkippedSteps), static_cast<unsigned long long>(stats.Rebases),
        static_cast<unsigned long long>(stats.UnsurePixels),
        static_cast<unsigned long long>(stats.ExactPixels), static_cast<long long>(stats.Precision.Bits),
        static_cast<long long>(stats.Precision.OrbitBits), stats.Precision.Wide ? "the wide type" : "double",
        stats.OrbitLength, stats.OrbitEscaped ? ", escaped" : "", deep::DeepKernelName(stats.Kernel),
        stats.Kernel == deep::DeepKernel::Scalar ? "" : " lanes");
  }
  if (rowsAhead_)
    std::fprintf(stderr, "executed steps: %llu\n",
                 static_cast<unsigned long long>(rowsAhead_->StepsExecuted()));
  std::fprintf(stderr, "engine: %s\n", EngineName().c_str());
  writerLines();
  rusage usage{};
  // Read after the writer's lines, so the peak also covers whatever that callback used. Linux
  // gives ru_maxrss in kilobytes, so 204800 prints as 200.0 MB.
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

bool DrawsPictures(const RenderOptions &options) {
  // Bounds alone draw nothing, but bounds with -o or --stats do. With none of the three the
  // picture is still drawn, and NoteWhenNotWritten then speaks up.
  return options.Output || options.Stats || !options.PrintBounds;
}

std::string BoundsText(const ViewBounds &bounds) {
  const DecimalSeparator point = DecimalSeparator::Point();
  return FormatBound(bounds.Xmin, point) + ' ' + FormatBound(bounds.Xmax, point) + ' ' +
         FormatBound(bounds.Ymin, point) + ' ' + FormatBound(bounds.Ymax, point);
}

std::string BoundsText(const PictureRequest &picture) {
  if (!picture.Deep) return BoundsText(picture.View.Bounds);
  const DeepBounds &bounds = *picture.Deep;
  return bounds.Xmin + ' ' + bounds.Xmax + ' ' + bounds.Ymin + ' ' + bounds.Ymax;
}

void NoteWhenNotWritten(const RenderOptions &options, const char *drawn) {
  if (!options.Output && !options.Stats && !options.PrintBounds)
    std::cerr << "vortelia-render: no -o FILE given: " << drawn << " rendered but not written\n";
}

} // namespace vortelia::render
