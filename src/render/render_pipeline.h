#pragma once
// What every run of vortelia-render goes through, a picture's and a movie's
// alike: the engine the options choose (the reference, or the fast engine with
// its kernel, its threads and the rows they compute ahead), each picture drawn
// with a stop after every row once interrupted, and the engine's lines of
// --stats. The runs add what differs: pictures their --repeat and their sink
// (picture_run.h), movies their frames and writer (movie_render.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "deep/deep_render.h"
#include "engine/fast/rows_ahead.h"
#include "engine/picture_render.h"
#include "render/render_options.h"

namespace vortelia::render {

class RenderPipeline {
public:
  // Uses the kernel --kernel names (an Exception when this processor cannot
  // run it) and starts the workers of --threads (else one per hardware thread).
  // For pictures of the deep model (`deep`) the deep engine runs on as many
  // threads, and no fast engine is made.
  explicit RenderPipeline(const RenderOptions &options, bool deep = false);

  // Draws `picture` with the noise source as it stands: each row into
  // rowAt(row), then rowDone(rows done), then StopWhenInterrupted. A deep
  // picture needs a deep pipeline.
  RenderTotals Draw(const PictureRequest &picture, const RowAccess &rowAt, const RowDone &rowDone);

  // Threads that may compress a PNG beside the render: the counting threads
  // when there are several, else none (the caller's thread compresses).
  std::int32_t CompressingThreads() const;

  // --stats on standard error: the run's lines, the engine's ("executed
  // steps" where the fast engine ran, "engine"), the writer's lines and the
  // peak memory. The lines are printed by the callbacks.
  void PrintStats(const std::function<void()> &runLines, const std::function<void()> &writerLines) const;

private:
  std::string EngineName() const;
  RenderTotals DrawDeep(const PictureRequest &picture, const RowAccess &rowAt, const RowDone &rowDone);

  bool deep_;
  bool fast_;
  std::int32_t threads_ = 1; // the consuming thread and threads_ - 1 workers
  std::optional<fast::RowsAhead> rowsAhead_;
  // Of the deep pictures drawn: the times and counts summed, the precision,
  // the reference orbit and the table's size the last picture's.
  std::optional<deep::DeepStats> deepStats_;
};

// Whether the options draw anything: not when they only print bounds.
bool DrawsPictures(const RenderOptions &options);

// The four bounds as --print-bounds writes them: "Xmin Xmax Ymin Ymax".
std::string BoundsText(const ViewBounds &bounds);
// The same of a picture: a deep picture's texts in full.
std::string BoundsText(const PictureRequest &picture);

// The note on standard error of a run that drew `drawn` ("the picture was")
// without writing it, asked for nothing else.
void NoteWhenNotWritten(const RenderOptions &options, const char *drawn);

} // namespace vortelia::render
