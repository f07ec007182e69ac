// vortelia-render run as its own process: printed bounds, exit statuses and
// messages, the picture on standard output and in files, and the default view
// in the two schemes with noise, which only a fresh process renders from the
// noise source's start state.

#include <png.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/version.h"
#include "engine/color_schemes.h"
#include "engine/noise_source.h"
#include "support/case_name.h"
#include "support/noise_steps.h"
#include "support/png_texts.h"
#include "support/program_run.h"
#include "support/reference.h"
#include "support/temp_dir.h"

namespace vortelia {
namespace {

namespace fs = std::filesystem;

using Outcome = testing::ProgramOutcome;

std::string ReadFile(const fs::path &path) { return ::vortelia::testing::ReadWholeFile(path); }

class RenderCommand : public ::testing::Test {
protected:
  fs::path File(const std::string &name) const { return dir_ / name; }

  Outcome Run(const std::vector<std::string> &arguments) const { return Start(arguments).Wait(); }

  // Starts the program (or, with `shell`, sh -c with the words after it).
  testing::RunningProgram Start(const std::vector<std::string> &arguments, const std::string &shell = {},
                                std::chrono::milliseconds timeout = std::chrono::minutes(5)) const {
    if (shell.empty())
      return testing::RunningProgram(
          {.Path = VORTELIA_RENDER_PATH, .Arguments = arguments, .Timeout = timeout});
    std::vector<std::string> words{"-c", shell, "sh", VORTELIA_RENDER_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return testing::RunningProgram({.Path = "/bin/sh", .Arguments = words, .Timeout = timeout});
  }

  // The names in the test's folder.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A file that a failed or interrupted render must leave as it is.
  std::string OldFile(const std::string &name) const {
    std::ofstream(File(name), std::ios::binary) << "the old picture";
    return File(name).string();
  }

  // The picture written to standard output, checked to be a complete PPM.
  std::string PpmOf(const std::vector<std::string> &arguments, std::int32_t width,
                    std::int32_t height) const {
    std::vector<std::string> withOutput = arguments;
    withOutput.insert(withOutput.end(), {"-o", "-"});
    const Outcome outcome = Run(withOutput);
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    EXPECT_EQ(outcome.Out.substr(0, header.size()), header);
    EXPECT_EQ(outcome.Out.size(), header.size() + static_cast<std::size_t>(width) * height * 3);
    return outcome.Out;
  }

private:
  ::vortelia::testing::TempDir temp_{"vortelia-render-test"};
  const fs::path dir_ = temp_.Path();
};

// The red, green and blue bytes of the pixels of a PPM.
std::string Body(const std::string &ppm, std::int32_t width, std::int32_t height) {
  return ppm.substr(ppm.size() - static_cast<std::size_t>(width) * height * 3);
}

std::string RgbAt(const std::string &body, std::int32_t width, std::int32_t column, std::int32_t row) {
  const std::size_t at = (static_cast<std::size_t>(row) * width + column) * 3;
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d, %d)", static_cast<unsigned char>(body[at]),
                static_cast<unsigned char>(body[at + 1]), static_cast<unsigned char>(body[at + 2]));
  return text;
}

std::string RgbText(std::int32_t r, std::int32_t g, std::int32_t b) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d, %d, %d)", r, g, b);
  return text;
}

const std::vector<std::string> SmallPicture{"--size", "64x40"};

struct PrintCase {
  const char *Name;
  std::vector<std::string> Arguments;
  const char *Expected;
};

void PrintTo(const PrintCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "vortelia-render " << testing::Words(c.Arguments) << " prints "
                             << testing::Quoted(c.Expected);
}

