// The window's own cost: a whole render in the real window (offscreen) of a
// 1920 x 1080 picture against the fast engine alone on the same view; and a
// render of the deep model in the window at its default size (380 x 239, the
// window view of deep_views.h) against the deep engine alone.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include "deep/deep_picture.h"
#include "deep_views.h"
#include "engine/fast/fast_render.h"
#include "main/frm_main.h"
#include "platform/picture_box.h"

namespace {

struct View {
  const char *xmin, *xmax, *ymin, *ymax, *limit;
  vortelia::ViewBounds bounds;
  float limitValue;
};

// (a) the default view, limit 512; (d) a boundary zoom, limit 4096.
const View Views[] = {
    {"-2", "1.25", "-1.25", "1.25", "512", {1.25f, -2.0f, 1.25f, -1.25f}, 512.0f},
    {"-0.7485", "-0.7445", "0.1", "0.104", "4096", {-0.7445f, -0.7485f, 0.104f, 0.1f}, 4096.0f},
};

void WindowRender(benchmark::State &state) {
  const View &view = Views[state.range(0)];
  vortelia::TfrmMain form;
  form.resize(1924, 1185);
  form.show();
  QApplication::processEvents();
  // The controls, by the names of the form's design.
  const auto field = [&form](const char *name) {
    return form.findChild<QLineEdit *>(QString::fromLatin1(name));
  };
  const auto *picture = form.findChild<vortelia::platform::PictureBox *>(QStringLiteral("PaintBox1"));
  auto *start = form.findChild<QPushButton *>(QStringLiteral("cmdStart"));
  if (picture->width() != 1920 || picture->height() != 1080) {
    state.SkipWithError("the picture is not 1920 x 1080");
    return;
  }
  // The bench runs in the C locale: "." is the decimal separator.
  field("txtMaxIterations")->setText(view.limit);
  field("txtXmin")->setText(view.xmin);
  field("txtXmax")->setText(view.xmax);
  field("txtYmin")->setText(view.ymin);
  field("txtYmax")->setText(view.ymax);
  for (auto _ : state)
    start->click();
  state.counters["pixels/s"] =
      benchmark::Counter(1920.0 * 1080.0, benchmark::Counter::kIsIterationInvariantRate);
}

void EngineAlone(benchmark::State &state) {
  const View &view = Views[state.range(0)];
  vortelia::PictureRequest request;
  request.View.Bounds = view.bounds;
  request.View.Limit = static_cast<std::int32_t>(view.limitValue);
  request.Width = 1920;
  request.Height = 1080;
  std::vector<std::uint8_t> picture(1920u * 1080u * 3u);
  // As in the window: the consumer and a worker fewer than cores.
  vortelia::fast::RowsAhead rows(
      static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()) - 1));
  for (auto _ : state) {
    vortelia::fast::RenderPictureFast(request, rows, [&](std::int32_t row) {
      return picture.data() + static_cast<std::size_t>(row) * 1920u * 3u;
    });
    benchmark::DoNotOptimize(picture.data());
  }
  state.counters["pixels/s"] =
      benchmark::Counter(1920.0 * 1080.0, benchmark::Counter::kIsIterationInvariantRate);
}

// The deep benchmark's view of the window's size.
const vortelia::bench::DeepBenchView &WindowDeepView() {
  for (const vortelia::bench::DeepBenchView &view : vortelia::bench::DeepBenchViews)
    if (view.Width == 380) return view;
  throw std::logic_error("no deep view of the window's size");
}

// The deep rows' picture sizes: the window's default size, and 1920 x 1080
// (the same view, drawn stretched) in a window of the size that gives it.
struct DeepSize {
  std::int32_t Width, Height, WindowWidth, WindowHeight;
};
constexpr DeepSize DeepSizes[] = {{380, 239, 384, 344}, {1920, 1080, 1924, 1185}};

void WindowDeepRender(benchmark::State &state) {
  const vortelia::bench::DeepBenchView &view = WindowDeepView();
  const DeepSize &size = DeepSizes[state.range(0)];
  vortelia::TfrmMain form;
  form.resize(size.WindowWidth, size.WindowHeight);
  form.show();
  QApplication::processEvents();
  const auto field = [&form](const char *name) {
    return form.findChild<QLineEdit *>(QString::fromLatin1(name));
  };
  const auto *picture = form.findChild<vortelia::platform::PictureBox *>(QStringLiteral("PaintBox1"));
  auto *start = form.findChild<QPushButton *>(QStringLiteral("cmdStart"));
  if (picture->width() != size.Width || picture->height() != size.Height) {
    state.SkipWithError("the picture is not of the row's size");
    return;
  }
  // The default view is drawn once in the deep model (Ctrl+D), then the view's texts are given.
  form.SwitchModel();
  field("txtMaxIterations")->setText(QString::number(view.Limit));
  field("txtXmin")->setText(view.Xmin);
  field("txtXmax")->setText(view.Xmax);
  field("txtYmin")->setText(view.Ymin);
  field("txtYmax")->setText(view.Ymax);
  for (auto _ : state)
    start->click();
  state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(size.Width) * size.Height,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void DeepEngineAlone(benchmark::State &state) {
  const vortelia::bench::DeepBenchView &view = WindowDeepView();
  const DeepSize &size = DeepSizes[state.range(0)];
  const vortelia::PictureRequest request = vortelia::deep::DeepPicture(
      {view.Xmin, view.Xmax, view.Ymin, view.Ymax, view.Limit, 0}, size.Width, size.Height, 1);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.Width) * size.Height * 3u);
  vortelia::deep::DeepControl control;
  // As in the window: a thread for each core.
  control.Threads = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : state) {
    vortelia::deep::RenderDeepPicture(
        request, control,
        [&](std::int32_t row) { return pixels.data() + static_cast<std::size_t>(row) * size.Width * 3u; },
        {});
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(size.Width) * size.Height,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(EngineAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(WindowRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(DeepEngineAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(WindowDeepRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
