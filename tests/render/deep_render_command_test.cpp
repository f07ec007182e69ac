// vortelia-render with the deep model, run as its own process: its pictures
// are the deep engine's counts coloured by the schemes (on one thread and on
// two), a saved deep picture is drawn again exactly, bounds are printed in
// full, and every bad deep view, text or file gives one message, its exit
// status and no file.

#include <png.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/version.h"
#include "deep/deep_render.h"
#include "engine/color_schemes.h"
#include "engine/noise_source.h"
#include "picture/view_png.h"
#include "support/case_name.h"
#include "support/png_texts.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace vortelia {
namespace {

namespace fs = std::filesystem;

using Outcome = testing::ProgramOutcome;

// Drives the renderer as a child process and judges it by its exit status or signal, its standard
// output and error, and the files it leaves. The fixture owns a temporary folder, so each test
// starts with its own. Expected pixels are computed inside the test process by ColouredCounts,
// while ArgumentsOf turns the same view, size and noise state into options for the program; the
// two results must agree byte for byte. The movie tests first read the printed bounds of each
// frame, then draw every frame again as a still picture. The parameterized suites derive from this
// fixture and add a table of cases.
class DeepCommand : public ::testing::Test {
protected:
  // Only builds the path; nothing is created, so a folder used for output must be made by the test
  // first.
  fs::path File(const std::string &name) const { return temp_.Path() / name; }

  // Returns while the program is still running, which lets the interruption tests send a signal
  // before they call Wait().
  static testing::RunningProgram Start(const std::vector<std::string> &arguments) {
    // Inside this namespace a plain testing:: finds vortelia::testing, so GoogleTest's own names
    // need the leading :: seen elsewhere.
    return testing::RunningProgram({.Path = VORTELIA_RENDER_PATH, .Arguments = arguments});
  }
  static Outcome Run(const std::vector<std::string> &arguments) { return Start(arguments).Wait(); }