class PrintedBounds : public RenderCommand, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintedBounds, AreTheViewAfterConversionAndZoom) {
  const Outcome outcome = Run(GetParam().Arguments);
  EXPECT_EQ(outcome.Status, 0) << outcome.Err;
  EXPECT_EQ(outcome.Out, GetParam().Expected);
  EXPECT_EQ(outcome.Err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Views, PrintedBounds,
    ::testing::Values(PrintCase{"Default", {"--print-bounds"}, "-2 1.25 -1.25 1.25\n"},
                      PrintCase{"Zoomed",
                                {"--print-bounds", "--zoom", "95,60,285,180"},
                                "-1.1875 0.4375 -0.622384965419769 0.632845163345337\n"},
                      // A notch of the window's wheel about pixel (95, 60) of
                      // the default picture: in, a band of the picture's size
                      // on one of twice its size; out, corners past the picture.
                      PrintCase{"NotchIn",
                                {"--size", "760x478", "--print-bounds", "--zoom", "95,60,475,299"},
                                "-1.59375 0.03125 -0.936192452907562 0.313807517290115\n"},
                      PrintCase{"NotchOut",
                                {"--print-bounds", "--zoom", "-95,-60,665,418"},
                                "-2.8125 3.6875 -1.87761509418488 3.12238502502441\n"},
                      // Stored in single precision before it is written again.
                      PrintCase{"ReadLikeAField",
                                {"--print-bounds", "--xmin", " 0.1"},
                                "0.100000001490116 1.25 -1.25 1.25\n"}),
    ::vortelia::testing::ByName());

struct FailureCase {
  const char *Name;
  std::vector<std::string> Arguments;
  int Status;
  const char *Message; // all of standard error for status 1, its start for status 2
};

void PrintTo(const FailureCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "vortelia-render " << testing::Words(c.Arguments) << " exits " << c.Status
                             << " with " << testing::Quoted(c.Message);
}

class RenderFailure : public RenderCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RenderFailure, ExitsWithTheStatusAndMessage) {
  const FailureCase &c = GetParam();
  const Outcome outcome = Run(c.Arguments);
  EXPECT_EQ(outcome.Status, c.Status);
  EXPECT_EQ(outcome.Out, "");
  if (c.Status == 1)
    EXPECT_EQ(outcome.Err, c.Message);
  else
    EXPECT_EQ(outcome.Err.substr(0, std::string(c.Message).size()), c.Message) << outcome.Err;
}

INSTANTIATE_TEST_SUITE_P(
    ViewFaults, RenderFailure,
    ::testing::Values(
        // A conversion error names the option whose text it is.
        FailureCase{"NotANumber",
                    {"--xmin", "abc"},
                    1,
                    "vortelia-render: --xmin: 'abc' is not a valid floating point value\n"},
        FailureCase{"DecimalComma",
                    {"--ymax", "1,5"},
                    1,
                    "vortelia-render: --ymax: '1,5' is not a valid floating point value\n"},
        FailureCase{"XmaxNotANumber",
                    {"--xmin", "-1", "--xmax", "1x", "--ymin", "abc"},
                    1,
                    "vortelia-render: --xmax: '1x' is not a valid floating point value\n"},
        FailureCase{"YminEmpty",
                    {"--ymin", "", "--ymax", "abc"},
                    1,
                    "vortelia-render: --ymin: '' is not a valid floating point value\n"},
        FailureCase{
            "BoundBeyondSingleRange", {"--ymax", "1e39"}, 1, "vortelia-render: Floating point overflow\n"},
        FailureCase{"PointBeyondTwoTo64",
                    {"--size", "4x4", "--xmin", "2e19", "--xmax", "3e19"},
                    1,
                    "vortelia-render: Floating point overflow\n"},
        // A limit that is no number is a conversion error like a bound's.
        FailureCase{"LimitNotANumber",
                    {"--limit", "abc", "-o", "-"},
                    1,
                    "vortelia-render: --limit: 'abc' is not a valid integer value\n"},
        FailureCase{"DeepLimitNotANumber",
                    {"--deep", "--limit", "1.5", "-o", "-"},
                    1,
                    "vortelia-render: --limit: '1.5' is not a valid integer value\n"},
        FailureCase{
            "ViewFileMissing",
            {"--view", "/nonexistent/saved.png"},
            1,
            "vortelia-render: /nonexistent/saved.png: cannot read the file: No such file or directory\n"}),
    ::vortelia::testing::ByName());

