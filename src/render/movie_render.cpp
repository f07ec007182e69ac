/*
 * Runs a movie from its options to the finished output. BuildView gives the start view, FramePath
 * turns a frame number into a picture request, and the pipeline draws each request into a buffer
 * that a MovieWriter passes to the output's sink. Problems with the views or the size are thrown
 * before the output is opened. The drawing itself is a callback, run by the output so that it can
 * set up before the first frame and complete after the last.
 */
#include "render/movie_render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deep/deep_movie_path.h"
#include "deep/deep_picture.h"
#include "deep/deep_view.h"
#include "engine/noise_source.h"
#include "numbers/number_formats.h"
#include "picture/view_png.h"
#include "render/interruption.h"
#include "render/movie_output.h"
#include "render/movie_path.h"
#include "render/movie_writer.h"
#include "render/progress_bar.h"
#include "render/render_pipeline.h"
#include "render/view_setup.h"

namespace vortelia::render {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The end view's bounds: a saved picture's, or four texts read like the bound fields.
ViewBounds EndBounds(const RenderOptions &options) {
  if (options.MovieToFile) {
    const PictureView end = ReadViewPng(*options.MovieToFile);
    // The single model's path works on single-precision bounds, while a deep view holds its bounds
    // as texts.
    if (end.IsDeep())
      throw UsageError(*options.MovieToFile + ": a picture of the deep model: a movie to it needs --deep");
    return end.View.Bounds;
  }
  const DecimalSeparator point = DecimalSeparator::Point();
  const std::vector<std::string> &texts = *options.MovieToBounds;
  // Rounded to single precision, the form in which the path takes its bounds.
  const auto read = [&](const std::string &text) {
    return StoreSingle(ConvertedOption("--movie-to-bounds", [&] { return ParseBound(text, point); }));
  };
  ViewBounds bounds{};
  bounds.Xmin = read(texts[0]);
  bounds.Xmax = read(texts[1]);
  bounds.Ymin = read(texts[2]);
  bounds.Ymax = read(texts[3]);
  return bounds;
}

// The end view of a deep movie: a saved deep picture's texts, a single-model
// picture's bounds as their texts (as --view takes them), or the four texts
// of --movie-to-bounds with every digit kept. The limit and scheme are the start's.
deep::DeepView DeepEndView(const RenderOptions &options, const deep::DeepView &start) {
  // Starting from a copy means that whatever is not a bound carries over to the end view.
  deep::DeepView end = start;
  if (options.MovieToFile) {
    const PictureView picture = ReadViewPng(*options.MovieToFile);
    if (picture.IsDeep()) {
      const deep::DeepView saved = deep::DeepViewOf(picture);
      end.Xmin = saved.Xmin;
      end.Xmax = saved.Xmax;
      end.Ymin = saved.Ymin;
      end.Ymax = saved.Ymax;
    } else {
      const DecimalSeparator point = DecimalSeparator::Point();
      end.Xmin = FormatBound(picture.View.Bounds.Xmin, point);
      end.Xmax = FormatBound(picture.View.Bounds.Xmax, point);
      end.Ymin = FormatBound(picture.View.Bounds.Ymin, point);
      end.Ymax = FormatBound(picture.View.Bounds.Ymax, point);
    }
    return end;
  }
  const std::vector<std::string> &texts = *options.MovieToBounds;
  // The targets, the names and the option's texts share one order, so a single index pairs them.
  std::string *bounds[] = {&end.Xmin, &end.Xmax, &end.Ymin, &end.Ymax};
  const char *names[] = {"--movie-to-bounds XMIN", "--movie-to-bounds XMAX", "--movie-to-bounds YMIN",
                         "--movie-to-bounds YMAX"};
  for (std::size_t i = 0; i < 4; ++i) {
    // Checked under the name of its own bound, so that a message can tell which of the four is
    // wrong.
    deep::CheckBoundText(names[i], texts[i]);
    *bounds[i] = texts[i];
  }
  return end;
}

// The frames' pictures: the single model's path, or the deep model's.
class FramePath {
public:
  // Sets exactly one of single_ and deep_, by the model of the start view; Frame relies on that
  // when it tests deep_ alone.
  FramePath(const RenderOptions &options, const PictureRequest &start) : start_(start) {
    const std::int64_t frames = options.MovieFrames();
    if (!start.IsDeep()) {
      single_.emplace(start.View.Bounds, EndBounds(options), frames);
      return;
    }
    const deep::DeepView from = deep::DeepViewOf(start);
    try {
      deep_ = std::make_unique<deep::DeepMoviePath>(from, DeepEndView(options, from), frames, start.Width,
                                                    start.Height);
    } catch (const deep::DeepMovieError &error) {
      // Turned into a usage error, which main answers with the hint to --help and exit status 2.
      throw UsageError(error.what());
    }
  }

