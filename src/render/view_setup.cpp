/*
 * Turns the parsed options, on top of a saved picture if one is named, into the picture request to
 * draw, and words the note about a stretched picture. Values are layered: defaults or the saved
 * picture first, then size, scheme, limit and bounds, and last the zooms, which need the final
 * size and bounds. The single model converts bound texts to floats, while the deep model keeps
 * them as decimal texts and goes through its own builder. Both stretch notes reduce their view to
 * one aspect and share the comparison with the picture's.
 */
#include "render/view_setup.h"

#include <cmath>
#include <cstdio>

#include "deep/centered_view.h"
#include "deep/deep_errors.h"
#include "deep/deep_limits.h"
#include "deep/deep_picture.h"
#include "deep/derived_view.h"
#include "deep/short_text.h"
#include "engine/noise_source.h"
#include "engine/pixel_mapping.h"
#include "numbers/number_formats.h"
#include "picture/view_png.h"

namespace vortelia::render {

namespace {

// The limit of --limit, converted like the window's iteration field, within `limits`.
std::int32_t LimitOf(const std::string &text, const WholeRange &limits) {
  // The text is converted first and its range checked after, because the two models pass different
  // ranges for the same option.
  const std::int32_t limit = ConvertedOption("--limit", [&] { return ParseLimit(text); });
  if (!limits.Holds(limit))
    throw UsageError("--limit: the iteration limit must be " + limits.Text() + ", got " + text);
  return limit;
}

// The deep model's view: the saved picture's (a single-model picture's bounds
// as their texts), else the default view; then the options, the centre and
// the zooms, each derived view rounded as ZoomDeepView rounds it.
PictureRequest BuildDeepView(const RenderOptions &options, const PictureRequest &start) {
  // Only Reference can be refused here, as Fast is also the field's default and looks the same as
  // no --engine.
  if (options.Engine == RenderEngine::Reference || options.Kernel)
    throw UsageError("--engine and --kernel choose the single model's engine; the deep model has one engine");
  deep::DeepView view = deep::DefaultDeepView();
  // Three starting points: a deep saved picture gives its view as it is, a single-model one has
  // its float bounds written out as texts, and without a saved picture the default deep view
  // stays.
  if (start.Deep) {
    view = deep::DeepViewOf(start);
  } else if (options.ViewFile) {
    const DecimalSeparator point = DecimalSeparator::Point();
    const ViewBounds &bounds = start.View.Bounds;
    view = deep::DeepView{FormatBound(bounds.Xmin, point),
                          FormatBound(bounds.Xmax, point),
                          FormatBound(bounds.Ymin, point),
                          FormatBound(bounds.Ymax, point),
                          start.View.Limit,
                          start.View.Scheme};
  }
  // Settled before the centre and the zooms, since both derive their bounds from the picture's
  // size.
  const std::int32_t width = options.SizeGiven ? options.Width : start.Width;
  const std::int32_t height = options.SizeGiven ? options.Height : start.Height;
  if (options.Scheme) view.Scheme = *options.Scheme;
  if (options.LimitText)
    view.Limit = LimitOf(*options.LimitText, WholeRange{deep::MinDeepLimit, deep::MaxDeepLimit});
  // Each text checked as it is taken, its message naming the option.
  const auto take = [](std::string &bound, const std::optional<std::string> &text, const char *name) {
    // An option not given leaves the bound from the starting view in place.
    if (!text) return;
    deep::CheckBoundText(name, *text);
    bound = *text;
  };
  take(view.Xmin, options.XminText, "--xmin");
  take(view.Xmax, options.XmaxText, "--xmax");
  take(view.Ymin, options.YminText, "--ymin");
  take(view.Ymax, options.YmaxText, "--ymax");
  // A derived view over the caps: the message says which options made it.
  const auto derived = [](const std::string &given, const auto &derive) {
    // Only DeepViewError gets the prefix, as in "--zoom 10,20,110,95: ..."; other exceptions pass
    // through unchanged.
    try {
      return derive();
    } catch (const deep::DeepViewError &error) {
      throw deep::DeepViewError(given + ": " + error.what());
    }
  };
  // WidthText alone decides, and both centre texts are dereferenced without a test, so the three
  // must be set together. The derived view takes over the limit and scheme chosen above but none
  // of the bounds, so it replaces those of --xmin and the others.
  if (options.WidthText) {
    deep::CheckBoundText("--center", *options.CenterReText);
    deep::CheckBoundText("--center", *options.CenterImText);
    const deep::DecimalParts extent = deep::CheckBoundText("--width", *options.WidthText);
    if (extent.Negative || extent.Digits.empty())
      throw deep::DeepViewError("--width '" + deep::ShortText(*options.WidthText) + "' is not above 0");
    view = derived("--center and --width", [&] {
      return deep::CenteredDeepView(*options.CenterReText, *options.CenterImText, *options.WidthText, width,
                                    height, view.Limit, view.Scheme);
    });
  }
  // Each band is in pixels of the picture that the view before it would give, so the order of the
  // zooms matters.
  for (const ZoomBand &band : options.Zooms)
    view =
        derived("--zoom " + std::to_string(band.X1) + "," + std::to_string(band.Y1) + "," +
                    std::to_string(band.X2) + "," + std::to_string(band.Y2),
                [&] { return deep::ZoomDeepView(view, band.X1, band.Y1, band.X2, band.Y2, width, height); });
  // The bounds were checked one at a time above; this looks at the finished view as a whole.
  deep::CheckDeepView(view);
  // The option wins over the saved picture's state, and the source's start state fills in when
  // neither has one.
  const std::optional<std::uint64_t> noise = options.NoiseState ? options.NoiseState : start.NoiseState;
  return deep::DeepPicture(view, width, height, noise.value_or(NoiseSource::StartState));
}

} // namespace

PictureRequest BuildView(const RenderOptions &options) {
  PictureRequest view;
  if (options.ViewFile) view = ReadViewPng(*options.ViewFile);
  // A deep saved picture selects the deep model even without --deep.
  if (options.Deep || view.Deep) return BuildDeepView(options, view);
  if (options.WidthText) throw UsageError("--center and --width need the deep model: add --deep");
  if (options.SizeGiven) {
    view.Width = options.Width;
    view.Height = options.Height;
  }
  if (options.Scheme) view.View.Scheme = *options.Scheme;
  if (options.NoiseState) view.NoiseState = options.NoiseState;
  // The range comes from the option table's row, which must therefore keep its Range, as it is
  // dereferenced here.
  if (options.LimitText) view.View.Limit = LimitOf(*options.LimitText, *RenderOptionNamed("--limit").Range);
  const DecimalSeparator point = DecimalSeparator::Point();
  // Read in the window's order, each stored right after its conversion.
  ViewBounds &bounds = view.View.Bounds;
  // Writes straight into the view through the reference `bounds`, so bounds without an option keep
  // their starting value and the zooms below see the new ones.
  const auto read = [&](float &bound, const std::optional<std::string> &text, const char *name) {
    if (text) bound = StoreSingle(ConvertedOption(name, [&] { return ParseBound(*text, point); }));
  };
  read(bounds.Xmin, options.XminText, "--xmin");
  read(bounds.Xmax, options.XmaxText, "--xmax");
  read(bounds.Ymin, options.YminText, "--ymin");
  read(bounds.Ymax, options.YmaxText, "--ymax");
  for (const ZoomBand &band : options.Zooms)
    bounds = ZoomBounds(bounds, band.X1, band.Y1, band.X2, band.Y2, view.Width, view.Height);
  return PictureRequest::Started(view.View, view.Width, view.Height,
                                 view.NoiseState.value_or(NoiseSource::StartState));
}

// Looks at the four bound options only; a centre and width or a zoom does not count.
bool ViewBoundsGiven(const RenderOptions &options) {
  return options.XminText || options.XmaxText || options.YminText || options.YmaxText;
}

namespace {

// An aspect as the note writes it: two decimals, two digits where those would hide it.
std::string AspectText(double aspect) {
  char text[32];
  // 1.7778 gives "1.78". 0.00123 would read "0.00" with two decimals, so it is written "0.0012".
  std::snprintf(text, sizeof text, aspect >= 0.1 ? "%.2f" : "%.2g", aspect);
  return text;
}

// The note for a view of `viewAspect` (0 or not finite: none).
std::string StretchNoteOf(double viewAspect, std::int32_t width, std::int32_t height,
                          const std::string &view) {
  // Written as !(x > 0) so that NaN is caught too; the height test keeps the division below from
  // dividing by zero.
  if (!(viewAspect > 0) || !std::isfinite(viewAspect) || width <= 0 || height <= 0) return {};
  const double pictureAspect = static_cast<double>(width) / static_cast<double>(height);
  // The tolerance is relative. For 1280 by 720, about 1.778, a view of 1.79 is 0.7 % off and
  // passes silently, while 1.5 is some 16 % off and gets the note.
  if (std::fabs(viewAspect / pictureAspect - 1.0) <= 0.01) return {};
  return "vortelia-render: note: " + view + " aspect " + AspectText(viewAspect) +
         " differs from the picture's " + AspectText(pictureAspect) +
         " by more than 1 %; the picture is stretched\n";
}

} // namespace

std::string StretchNote(const ViewBounds &bounds, std::int32_t width, std::int32_t height,
                        const std::string &view) {
  // A mirrored view has the same aspect as the unmirrored one.
  const double across = std::fabs(static_cast<double>(bounds.Xmax) - static_cast<double>(bounds.Xmin));
  // Widening to double before subtracting keeps the difference of two close floats exact and that
  // of two huge ones finite.
  const double down = std::fabs(static_cast<double>(bounds.Ymax) - static_cast<double>(bounds.Ymin));
  // A view with no width or no height has no aspect to compare, so it gets no note.
  if (!(across > 0) || !(down > 0) || !std::isfinite(across) || !std::isfinite(down)) return {};
  return StretchNoteOf(across / down, width, height, view);
}

std::string StretchNote(const deep::DeepView &deepView, std::int32_t width, std::int32_t height,
                        const std::string &view) {
  return StretchNoteOf(deep::DeepViewAspect(deepView), width, height, view);
}

} // namespace vortelia::render