INSTANTIATE_TEST_SUITE_P(
    UsageErrors, RenderFailure,
    ::testing::Values(FailureCase{"UnknownOption", {"--frobnicate"}, 2, "vortelia-render: unknown option"},
                      FailureCase{"LimitZero", {"--limit", "0"}, 2, "vortelia-render: --limit"},
                      FailureCase{"LimitTooHigh", {"--limit", "40000"}, 2, "vortelia-render: --limit"},
                      FailureCase{"SchemeIndex", {"--scheme", "5"}, 2, "vortelia-render: --scheme"},
                      FailureCase{"SchemeName", {"--scheme", "pastel"}, 2, "vortelia-render: --scheme"},
                      FailureCase{
                          "NoiseStateNegative", {"--noise-state", "-1"}, 2, "vortelia-render: --noise-state"},
                      FailureCase{"NoiseStateBeyond64Bits",
                                  {"--noise-state", "18446744073709551616"},
                                  2,
                                  "vortelia-render: --noise-state"},
                      FailureCase{"SizeWithoutHeight", {"--size", "64"}, 2, "vortelia-render: --size"},
                      // A side of 0 is refused before the view is built (it
                      // would divide by zero there), also over a saved view.
                      FailureCase{"ZeroHeight",
                                  {"--size", "380x0"},
                                  2,
                                  "vortelia-render: --size: each side must be from 1 to 65536\n"},
                      FailureCase{"ZeroWidthEqualBounds",
                                  {"--size", "0x239", "--xmin", "1", "--xmax", "1"},
                                  2,
                                  "vortelia-render: --size: each side must be from 1 to 65536\n"},
                      FailureCase{"ZeroWidthOverASavedView",
                                  {"--view", "/nonexistent/saved.png", "--size", "0x10"},
                                  2,
                                  "vortelia-render: --size: each side must be from 1 to 65536\n"},
                      FailureCase{"SideBeyond65536",
                                  {"--size", "65537x1", "--print-bounds"},
                                  2,
                                  "vortelia-render: --size: each side must be from 1 to 65536\n"},
                      FailureCase{"ZoomWithThreeCorners", {"--zoom", "1,2,3"}, 2, "vortelia-render: --zoom"},
                      FailureCase{"RepeatZero", {"--repeat", "0"}, 2, "vortelia-render: --repeat"},
                      FailureCase{"PngLevelTen", {"--png-level", "10"}, 2, "vortelia-render: --png-level"},
                      FailureCase{"KernelUnknown", {"--kernel", "sse2"}, 2, "vortelia-render: --kernel"},
                      FailureCase{"MissingValue", {"--xmin"}, 2, "vortelia-render: --xmin"}),
    ::vortelia::testing::ByName());

// The output name's format is checked while the options are read: nothing is
// printed or rendered before the usage error.
INSTANTIATE_TEST_SUITE_P(
    OutputNames, RenderFailure,
    ::testing::Values(FailureCase{
        "FormatUnknown",
        {"--print-bounds", "--output", "picture.jpg"},
        2,
        "vortelia-render: unknown picture format of picture.jpg: use .png, .ppm or -\n"}),
    ::vortelia::testing::ByName());

TEST_F(RenderCommand, PicturePpmOnStandardOutput) {
  const std::string ppm = PpmOf(SmallPicture, 64, 40);
  // Pixel (0, 0) is c = -2 - 1.25i, which escapes in the first step.
  EXPECT_EQ(RgbAt(Body(ppm, 64, 40), 64, 0, 0), "(5, 5, 236)");
}

TEST_F(RenderCommand, EveryKernelDrawsTheReferencePicture) {
  // The seahorse valley: long orbits, some passing near 0, some ending on cycles.
  const std::vector<std::string> view{"--size", "96x54",   "--limit", "2000", "--xmin", "-0.7485",
                                      "--xmax", "-0.7445", "--ymin",  "0.1",  "--ymax", "0.104"};
  std::vector<std::string> reference = view;
  reference.insert(reference.end(), {"--engine", "reference"});
  const std::string expected = PpmOf(reference, 96, 54);
  for (const char *kernel : {"portable", "avx2", "avx512"}) {
    std::vector<std::string> arguments = view;
    arguments.insert(arguments.end(), {"--kernel", kernel, "--threads", "2", "-o", "-"});
    const Outcome outcome = Run(arguments);
    if (outcome.Status == 1) {
      EXPECT_EQ(outcome.Err,
                std::string("vortelia-render: --kernel ") + kernel + ": this processor cannot run it\n");
      continue;
    }
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_TRUE(outcome.Out == expected) << kernel;
  }
  // The steps the lanes executed: some, and not many more than the counts' sum
  // (cycle detection saves steps; a lane's last block may run past the limit).
  std::vector<std::string> stats = view;
  stats.push_back("--stats");
  const std::string err = Run(stats).Err;
  const auto number = [&](const std::string &label) {
    const std::size_t at = err.find("\n" + label + ": ");
    return at == std::string::npos ? 0.0 : std::stod(err.substr(at + label.size() + 3));
  };
  EXPECT_GT(number("executed steps"), 0.0) << err;
  EXPECT_LT(number("executed steps"), 1.5 * number("steps")) << err;
}