  // Frame k, drawn from the noise state `noise`.
  PictureRequest Frame(std::int64_t k, std::uint64_t noise) const {
    if (deep_) return deep::DeepPicture(deep_->Frame(k), start_.Width, start_.Height, noise);
    // Only the bounds are replaced, so the start view's other settings hold for the whole movie.
    View view = start_.View;
    view.Bounds = single_->Bounds(k);
    return PictureRequest::Started(view, start_.Width, start_.Height, noise);
  }

private:
  PictureRequest start_;
  std::optional<MoviePath> single_;
  std::unique_ptr<deep::DeepMoviePath> deep_;
};

// Filled while the frames are drawn and read for the statistics after the output is complete.
struct MovieTimes {
  double RenderSeconds = 0; // in the frames' renders
  std::uint64_t Steps = 0;
  double WaitSeconds = 0; // waiting for the writer to free a frame
  double WriterCpuSeconds = 0;
};

// Both paths work out the bounds from k alone, so the noise state passed here has no bearing on
// them.
void PrintMovieBounds(const FramePath &path, FrameRange range) {
  for (std::int64_t k = range.First; k <= range.Last; ++k)
    std::cout << k << ' ' << BoundsText(path.Frame(k, NoiseSource::StartState)) << '\n';
}

} // namespace