  // Lists the top level of the folder only, in whatever order the directory gives. A test that
  // expects more than one name sorts the result before comparing.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(temp_.Path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

private:
  ::vortelia::testing::TempDir temp_{"vortelia-deep-render-test"};
};

// The red, green and blue bytes of a width x height picture of the deep
// engine's counts, each coloured by the scheme itself in pixel order from
// the noise state `noise`: the picture the renderer must draw.
std::string ColouredCounts(const deep::DeepView &view, std::int32_t width, std::int32_t height,
                           std::uint64_t noise) {
  // The noise source is one shared instance in this process, so its state must be set before the
  // first pixel is coloured; otherwise the result would depend on the tests that ran earlier.
  NoiseSource::Instance().SetState(noise);
  std::string rgb;
  deep::DeepControl control;
  // The callback ignores its first argument and appends to one string, so the bytes are in picture
  // order only because the rows are delivered in that order.
  deep::RenderDeepCounts({view, width, height}, control, [&](std::int32_t, const std::int32_t *counts) {
    for (std::int32_t x = 0; x < width; ++x) {
      const ColorValue color = ResolveColor(SchemeColor(view.Scheme, counts[x], view.Limit));
      // The three masks below keep 24 bits; a value with higher bits would lose them without a
      // sign, so it is caught here.
      EXPECT_LT(color, 1 << 24);
      // Red sits in the lowest byte: a colour of 0x332211 is appended as 0x11, 0x22, 0x33.
      rgb += static_cast<char>(color & 0xFF);
      rgb += static_cast<char>((color >> 8) & 0xFF);
      rgb += static_cast<char>((color >> 16) & 0xFF);
    }
  });
  return rgb;
}

// Spells out bounds, limit, scheme, size and noise state so that the program's defaults for them
// play no part. The noise state is written in decimal, 0x10 as "16". Threads and output are left
// to the caller to append.
std::vector<std::string> ArgumentsOf(const deep::DeepView &view, std::int32_t width, std::int32_t height,
                                     std::uint64_t noise) {
  return {"--deep",
          "--xmin",
          view.Xmin,
          "--xmax",
          view.Xmax,
          "--ymin",
          view.Ymin,
          "--ymax",
          view.Ymax,
          "--limit",
          std::to_string(view.Limit),
          "--scheme",
          std::to_string(view.Scheme),
          "--size",
          std::to_string(width) + "x" + std::to_string(height),
          "--noise-state",
          std::to_string(noise)};
}

// Decodes to pixels, so two files can be compared even if their compressed bytes differ. The
// failure text is 10 bytes long, not a multiple of 3, and so can't equal the pixels of a readable
// picture.
std::string ReadPngAsRgb(const fs::path &path) {
  png_image image{};
  // libpng's simplified interface refuses an image whose version field is not set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return "unreadable";
  // Must come after the begin call, which fills in the file's own format, and before
  // PNG_IMAGE_SIZE, which computes the buffer from it. Setting it here makes libpng convert
  // whatever is stored to three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  // A row stride of 0 means rows packed without padding, which matches the buffer size computed
  // above.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return "unreadable";
  return pixels;
}

// One view to draw at one size. Noise is the state before the first pixel, given both to the
// program and to the expected picture.
struct DeepCase {
  const char *Name;
  deep::DeepView View;
  std::int32_t Width, Height;
  std::uint64_t Noise;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside DeepCase; without
// it a failing case is shown as raw bytes.
void PrintTo(const DeepCase &c, std::ostream *out) {
  testing::PrintName(c, out) << c.Width << "x" << c.Height << " " << c.View.Xmin << " " << c.View.Xmax << " "
                             << c.View.Ymin << " " << c.View.Ymax;
}

class DeepPicture : public DeepCommand, public ::testing::WithParamInterface<DeepCase> {};

TEST_P(DeepPicture, IsTheEnginesCountsColouredOnOneAndTwoThreads) {
  const DeepCase &c = GetParam();
  // Computed once, outside the loop: the thread count must not change a single byte, noise
  // included.
  const std::string expected = ColouredCounts(c.View, c.Width, c.Height, c.Noise);
  // The header of a binary PPM, which is what "-o -" sends to standard output: 48 x 30 gives
  // "P6\n48 30\n255\n", then 4320 bytes of pixels.
  const std::string header = "P6\n" + std::to_string(c.Width) + " " + std::to_string(c.Height) + "\n255\n";
  for (const char *threads : {"1", "2"}) {
    std::vector<std::string> arguments = ArgumentsOf(c.View, c.Width, c.Height, c.Noise);
    arguments.insert(arguments.end(), {"--threads", threads, "-o", "-"});
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    // Comparing inside EXPECT_TRUE keeps a mismatch to one short message; EXPECT_EQ would print
    // both pictures as raw bytes.
    EXPECT_TRUE(outcome.Out == header + expected) << threads << " threads: the pixels differ";
  }
}

// Around -2 - 1e-300: the pixels leave double for the wide type, and their
// counts still differ (about log2 of their distance from -2).
const std::string BeyondMinusTwo = "-2." + std::string(299, '0') + "1";

// The mirrored case gives both axes in falling order, and OnePixel has equal bounds, an extent of
// zero on both axes. WideType is 1e-300 wide and 5.625e-301 high, which is 9/16 of the width, so
// its 16 x 9 pixels are square.
INSTANTIATE_TEST_SUITE_P(
    Views, DeepPicture,
    ::testing::Values(
        DeepCase{"DefaultWithNoise", {"-2", "1.25", "-1.25", "1.25", 512, 3}, 48, 30, 1},
        // A spiral at 1e-30, with a limit beyond the single model's in the scheme
        // whose noise depends on the limit.
        DeepCase{"SpiralBeyondTheSingleLimit",
                 {"-0.743643887037158704752191506115274", "-0.743643887037158704752191506114274",
                  "0.1318259042053119704931320563848577", "0.1318259042053119704931320563854203", 50000, 4},
                 32,
                 18,
                 0x10},
        DeepCase{"MirroredAndTall", {"0.5", "-1.5", "1.1", "-1.1", 300, 1}, 7, 40, 1},
        DeepCase{"WideType", {BeyondMinusTwo, "-2", "-2.8125e-301", "2.8125e-301", 5000, 0}, 16, 9, 1},
        DeepCase{"OnePixel", {"-0.75", "-0.75", "0.1", "0.1", 100000, 2}, 1, 1, 1}),
    ::vortelia::testing::ByName());

using testing::TextChunks;

// Draws and saves a picture, checks the texts stored in it, then gives the program nothing but
// that file and expects the same bounds, pixels and texts back.
TEST_F(DeepCommand, SavedPictureCarriesItsTextsAndIsDrawnAgainExactly) {
  const std::string saved = File("deep.png").string();
  // The zoom rectangle is in pixels of the 40 x 24 picture of the default view: Xmin = -2 + 10 x
  // 3.25 / 40 = -1.1875 and Ymin = -1.25 + 6 x 2.5 / 24 = -0.625, both exact.
  const std::vector<std::string> view{"--deep",  "--size",   "40x24",    "--zoom", "10,6,30,18",
                                      "--limit", "40000",    "--scheme", "3",      "--noise-state",
                                      "0x10",    "--repeat", "2"};
  std::vector<std::string> arguments = view;
  arguments.insert(arguments.end(), {"--print-bounds", "-o", saved});
  Outcome outcome = Run(arguments);
  ASSERT_EQ(outcome.Status, 0) << outcome.Err;
  EXPECT_EQ(outcome.Out, "-1.1875 0.4375 -0.625 0.625\n");
  const std::string texts = TextChunks(testing::ReadWholeFile(saved));
  const std::string version = Version;
  // The noise state is the last render's: --repeat drew 40 x 24 pixels before it.
  EXPECT_EQ(texts.substr(0, texts.find("Vortelia Noise state=")), "Software=Vortelia " + version +
                                                                      "\n"
                                                                      "Vortelia Model=deep-1\n"
                                                                      "Vortelia Deep Xmin=-1.1875\n"
                                                                      "Vortelia Deep Xmax=0.4375\n"
                                                                      "Vortelia Deep Ymin=-0.625\n"
                                                                      "Vortelia Deep Ymax=0.625\n"
                                                                      "Vortelia Limit=40000\n"
                                                                      "Vortelia Scheme=Bl\xe5-r\xf6"
                                                                      "d\n"
                                                                      "Vortelia Scheme index=3\n"
                                                                      "Vortelia Size=40x24\n"
                                                                      "Vortelia Version=" +
                                                                      version + "\n");

  const std::string again = File("again.png").string();
  // No size, limit, scheme or noise state is passed, so each has to come from the saved texts. One
  // thread is asked for, so the thread count must not matter either.
  outcome = Run({"--view", saved, "--print-bounds", "--threads", "1", "-o", again});
  ASSERT_EQ(outcome.Status, 0) << outcome.Err;
  EXPECT_EQ(outcome.Out, "-1.1875 0.4375 -0.625 0.625\n");
  EXPECT_TRUE(ReadPngAsRgb(again) == ReadPngAsRgb(saved)) << "the pixels differ";
  // These are the complete texts, so the noise state left out of the first comparison must survive
  // the round trip too.
  EXPECT_EQ(TextChunks(testing::ReadWholeFile(again)), texts);

  // A saved single-model picture with --deep: its bounds' texts (as the
  // window's fields write the single values), drawn deep.
  const std::string single = File("single.png").string();
  // The single model holds 0.1 as a float, whose nearest value is 0.10000000149011612; the
  // expected text is that value to 15 significant digits, not the "0.1" typed here.
  ASSERT_EQ(Run({"--size", "8x5", "--xmin", "0.1", "-o", single}).Status, 0);
  outcome = Run({"--view", single, "--deep", "--print-bounds"});
  EXPECT_EQ(outcome.Out, "0.100000001490116 1.25 -1.25 1.25\n") << outcome.Err;
}

// Options added to "--deep --print-bounds", and the exact standard output they must give, newline
// included.
struct PrintCase {
  const char *Name;
  std::vector<std::string> Arguments;
  std::string Expected;
};

void PrintTo(const PrintCase &c, std::ostream *out) {
  testing::PrintName(c, out) << testing::Words(c.Arguments);
}

class DeepBounds : public DeepCommand, public ::testing::WithParamInterface<PrintCase> {};

// Standard error must be empty as well, so a warning printed beside correct bounds also fails the
// case.
TEST_P(DeepBounds, ArePrintedInFull) {
  std::vector<std::string> arguments{"--deep", "--print-bounds"};
  arguments.insert(arguments.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
  const Outcome outcome = Run(arguments);
  EXPECT_EQ(outcome.Status, 0) << outcome.Err;
  EXPECT_EQ(outcome.Out, GetParam().Expected);
  EXPECT_EQ(outcome.Err, "");
}

// 305 characters with 302 decimals, far beyond the roughly 17 significant digits a double can
// carry. Any trip through a double on the way to the output would change the text.
const std::string LongBound = "-0.7" + std::string(300, '3') + "1";

// Typed bounds come back as typed, so "1e-5" is not rewritten as a decimal. Computed ones are
// worked out: Zoomed has Xmin = -2 + 95 x 3.25 / 380 = -1.1875, exact, while its y bounds divide
// by 239 and need rounding. ByCentreAndWidth takes its height from the size, 1e-3 x 2 / 4 = 5e-4,
// so y runs 0.00025 either side of -0.2.
INSTANTIATE_TEST_SUITE_P(
    Views, DeepBounds,
    ::testing::Values(PrintCase{"Default", {}, "-2 1.25 -1.25 1.25\n"},
                      // Each new bound rounded to 10^-k, k the least with 10^-k <= s / 1000 on its axis:
                      // Ymin -0.62238493... at s_y = 300 / 239^2 ~ 0.00525.
                      PrintCase{"Zoomed", {"--zoom", "95,60,285,180"}, "-1.1875 0.4375 -0.622385 0.632845\n"},
                      PrintCase{"EveryDigitKept",
                                {"--xmin", LongBound, "--ymax", "1e-5"},
                                LongBound + " 1.25 -1.25 1e-5\n"},
                      PrintCase{"ByCentreAndWidth",
                                {"--size", "4x2", "--center", "0.1,-0.2", "--width", "1e-3"},
                                "0.0995 0.1005 -0.20025 -0.19975\n"},
                      // Half the height, 1e-3 x 239 / 760, has no finite decimal: rounded
                      // to 10^-9, the least power of ten below a thousandth of 1e-3 / 380.
                      PrintCase{"CentreHeightRounded",
                                {"--center", "0,0", "--width", "1e-3"},
                                "-0.0005 0.0005 -0.000314474 0.000314474\n"}),
    ::vortelia::testing::ByName());

// ---------------------------------------------------------------- zoom movies

// A movie from 1e-20 about i (a Misiurewicz point, where the counts vary at
// every depth) to 1e-24 a little beside it, in the scheme that draws noise.
const std::vector<std::string> DeepMovieOptions{
    "--deep",
    "--center",
    "0,1",
    "--width",
    "1e-20",
    "--size",
    "64x40",
    "--limit",
    "3000",
    "--scheme",
    "3",
    "--noise-state",
    "5",
    "--frames",
    "8",
    "--movie-to-bounds",
    "2.995e-22,3.005e-22,0.9999999999999999999997996875,0.9999999999999999999998003125"};

// Takes the words by value and extends that copy, so the shared DeepMovieOptions stays unchanged
// between runs.
std::vector<std::string> With(std::vector<std::string> words, const std::vector<std::string> &more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

// A newline at the end of the text adds no empty last line, so the number of lines equals the
// number of frames printed. Empty lines in the middle are kept.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Every frame is the picture --deep draws of its printed bounds with the noise
// state of its number, file for file (its deep chunks included); the ends are
// the two views' texts; a range drawn apart is the whole run's frames.
TEST_F(DeepCommand, MovieFramesAreTheDeepPicturesOfTheirPrintedBounds) {
  // One line per frame: its number, then Xmin, Xmax, Ymin and Ymax. Everything below is checked
  // against these lines.
  const std::vector<std::string> printed = Lines(Run(With(DeepMovieOptions, {"--print-bounds"})).Out);
  ASSERT_EQ(printed.size(), 8u);
  EXPECT_EQ(Names(), std::vector<std::string>{}) << "--print-bounds alone draws no frame";
  // Frame 0 must carry the same texts as the still view with the same centre, width and size.
  // at(0) throws if that run printed nothing, so the test fails instead of reading past the end.
  EXPECT_EQ(
      printed.front(),
      "0 " +
          Lines(
              Run({"--deep", "--center", "0,1", "--width", "1e-20", "--size", "64x40", "--print-bounds"}).Out)
              .at(0));
  // The last frame keeps the end bounds exactly as typed, exponents included.
  EXPECT_EQ(printed.back(),
            "7 2.995e-22 3.005e-22 0.9999999999999999999997996875 0.9999999999999999999998003125");

  // Both runs use the same frame names, so each gets its own folder and neither overwrites the
  // other.
  fs::create_directory(File("whole"));
  fs::create_directory(File("part"));
  const Outcome whole =
      Run(With(DeepMovieOptions, {"--threads", "2", "--stats", "-o", File("whole/f-%02d.png")}));
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  // The deep engine's lines sum the frames' orbits and pixels.
  for (const char *line :
       {"frames: 8\n", "\nreference orbit seconds: ", "\npixel steps: ", "\nengine: deep (2 threads)\n"})
    EXPECT_NE(whole.Err.find(line), std::string::npos) << line << " is missing from\n" << whole.Err;
  // Drawn on one thread where the whole run used two, so the comparison of frames 3 to 5 below
  // covers the thread count as well. With -o present, --print-bounds prints and the frames are
  // still drawn.
  const Outcome part = Run(With(DeepMovieOptions, {"--frames-range", "3-5", "--threads", "1",
                                                   "--print-bounds", "-o", File("part/f-%02d.png")}));
  ASSERT_EQ(part.Status, 0) << part.Err;
  // The range option includes both ends, while the iterators exclude the last: +3 to +6 is the
  // lines of frames 3, 4 and 5.
  EXPECT_EQ(Lines(part.Out), std::vector<std::string>(printed.begin() + 3, printed.begin() + 6));

  for (std::size_t k = 0; k < printed.size(); ++k) {
    SCOPED_TRACE(printed[k]);
    std::istringstream words(printed[k]);
    std::size_t number = 99;
    // Limit and scheme are not printed, so they repeat the values in DeepMovieOptions and must
    // change with them. The bounds are read as strings, because a number type would drop digits.
    deep::DeepView view{{}, {}, {}, {}, 3000, 3};
    ASSERT_TRUE(words >> number >> view.Xmin >> view.Xmax >> view.Ymin >> view.Ymax);
    EXPECT_EQ(number, k);
    // Frames 0 and 7 are left out: they hold the users' own texts, which may have exponents.
    if (k > 0 && k < 7) {
      for (const std::string &text : {view.Xmin, view.Xmax, view.Ymin, view.Ymax})
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << "a frame's texts are plain decimals";
    }
    // The noise runs on from frame to frame, one step a pixel. Frame 3 therefore starts 3 x 64 x
    // 40 = 7680 steps after state 5. Because this depends on the frame number alone, a range can
    // be drawn apart from the rest.
    const std::uint64_t noise = NoiseSource::StateAfter(5, k * 64 * 40);
    const std::string name = (k < 10 ? "f-0" : "f-") + std::to_string(k) + ".png";
    const std::string frame = testing::ReadWholeFile(File("whole") / name);
    const std::string texts = TextChunks(frame);
    EXPECT_NE(texts.find("Vortelia Deep Xmin=" + view.Xmin + "\nVortelia Deep Xmax=" + view.Xmax +
                         "\nVortelia Deep Ymin=" + view.Ymin + "\nVortelia Deep Ymax=" + view.Ymax + "\n"),
              std::string::npos)
        << texts;
    EXPECT_NE(texts.find("Vortelia Noise state=" + std::to_string(noise) + "\n"), std::string::npos) << texts;

    const std::string picture = File("picture.png").string();
    // Draws the frame again as a still picture from its printed bounds and computed noise state;
    // whole files are compared, not just pixels.
    const Outcome drawn = Run(With(ArgumentsOf(view, 64, 40, noise), {"-o", picture}));
    ASSERT_EQ(drawn.Status, 0) << drawn.Err;
    EXPECT_TRUE(frame == testing::ReadWholeFile(picture)) << "the frame is not the picture of its bounds";
    if (k >= 3 && k <= 5) {
      EXPECT_TRUE(testing::ReadWholeFile(File("part") / name) == frame) << "the range's frame differs";
    }
  }
  // Listed by hand because Names() sees only the top folder. Frames outside the range must not
  // appear here.
  std::vector<std::string> parts;
  for (const auto &entry : fs::directory_iterator(File("part")))
    parts.push_back(entry.path().filename().string());
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::string>{"f-03.png", "f-04.png", "f-05.png"}));
}

// A signal during a frame's reference orbit stops the movie: no frame is written.
TEST_F(DeepCommand, MovieInterruptedDuringAnOrbitWritesNoFrame) {
  const std::string frames = File("f-%02d.png").string();
  // c = -1.5 lies on the real segment of the Mandelbrot set, so its orbit never escapes and runs
  // to the limit of 16777215 steps. With only 2 x 2 pixels, nearly all the time goes into the
  // orbit.
  testing::RunningProgram render =
      Start({"--deep", "--center", "-1.5,0", "--width", "1e-30", "--limit", "16777215", "--size", "2x2",
             "--movie-to-bounds", "-1.5,-1.4999,-0.0001,0.0001", "--frames", "2", "-o", frames});
  ASSERT_GT(render.Pid(), 0);
  // Gives the program time to start and enter the orbit. The test relies on the orbit lasting
  // longer than this pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  render.Send(SIGINT);
  const Outcome outcome = render.Wait();
  // The program must end by the signal itself, not by an ordinary exit status, so that a calling
  // shell can tell it was interrupted.
  EXPECT_EQ(outcome.Signal, SIGINT) << outcome.Err;
  // The message names the pattern as given, with %02d unexpanded.
  EXPECT_EQ(outcome.Err, "vortelia-render: interrupted: no frame of " + frames + " was written\n");
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// A movie from a saved deep picture to a saved single-model picture: the
// start's texts, and the end's bounds as the window's fields write them.
TEST_F(DeepCommand, MovieJoinsSavedPicturesOfEitherModel) {
  // The expected ends are what the program prints for each file as a still view, so the test holds
  // whatever the rounding of the bounds. The middle frame is not compared.
  const std::string start = File("start.png").string();
  const std::string end = File("end.png").string();
  ASSERT_EQ(
      Run({"--deep", "--center", "-0.75,0.1", "--width", "1e-12", "--size", "16x10", "-o", start}).Status, 0);
  ASSERT_EQ(Run({"--xmin", "-0.76", "--xmax", "-0.74", "--ymin", "0.09", "--ymax", "0.11", "-o", end}).Status,
            0);
  // No --deep is passed: the starting picture alone selects the deep model, and the single-model
  // end is read with it.
  const std::vector<std::string> printed =
      Lines(Run({"--view", start, "--movie-to", end, "--frames", "3", "--print-bounds"}).Out);
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[0], "0 " + Lines(Run({"--view", start, "--print-bounds"}).Out).at(0));
  EXPECT_EQ(printed[2], "2 " + Lines(Run({"--view", end, "--deep", "--print-bounds"}).Out).at(0));
}

// In the table below status 1 goes with bounds, widths or files that can't be used, and status 2
// with a limit out of range, options that don't fit together or movie views that can't be joined.
struct FailureCase {
  const char *Name;
  std::vector<std::string> Arguments;
  int Status;
  std::string Message; // the first line of standard error
};

void PrintTo(const FailureCase &c, std::ostream *out) {
  testing::PrintName(c, out) << testing::Words(c.Arguments) << " exits " << c.Status;
}

class DeepFailure : public DeepCommand, public ::testing::WithParamInterface<FailureCase> {};

// A bad deep view, text or file: one message, its status, and no file at all.
TEST_P(DeepFailure, SaysWhatIsWrongAndLeavesNoFile) {
  const FailureCase &c = GetParam();
  // Saved deep pictures: a good one, and one whose Xmin is no number.
  const std::vector<std::pair<std::string, std::string>> files{{"deep.png", "-1"}, {"bad.png", "nan"}};
  // The texts come from the program's own writer, so bad.png is a well-formed PNG whose one wrong
  // part is its Xmin.
  for (const auto &[name, xmin] : files) {
    PictureView picture;
    picture.Width = 2;
    picture.Height = 2;
    // The full qualification is needed: a plain DeepBounds here would find the test class of that
    // name declared above.
    picture.Deep = ::vortelia::DeepBounds{xmin, "1", "-1", "1"};
    // Four black pixels of 3 bytes each; the 6 passed below is the length of one row of two.
    const std::vector<std::uint8_t> pixels(12, 0);
    const std::vector<std::uint8_t> png = EncodePngWithTexts(2, 2, {pixels.data(), 6}, TextsOfView(picture));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program opens it.
    std::ofstream(File(name), std::ios::binary)
        .write(reinterpret_cast<const char *>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  // The case tables are built before any temporary folder exists, so they use bare names. A
  // leading "bad.png" becomes the full path, in arguments and in expected messages alike; text
  // that starts otherwise, such as an option, is returned unchanged.
  const auto inFolder = [&](std::string text) {
    for (const auto &file : files)
      if (text.starts_with(file.first)) text = File(file.first).string() + text.substr(file.first.size());
    return text;
  };

  std::vector<std::string> arguments = c.Arguments;
  for (std::string &argument : arguments)
    argument = inFolder(argument);
  // Matches --movie-to and --movie-to-bounds; such a run gets a movie's file name as output and
  // the others a picture's.
  const bool movie = std::any_of(arguments.begin(), arguments.end(),
                                 [](const std::string &argument) { return argument.starts_with("--movie"); });
  arguments.insert(arguments.end(), {"-o", File(movie ? "out.mp4" : "out.png").string()});
  const Outcome outcome = Run(arguments);
  EXPECT_EQ(outcome.Status, c.Status);
  EXPECT_EQ(outcome.Out, "");
  EXPECT_EQ(outcome.Err.substr(0, outcome.Err.find('\n')), "vortelia-render: " + inFolder(c.Message));
  // With status 1 the message is the whole of standard error, its first newline being the last
  // character. With status 2 more text must follow the first line.
  EXPECT_EQ(outcome.Err.find('\n') + 1 == outcome.Err.size(), c.Status == 1) << outcome.Err;
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  // Only the two input files may remain, so this catches a partial output under any name. The
  // parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(names, (std::vector<std::string>{"bad.png", "deep.png"})) << "a file was left behind";
}

const std::string OverTheCap = "0." + std::string(19998, '1') + "9"; // 20,001 characters

// Messages shorten a long text to its first 40 characters, an ellipsis and its last 16, hence the
// repeat counts: "0." with 38 digits, then 15 digits and the "9". In the last case the width
// shrinks by a constant factor, so frame 99998 is 10^(19996 / 99999), about 1.58475, times the
// end's 1e-19996. Its last digit is the 20001st decimal, which makes 20003 characters with the
// "0.".
INSTANTIATE_TEST_SUITE_P(
    Views, DeepFailure,
    ::testing::Values(
        FailureCase{"TwoPoints", {"--deep", "--xmin", "1.2.3"}, 1, "--xmin: '1.2.3' is not a decimal number"},
        FailureCase{"Infinity", {"--deep", "--ymax", "inf"}, 1, "--ymax: 'inf' is not a decimal number"},
        FailureCase{"Blank", {"--deep", "--ymin", " 1"}, 1, "--ymin: ' 1' is not a decimal number"},
        FailureCase{"OverTheDepthCap",
                    {"--deep", "--xmin", OverTheCap},
                    1,
                    "--xmin '0." + std::string(38, '1') + " \u2026 " + std::string(15, '1') +
                        "9 (20001 characters)' is longer than 20000 characters"},
        FailureCase{"BeyondTwoTo64",
                    {"--deep", "--xmax", "18446744073709551617"},
                    1,
                    "--xmax '18446744073709551617' lies beyond +/-2^64"},
        // Xmin, -5e-19998, has 20,001 characters written out: over the cap.
        FailureCase{"CentreOverTheDepthCap",
                    {"--deep", "--size", "2x2", "--center", "0,0", "--width", "1e-19997"},
                    1,
                    "--center and --width: Xmin '-0." + std::string(37, '0') + " \u2026 " +
                        std::string(15, '0') + "5 (20001 characters)' is longer than 20000 characters"},
        // Four halvings from a width of 1e-19995: Xmax 6.25e-19997 has 20,001 characters.
        FailureCase{"ZoomOverTheDepthCap",
                    {"--deep", "--size", "2x2", "--xmin", "0", "--xmax", "1e-19995", "--ymin", "0", "--ymax",
                     "1e-19995", "--zoom", "0,0,1,1", "--zoom", "0,0,1,1", "--zoom", "0,0,1,1", "--zoom",
                     "0,0,1,1"},
                    1,
                    "--zoom 0,0,1,1: Xmax '0." + std::string(38, '0') + " \u2026 " + std::string(13, '0') +
                        "625 (20001 characters)' is longer than 20000 characters"},
        FailureCase{
            "WidthZero", {"--deep", "--center", "0,0", "--width", "0"}, 1, "--width '0' is not above 0"},
        FailureCase{"LimitZero",
                    {"--deep", "--limit", "0"},
                    2,
                    "--limit: the iteration limit must be from 1 to 16777215, got 0"},
        FailureCase{"LimitBeyondTwoTo24",
                    {"--deep", "--limit", "16777216"},
                    2,
                    "--limit: the iteration limit must be from 1 to 16777215, got 16777216"},
        FailureCase{"CentreWithoutDeep",
                    {"--center", "0,0", "--width", "1"},
                    2,
                    "--center and --width need the deep model: add --deep"},
        FailureCase{"ReferenceEngine",
                    {"--deep", "--engine", "reference"},
                    2,
                    "--engine and --kernel choose the single model's engine; the deep model has one engine"},
        FailureCase{"BadFile", {"--view", "bad.png"}, 1, "bad.png: 'Vortelia Deep Xmin' is not valid: 'nan'"},
        // Movies of the deep model: views the path cannot join are usage
        // errors, as in the single model; bad end texts fail as bad bounds.
        FailureCase{"MovieFromADeepPictureMirrored",
                    {"--view", "deep.png", "--movie-to-bounds", "0,1,1,0"},
                    2,
                    "the movie's views are mirrored differently in Im c (Ymin, Ymax): one has its bounds in "
                    "the other order"},
        FailureCase{"MovieToADeepPictureFromTheSingleModel",
                    {"--movie-to", "deep.png"},
                    2,
                    "deep.png: a picture of the deep model: a movie to it needs --deep"},
        FailureCase{"DeepMovieWithoutWidth",
                    {"--deep", "--movie-to-bounds", "0.5,0.5,0,1"},
                    2,
                    "the movie's views need an extent in Re c (Xmin, Xmax): its bounds are equal"},
        FailureCase{"DeepMovieEndNoNumber",
                    {"--deep", "--movie-to-bounds", "0,1,0,1x"},
                    1,
                    "--movie-to-bounds YMAX: '1x' is not a decimal number"},
        FailureCase{"DeepMovieEndBeyondTwoTo64",
                    {"--deep", "--movie-to-bounds", "0,18446744073709551617,0,1"},
                    1,
                    "--movie-to-bounds XMAX '18446744073709551617' lies beyond +/-2^64"},
        FailureCase{"DeepMovieToABadPicture",
                    {"--deep", "--movie-to", "bad.png"},
                    1,
                    "bad.png: 'Vortelia Deep Xmin' is not valid: 'nan'"},
        // The end fits the depth cap; the frame before it, finer still, would not.
        FailureCase{"DeepMovieFrameOverTheDepthCap",
                    {"--deep", "--size", "100x100", "--xmin", "0", "--xmax", "1", "--ymin", "0", "--ymax",
                     "1", "--movie-to-bounds", "0,1e-19996,0,1e-19996", "--frames", "100000"},
                    1,
                    "frame 99998 of the movie: Xmax '0." + std::string(38, '0') + " \u2026 " +
                        std::string(10, '0') + "158475 (20003 characters)' is longer than 20000 characters"}),
    ::vortelia::testing::ByName());

TEST_F(DeepCommand, StatsReportTheOrbitThePixelsAndTheirRebases) {
  // b = ceil(log2(2 / (3.25 / 16))) = 4.
  const Outcome outcome = Run({"--deep", "--size", "16x9", "--threads", "1", "--stats"});
  ASSERT_EQ(outcome.Status, 0) << outcome.Err;
  // A leading newline ties a label to the start of a line, and a trailing one means the line must
  // match to its end. Timings and counters that can vary are checked by label only.
  for (const char *line :
       {"\nreference orbit seconds: ", "\npixel seconds: ", "\npixel steps: ", "\nrebases: ",
        "\npixels judged again: ", "\nprecision: b = 4, reference orbit at 68 bits, pixels in double\n",
        "\nreference orbit: 512 steps\n", "\nengine: deep (1 thread)\n", "\ndeep kernel: "})
    EXPECT_NE(outcome.Err.find(line), std::string::npos) << line << " is missing from\n" << outcome.Err;
}

// A signal during a reference orbit of millions of steps stops it: the
// program ends by the signal and leaves no file.
TEST_F(DeepCommand, InterruptedDuringTheOrbitLeavesNoFile) {
  const std::string path = File("deep.png").string();
  // The same long orbit as in the interrupted movie, here for a single picture, whose message
  // names the one file.
  testing::RunningProgram render = Start({"--deep", "--center", "-1.5,0", "--width", "1e-30", "--limit",
                                          "16777215", "--size", "2x2", "-o", path});
  ASSERT_GT(render.Pid(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  render.Send(SIGINT);
  const Outcome outcome = render.Wait();
  EXPECT_EQ(outcome.Signal, SIGINT) << outcome.Err;
  EXPECT_EQ(outcome.Err, "vortelia-render: interrupted: " + path + " was not written\n");
  // The folder must be empty, so a temporary or partly written file under another name would fail
  // the test too.
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

} // namespace
} // namespace vortelia