TEST_F(RenderCommand, SchemeByNameAndByIndexAreTheSame) {
  std::vector<std::string> pictures;
  for (std::int32_t i = 0; i < SchemeCount; ++i) {
    const std::string name(SchemeName(i));
    SCOPED_TRACE(name);
    std::vector<std::string> byIndex = SmallPicture;
    byIndex.insert(byIndex.end(), {"--scheme", std::to_string(i)});
    std::vector<std::string> byName = SmallPicture;
    byName.insert(byName.end(), {"--scheme", name});
    pictures.push_back(PpmOf(byIndex, 64, 40));
    EXPECT_EQ(PpmOf(byName, 64, 40), pictures.back());
  }
  for (std::int32_t i = 1; i < SchemeCount; ++i)
    EXPECT_NE(pictures[static_cast<std::size_t>(i)], pictures[0]) << SchemeName(i);
}

TEST_F(RenderCommand, RepeatedRenderHasOtherNoiseOnlyInSchemesThatDraw) {
  for (const char *scheme : {"0", "3"}) {
    SCOPED_TRACE(::testing::Message() << "scheme " << scheme);
    std::vector<std::string> once = SmallPicture;
    once.insert(once.end(), {"--scheme", scheme, "--repeat", "1"});
    std::vector<std::string> twice = SmallPicture;
    twice.insert(twice.end(), {"--scheme", scheme, "--repeat", "2"});
    const bool same = PpmOf(once, 64, 40) == PpmOf(twice, 64, 40);
    EXPECT_EQ(same, std::string(scheme) == "0");
  }
}

std::string ReadPngAsRgb(const fs::path &path, std::int32_t &width, std::int32_t &height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return "unreadable: " + std::string(image.message);
  image.format = PNG_FORMAT_RGB;
  width = static_cast<std::int32_t>(image.width);
  height = static_cast<std::int32_t>(image.height);
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    return "unreadable: " + std::string(image.message);
  return pixels;
}

TEST_F(RenderCommand, PngAndPpmFilesHoldThePictureOfStandardOutput) {
  const std::vector<std::string> view{"--size", "64x40", "--scheme", "2", "--zoom", "10,5,50,30"};
  const std::string ppm = PpmOf(view, 64, 40);
  for (const char *name : {"picture.png", "picture.ppm"}) {
    std::vector<std::string> toFile = view;
    toFile.insert(toFile.end(), {"-o", File(name).string()});
    const Outcome outcome = Run(toFile);
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "");
  }
  EXPECT_EQ(ReadFile(File("picture.ppm")), ppm);
  std::int32_t width = 0;
  std::int32_t height = 0;
  const std::string png = ReadPngAsRgb(File("picture.png"), width, height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 40);
  EXPECT_TRUE(png == Body(ppm, 64, 40)) << "the PNG's pixels differ from the PPM's";
}

TEST_F(RenderCommand, UsageErrorIsOneLineAndAPointerToTheHelp) {
  for (const std::vector<std::string> &arguments : {std::vector<std::string>{"--frobnicate"},
                                                    {"--limit", "0"},
                                                    {"--size", "64"},
                                                    {"-o", "picture.gif"}}) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.Status, 2);
    const std::size_t firstLine = outcome.Err.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    EXPECT_EQ(outcome.Err.substr(firstLine + 1), "Try 'vortelia-render --help' for more information.\n");
  }
}

TEST_F(RenderCommand, SchemeNamesInAnyCase) {
  const std::string pastell = PpmOf(SmallPicture, 64, 40);
  for (const char *name : {"pastell", "PASTELL"}) {
    std::vector<std::string> arguments = SmallPicture;
    arguments.insert(arguments.end(), {"--scheme", name});
    EXPECT_EQ(PpmOf(arguments, 64, 40), pastell) << name;
  }
  std::vector<std::string> byIndex = SmallPicture;
  byIndex.insert(byIndex.end(), {"--scheme", "2"});
  std::vector<std::string> byCapitals = SmallPicture;
  byCapitals.insert(byCapitals.end(), {"--scheme", "BL\u00c5-GR\u00d6N"});
  EXPECT_EQ(PpmOf(byCapitals, 64, 40), PpmOf(byIndex, 64, 40));
}