// Returns 0 when done; failures and interrupts leave as exceptions, which main turns into messages
// and exit statuses.
int RunMovie(const RenderOptions &options) {
  const auto start = Clock::now();
  // A movie's frames are 1280x720 unless --size or --view says otherwise; the
  // zooms apply to the start view at that size.
  RenderOptions startOptions = options;
  if (!options.SizeGiven && !options.ViewFile) {
    startOptions.Width = MovieDefaultWidth;
    startOptions.Height = MovieDefaultHeight;
    // From here on the default counts as a size the user gave.
    startOptions.SizeGiven = true;
  }
  const PictureRequest view = BuildView(startOptions);
  const FramePath path(options, view);
  const std::int32_t width = view.Width;
  const std::int32_t height = view.Height;
  // Tested before anything is printed or opened, and only for an MP4: other outputs take odd
  // sides.
  if (options.OutputAs == OutputKind::Mp4 && (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0))
    throw UsageError("--size: an MP4's sides must be even (and at least 2), got " + std::to_string(width) +
                     "x" + std::to_string(height));
  const FrameRange range = options.MovieRange();
  if (options.PrintBounds) PrintMovieBounds(path, range);
  // Printing the bounds may be the whole job, in which case neither a pipeline nor an output is
  // made.
  if (!DrawsPictures(options)) return 0;

  RenderPipeline pipeline(options, view.IsDeep());
  const std::unique_ptr<MovieOutput> output = OpenMovieOutput(options, width, height);
  const std::uint64_t noiseAtStart = view.NoiseState.value_or(NoiseSource::StartState);
  // A negative side would become a huge number when converted to an unsigned size, so it counts as
  // 0.
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(std::max(width, 0));
  const std::size_t frameBytes = rowBytes * static_cast<std::size_t>(std::max(height, 0));
  // The range includes both ends: frames 10 to 14 are 5 frames. The widening comes before the
  // subtraction.
  const std::int64_t count = std::int64_t{range.Last} - range.First + 1;
  MovieTimes times;

  // Draws the frames of the range into `sink`, each while the one before is written.
  const auto drawFrames = [&](FrameSink &sink) {
    MovieProgress progress(count);
    MovieWriter writer(sink, frameBytes);
    for (std::int64_t k = range.First; k <= range.Last; ++k) {
      // May wait until the writer has a buffer free; that time is reported apart from the
      // rendering.
      MovieFrame &frame = writer.Next();
      frame.Number = k;
      // Frame k starts k whole pictures into the noise sequence: at 1280x720, frame 2 starts
      // 1,843,200 states in. As k counts from the movie's start and not the range's, a part
      // rendered alone uses the same states as the full movie.
      const std::uint64_t noise = NoiseSource::StateAfter(
          noiseAtStart, static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(width) *
                            static_cast<std::uint64_t>(height));
      frame.Picture = path.Frame(k, noise);
      // The noise source is shared, so it has to be set to this frame's state before the drawing
      // starts.
      NoiseSource::Instance().SetState(noise);
      // Progress counts within the range: for frames 10 to 14, frame 10 has 0 done before it and
      // adds its share of rows.
      const std::int64_t done = k - range.First;
      const auto renderStart = Clock::now();
      times.Steps +=
          pipeline
              .Draw(
                  frame.Picture,
                  [&](std::int32_t row) {
                    // Rows are drawn straight into the frame's buffer, packed without padding.
                    return frame.Pixels.data() + rowBytes * static_cast<std::size_t>(row);
                  },
                  [&](std::int32_t rows) { progress.Update(done, static_cast<double>(rows) / height); })
              .Steps;
      times.RenderSeconds += SecondsSince(renderStart);
      // The frame belongs to the writer from here on; the next round asks for another.
      writer.Submit(frame);
      progress.Update(done + 1, 0);
    }
    // Must precede the two readings below, so that they cover the last frames too.
    writer.Finish();
    times.WaitSeconds = writer.WaitSeconds();
    times.WriterCpuSeconds = writer.WriterCpuSeconds();
  };

  try {
    output->Write(drawFrames);
  } catch (Interrupted &interrupted) {
    // Caught by reference and rethrown as the same object, so the note reaches main. It is asked
    // for only now, when Write has been left and the output knows what remains.
    interrupted.Note = output->InterruptNote();
    throw;
  }

  if (options.Stats)
    pipeline.PrintStats(
        [&] {
          // The total runs from the start of RunMovie, so it includes the setup and the writing;
          // the rate uses the render time alone and shows 0 when there was none.
          std::fprintf(
              stderr,
              "frames: %lld\nseconds: %.3f\nrender seconds: %.3f\nsteps: %llu\nsteps per second: %.4g\n",
              static_cast<long long>(count), SecondsSince(start), times.RenderSeconds,
              static_cast<unsigned long long>(times.Steps),
              times.RenderSeconds > 0 ? static_cast<double>(times.Steps) / times.RenderSeconds : 0.0);
        },
        [&] {
          std::fprintf(stderr, "writer wait seconds: %.3f\nwriter CPU seconds: %.3f\n", times.WaitSeconds,
                       times.WriterCpuSeconds);
        });
  // Once for the movie, of its first end that is stretched, when the frames
  // are done.
  const auto noteOf = [&](const PictureRequest &end, const char *name) {
    // Each model's bounds go in their own form, so a deep view's are not rounded to single
    // precision first.
    return end.IsDeep() ? StretchNote(deep::DeepViewOf(end), width, height, name)
                        : StretchNote(end.View.Bounds, width, height, name);
  };
  std::string stretched;
  // The start view is considered only when its bounds were given, and the end view only when the
  // start left no note, so at most one is printed.
  if (ViewBoundsGiven(options)) stretched = noteOf(view, "the start view's");
  if (stretched.empty())
    stretched = noteOf(path.Frame(options.MovieFrames() - 1, NoiseSource::StartState), "the end view's");
  std::cerr << stretched;
  NoteWhenNotWritten(options, "the frames were");
  return 0;
}

} // namespace vortelia::render