// A view given by its bounds that the picture stretches by more than 1 %:
// one note once the picture is written, and the status stays 0. The default
// view and a saved one are drawn as the window draws them, without a note.
TEST_F(RenderCommand, NotesAStretchedViewOnce) {
  const std::vector<std::string> square{"--xmin", "-1", "--xmax", "1", "--ymin", "-1", "--ymax", "1"};
  const std::string path = File("stretched.png").string();
  const std::string other = File("other.png").string();
  const struct {
    std::vector<std::string> Arguments;
    std::string Err;
  } cases[] = {
      {{"--size", "64x40", "-o", path},
       "vortelia-render: note: the view's aspect 1.00 differs from the picture's 1.60 by more than 1 %; the "
       "picture is stretched\n"},
      {{"--size", "40x40", "-o", other}, ""},
      // The view after the zooms is the one drawn: a band of the picture's shape keeps it.
      {{"--size", "40x40", "--zoom", "0,0,20,20", "-o", other}, ""},
      {{"--size", "40x40", "--zoom", "0,0,20,10", "-o", "-"},
       "vortelia-render: note: the view's aspect 2.00 differs from the picture's 1.00 by more than 1 %; the "
       "picture is stretched\n"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> arguments = square;
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    SCOPED_TRACE(testing::Words(arguments));
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Err, c.Err);
  }
  const Outcome defaultView = Run({"--size", "64x40", "-o", other});
  EXPECT_EQ(defaultView.Status, 0);
  EXPECT_EQ(defaultView.Err, "") << "the default view, stretched as in the window";
  const Outcome saved = Run({"--view", path, "-o", File("again.png").string()});
  EXPECT_EQ(saved.Status, 0);
  EXPECT_EQ(saved.Err, "") << "a saved view, drawn again as it was";
}

TEST_F(RenderCommand, SaysSoWhenNothingIsWritten) {
  Outcome outcome = Run(SmallPicture);
  EXPECT_EQ(outcome.Status, 0);
  EXPECT_EQ(outcome.Err, "vortelia-render: no -o FILE given: the picture was rendered but not written\n");
  for (const char *option : {"--stats", "--print-bounds"}) {
    std::vector<std::string> arguments = SmallPicture;
    arguments.push_back(option);
    outcome = Run(arguments);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Err.find("not written"), std::string::npos) << option;
  }
}

using testing::TextChunks;

TEST_F(RenderCommand, PngCarriesTheViewAndTheNoiseItStartedFrom) {
  const Outcome outcome =
      Run({"--size", "64x40", "--zoom", "15,10,55,30", "--limit", "300", "--scheme", "Bl\u00e5-r\u00f6d",
           "--noise-state", "0x10", "-o", File("view.png").string()});
  ASSERT_EQ(outcome.Status, 0) << outcome.Err;
  const std::string version = Version;
  EXPECT_EQ(TextChunks(ReadFile(File("view.png"))),
            "Software=Vortelia " + version + "\n" +
                "Vortelia Xmin=-1.23828125\n"
                "Vortelia Xmax=0.79296875\n"
                "Vortelia Ymin=-0.625\n"
                "Vortelia Ymax=0.625\n"
                "Vortelia Limit=300\n"
                "Vortelia Scheme=Bl\xe5-r\xf6"
                "d\n" // Latin-1
                "Vortelia Scheme index=3\n"
                "Vortelia Size=64x40\n"
                "Vortelia Version=" +
                version + "\n" + "Vortelia Noise state=16\n");
}

// A saved picture drawn again from its file: the same pixels for every scheme,
// also when the noise had moved on before the saved render (--repeat).
class SavedView : public RenderCommand, public ::testing::WithParamInterface<int> {};

TEST_P(SavedView, DrawsTheSamePicturesAgain) {
  const std::string scheme = std::to_string(GetParam());
  const std::string saved = File("saved.png").string();
  Outcome outcome = Run({"--size", "50x30", "--zoom", "5,3,40,25", "--limit", "200", "--scheme", scheme,
                         "--repeat", "2", "-o", saved});
  ASSERT_EQ(outcome.Status, 0) << outcome.Err;
  const std::string again = File("again.png").string();
  outcome = Run({"--view", saved, "-o", again});
  ASSERT_EQ(outcome.Status, 0) << outcome.Err;
  std::int32_t width = 0, height = 0;
  const std::string savedPixels = ReadPngAsRgb(saved, width, height);
  EXPECT_EQ(width, 50);
  EXPECT_EQ(height, 30);
  EXPECT_TRUE(ReadPngAsRgb(again, width, height) == savedPixels) << "pixels differ";
  EXPECT_EQ(TextChunks(ReadFile(again)), TextChunks(ReadFile(saved)));

  // Other options override the file's.
  outcome = Run({"--view", saved, "--size", "20x10", "--xmin", "-1", "--print-bounds"});
  EXPECT_EQ(outcome.Out.substr(0, 3), "-1 ");
  const std::string printed = Run({"--size", "50x30", "--zoom", "5,3,40,25", "--print-bounds"}).Out;
  EXPECT_EQ(outcome.Out.substr(outcome.Out.find(' ')), printed.substr(printed.find(' ')));
  EXPECT_EQ(PpmOf({"--view", saved, "--scheme", "0"}, 50, 30),
            PpmOf({"--size", "50x30", "--zoom", "5,3,40,25", "--limit", "200"}, 50, 30));
}

INSTANTIATE_TEST_SUITE_P(Schemes, SavedView, ::testing::Range(0, SchemeCount));

// A saved picture whose Xmin text no longer matches its CRC is a damaged file,
// not one that lacks the value.
TEST_F(RenderCommand, ViewFileWithABadCrcIsDamaged) {
  const std::string saved = File("saved.png").string();
  ASSERT_EQ(Run({"--size", "20x10", "-o", saved}).Status, 0);
  std::string png = ReadFile(saved);
  const std::size_t type = png.find("tEXtVortelia Xmin");
  ASSERT_NE(type, std::string::npos);
  std::size_t length = 0;
  for (std::size_t i = type - 4; i < type; ++i)
    length = (length << 8) | static_cast<unsigned char>(png[i]);
  png[type + 4 + length + 3] ^= 0x01;
  std::ofstream(saved, std::ios::binary | std::ios::trunc) << png;

  const Outcome outcome = Run({"--view", saved, "--print-bounds"});
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(outcome.Out, "");
  EXPECT_EQ(outcome.Err, "vortelia-render: " + saved + ": the PNG file is truncated or damaged\n");
}

// The default view in "Blå-röd" and "Weirdo": each render of a fresh process
// starts from the noise source's start state. Recorded as a hash of the pixel
// bytes, and guarded by pixels whose colours follow by hand from their counts
// and from the draw each takes.

constexpr std::int32_t Width = 380;
constexpr std::int32_t Height = 239;

std::uint64_t Fnv1a64(const std::string &bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char b : bytes)
    hash = (hash ^ static_cast<unsigned char>(b)) * 1099511628211ULL;
  return hash;
}

// The counts of the default view with the limit 512, row by row.
std::vector<std::int32_t> DefaultViewCounts() {
  return testing::ReferenceCounts(DefaultBounds, Width, Height, 512.0f);
}

struct NoisyPixel {
  std::int32_t Column, Row, Count;
  std::int32_t Red, Green, Blue; // Green < 0: GreenFactor x (draw mod count)
  std::int32_t GreenFactor;
};

struct NoisyScheme {
  const char *Name;
  const char *Scheme;
  bool (*Draws)(std::int32_t count);
  std::vector<NoisyPixel> Pixels;
  std::uint64_t Hash;
};

void PrintTo(const NoisyScheme &c, std::ostream *out) {
  testing::PrintName(c, out) << "--scheme " << c.Scheme << ", " << c.Pixels.size() << " pixels, hash 0x"
                             << std::hex << c.Hash << std::dec;
}

class DefaultViewWithNoise : public RenderCommand, public ::testing::WithParamInterface<NoisyScheme> {};

TEST_P(DefaultViewWithNoise, MatchesTheRecordedPicture) {
  const NoisyScheme &c = GetParam();
  const std::string body = Body(PpmOf({"--scheme", c.Scheme}, Width, Height), Width, Height);
  const std::vector<std::int32_t> counts = DefaultViewCounts();
  for (const NoisyPixel &p : c.Pixels) {
    SCOPED_TRACE(::testing::Message() << "pixel (" << p.Column << ", " << p.Row << ")");
    const std::size_t index = static_cast<std::size_t>(p.Row) * Width + p.Column;
    ASSERT_EQ(counts[index], p.Count);
    std::int32_t green = p.Green;
    if (green < 0) {
      // One draw for every earlier pixel that draws, then this pixel's own.
      testing::NoiseSteps noise{1};
      for (std::size_t i = 0; i < index; ++i)
        if (c.Draws(counts[i])) noise.Next();
      green =
          (p.GreenFactor * static_cast<std::int32_t>(noise.Next() % static_cast<std::uint32_t>(p.Count))) &
          0xFF;
    }
    EXPECT_EQ(RgbAt(body, Width, p.Column, p.Row), RgbText(p.Red, green, p.Blue));
  }
  EXPECT_EQ(Fnv1a64(body), c.Hash) << std::hex << "0x" << Fnv1a64(body);
}

INSTANTIATE_TEST_SUITE_P(Schemes, DefaultViewWithNoise,
                         ::testing::Values(NoisyScheme{"BlaRod",
                                                       "3",
                                                       [](std::int32_t n) { return n <= 512; },
                                                       {{0, 0, 1, 5, -1, 0, 1},
                                                        {52, 0, 2, 10, -1, 0, 1},
                                                        {118, 0, 3, 15, -1, 170, 1},
                                                        {255, 175, 164, 52, -1, 3, 1},
                                                        {190, 119, 513, 0, 0, 0, 0}},
                                                       0x865cf2da13854d5bULL},
                                           NoisyScheme{"Weirdo",
                                                       "4",
                                                       [](std::int32_t n) { return 3 * n < 512; },
                                                       {{0, 0, 1, 5, -1, 0, 8},
                                                        {52, 0, 2, 10, -1, 0, 8},
                                                        {118, 0, 3, 15, -1, 0, 8},
                                                        {255, 175, 164, 52, -1, 9, 8},
                                                        {171, 61, 200, 232, 64, 2, 0},
                                                        {278, 96, 400, 208, 128, 1, 0},
                                                        {190, 119, 513, 5, 8, 0, 0}},
                                                       0x635bccca50fa8c66ULL}),
                         ::vortelia::testing::ByName());

// ---------------------------------------------------------------- large pictures, streamed

// The number after "NAME: " in the --stats lines; -1 when there is none.
double StatOf(const std::string &err, const std::string &name) {
  const std::size_t at = err.find("\n" + name + ": ");
  if (at == std::string::npos) return -1;
  return std::strtod(err.c_str() + at + name.size() + 3, nullptr);
}

// The rows go to the PNG in bands while later rows are still being drawn: a
// picture taller than the rows the writer holds, with the noise of "Weirdo"
// running across the bands, decoded by libpng is the reference picture.
TEST_F(RenderCommand, TallPngWrittenInBandsIsTheReferencePicture) {
  constexpr std::int32_t width = 1200, height = 2000;
  const std::string path = File("tall.png").string();
  const Outcome outcome = Run({"--size", "1200x2000", "--limit", "64", "--scheme", "Weirdo", "--noise-state",
                               "5", "--threads", "2", "--stats", "-o", path});
  ASSERT_EQ(outcome.Status, 0) << outcome.Err;
  const double held = StatOf(outcome.Err, "rows held by the writer");
  EXPECT_GT(held, 0) << outcome.Err;
  EXPECT_LT(held, height) << "the picture must be taller than the rows the writer holds";

  PictureRequest request;
  request.Width = width;
  request.Height = height;
  request.View.Limit = 64;
  request.View.Scheme = 4;
  NoiseSource::Instance().SetState(5);
  const std::vector<std::uint8_t> bgr = testing::ReferencePicture(request).Bytes;
  std::string rgb(bgr.size(), '\0');
  for (std::size_t i = 0; i < bgr.size(); i += 3) {
    rgb[i] = static_cast<char>(bgr[i + 2]);
    rgb[i + 1] = static_cast<char>(bgr[i + 1]);
    rgb[i + 2] = static_cast<char>(bgr[i]);
  }
  std::int32_t decodedWidth = 0, decodedHeight = 0;
  EXPECT_TRUE(ReadPngAsRgb(path, decodedWidth, decodedHeight) == rgb)
      << "the PNG is not the reference picture";
  EXPECT_EQ(decodedWidth, width);
  EXPECT_EQ(decodedHeight, height);
}

TEST_F(RenderCommand, EveryPngLevelHoldsTheSamePixels) {
  const std::vector<std::string> view{"--size", "300x200", "--scheme", "Weirdo", "--zoom", "10,5,150,90"};
  const std::string pixels = Body(PpmOf(view, 300, 200), 300, 200);
  for (const char *level : {"0", "1", "6", "9"}) {
    SCOPED_TRACE(::testing::Message() << "level " << level);
    std::vector<std::string> arguments = view;
    const std::string path = File(std::string("level") + level + ".png").string();
    arguments.insert(arguments.end(), {"--png-level", level, "-o", path});
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    std::int32_t width = 0, height = 0;
    EXPECT_TRUE(ReadPngAsRgb(path, width, height) == pixels) << "pixels differ";
  }
  EXPECT_LT(fs::file_size(File("level9.png")), fs::file_size(File("level1.png")));
  EXPECT_LT(fs::file_size(File("level1.png")), fs::file_size(File("level0.png")));
}

// A file size limit fails the writes midway as a full disk does (with SIGXFSZ
// ignored, the write says EFBIG): one clear message, and neither a partial
// file nor a temporary file is left; the old file stays.
TEST_F(RenderCommand, AFailingWriteLeavesTheOldFileAndNoOther) {
  for (const char *name : {"full.png", "full.ppm"}) {
    SCOPED_TRACE(name);
    const std::string path = OldFile(name);
    const Outcome outcome =
        Start({"--size", "2000x1500", "-o", path}, "trap '' XFSZ; ulimit -f 64; exec \"$@\"").Wait();
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err, "vortelia-render: " + path + ": cannot write: File too large\n");
    EXPECT_EQ(ReadFile(path), "the old picture");
    fs::remove(path);
    EXPECT_EQ(Names(), std::vector<std::string>{});
  }
}

struct InterruptCase {
  const char *Name;
  int Signal;
  const char *File;
};

void PrintTo(const InterruptCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "signal " << c.Signal << " while writing " << c.File;
}

class InterruptedRender : public RenderCommand, public ::testing::WithParamInterface<InterruptCase> {
protected:
  // Whether a temporary file in the folder has received bytes: the render is under way.
  bool Writing() const {
    for (const std::string &name : Names())
      if (name.starts_with(".vortelia-") && fs::file_size(File(name)) > 0) return true;
    return false;
  }
};

// Ctrl+C in the shell (or a SIGTERM) during a render that would take hours:
// the program ends by the signal, the partial file is removed, and nothing
// but the old file is under the final name.
TEST_P(InterruptedRender, LeavesNoFileUnderTheFinalName) {
  const InterruptCase &c = GetParam();
  const std::string path = OldFile(c.File);
  // It stops within a row or two of the signal; a program that ignored it is killed.
  testing::RunningProgram render =
      Start({"--size", "20000x20000", "--limit", "32767", "--threads", "2", "-o", path}, {},
            std::chrono::minutes(2));
  ASSERT_GT(render.Pid(), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writing = false;
  while (!(writing = Writing()) && std::chrono::steady_clock::now() < deadline && render.Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  render.Send(writing ? c.Signal : SIGKILL);
  ASSERT_TRUE(writing) << "the render never wrote to a temporary file";
  const Outcome outcome = render.Wait();
  EXPECT_EQ(outcome.Signal, c.Signal) << outcome.Err;
  EXPECT_EQ(outcome.Err, "vortelia-render: interrupted: " + path + " was not written\n");
  EXPECT_EQ(ReadFile(path), "the old picture");
  EXPECT_EQ(Names(), std::vector<std::string>{c.File}) << "the temporary file is removed";
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRender,
                         ::testing::Values(InterruptCase{"CtrlCDuringPng", SIGINT, "poster.png"},
                                           InterruptCase{"TermDuringPpm", SIGTERM, "poster.ppm"}),
                         ::vortelia::testing::ByName());

} // namespace
} // namespace vortelia
