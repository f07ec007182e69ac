// Zoom movies of vortelia-render, run as its own process: the path's bounds
// (printed, and in the frames' chunks) against the path computed here; every
// frame the reference picture of its bounds, drawn from the noise state of its
// number; the ends the pictures of the two views, file for file; ranges drawn
// apart the whole run, file for file; the MP4 as libavformat and libavcodec
// read it; the usage errors; an interrupt, which leaves no partial file; and
// the MP4 writer's module: loaded for an MP4 alone, found beside the program or
// at its installed place, refused with a clear message when it is missing or
// from another version, and its failures reported as the program's own.

#include <png.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/noise_source.h"
#include "render/render_options.h"
#include "support/case_name.h"
#include "support/noise_steps.h"
#include "support/png_texts.h"
#include "support/program_run.h"
#include "support/reference.h"
#include "support/temp_dir.h"

namespace vortelia {
namespace {

namespace fs = std::filesystem;
using render::ParseRenderOptions;
using render::UsageError;

// ---------------------------------------------------------------- the program as a process

using Outcome = testing::ProgramOutcome;

class Movie : public ::testing::Test {
protected:
  fs::path File(const std::string &name) const { return dir_ / name; }
  std::string Path(const std::string &name) const { return File(name).string(); }

  // vortelia-render, started with `arguments`.
  testing::RunningProgram Start(const std::vector<std::string> &arguments) const {
    return testing::RunningProgram({VORTELIA_RENDER_PATH, arguments});
  }

  Outcome Run(const std::vector<std::string> &arguments) const { return Start(arguments).Wait(); }

  // Runs the program and expects it to succeed.
  std::string Succeeds(const std::vector<std::string> &arguments) const {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.Status, 0) << testing::Words(arguments) << "\n" << outcome.Err;
    return outcome.Out;
  }

  // The names in a folder of the test.
  std::vector<std::string> Names(const std::string &folder = ".") const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir_ / folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  testing::TempDir temp_{"vortelia-movie-test"};
  const fs::path dir_ = temp_.Path();
};

std::vector<std::string> Joined(std::vector<std::string> words, const std::vector<std::string> &more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

// ---------------------------------------------------------------- PNG files

// The texts of a PNG's tEXt chunks by key, values as stored (Latin-1).
std::map<std::string, std::string> TextChunks(const std::string &png) {
  std::map<std::string, std::string> texts;
  std::istringstream lines(testing::TextChunks(png));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    texts[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return texts;
}

// The pixels of a PNG file as blue, green, red rows; empty when libpng cannot read it.
std::vector<std::uint8_t> PngPixels(const fs::path &path, std::int32_t width, std::int32_t height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGR;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  if (!read || image.width != static_cast<png_uint_32>(width) ||
      image.height != static_cast<png_uint_32>(height))
    return {};
  return pixels;
}

// ---------------------------------------------------------------- the path, computed here

struct Axis {
  float Low, High;
};

// Per axis in extended precision: the extent shrinks (or grows) by the same
// factor every frame, and the centre moves in step with the extent.
Axis PathAxis(Axis start, Axis end, int k, int frames) {
  if (k == 0) return start;
  if (k == frames - 1) return end;
  const long double s0 = static_cast<long double>(start.High) - start.Low;
  const long double s1 = static_cast<long double>(end.High) - end.Low;
  const long double c0 = (static_cast<long double>(start.Low) + start.High) / 2;
  const long double c1 = (static_cast<long double>(end.Low) + end.High) / 2;
  const long double t = static_cast<long double>(k) / (frames - 1);
  const long double s = s0 * powl(s1 / s0, t);
  const long double c = s0 == s1 ? c0 + (c1 - c0) * t : c1 + (c0 - c1) * (s - s1) / (s0 - s1);
  return {static_cast<float>(c - s / 2), static_cast<float>(c + s / 2)};
}

ViewBounds PathBounds(const ViewBounds &start, const ViewBounds &end, int k, int frames) {
  const Axis x = PathAxis({start.Xmin, start.Xmax}, {end.Xmin, end.Xmax}, k, frames);
  const Axis y = PathAxis({start.Ymin, start.Ymax}, {end.Ymin, end.Ymax}, k, frames);
  ViewBounds bounds{};
  bounds.Xmin = x.Low;
  bounds.Xmax = x.High;
  bounds.Ymin = y.Low;
  bounds.Ymax = y.High;
  return bounds;
}

// The noise state of frame k, the start state stepped draw by draw.
std::uint64_t FrameNoise(std::uint64_t start, int k, std::int32_t width, std::int32_t height) {
  testing::NoiseSteps noise{start};
  for (std::int64_t i = 0; i < std::int64_t{k} * width * height; ++i)
    noise.Next();
  return noise.State;
}

// A bound as printed or stored in a chunk, read back: the nearest single.
float Bound(const std::string &text) { return std::strtof(text.c_str(), nullptr); }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string BoundsText(const ViewBounds &b) {
  std::ostringstream text;
  text.precision(9);
  text << b.Xmin << ' ' << b.Xmax << ' ' << b.Ymin << ' ' << b.Ymax;
  return text.str();
}

// ---------------------------------------------------------------- frames as pictures of their bounds

struct PathCase {
  const char *Name;
  ViewBounds Start, End; // as the texts below store them
  std::vector<std::string> StartOptions;
  std::string EndBounds; // --movie-to-bounds
  std::int32_t Limit;
  std::int32_t Scheme;
  std::uint64_t Noise; // the start noise state; --noise-state when not 1
  int Frames;
};

void PrintTo(const PathCase &c, std::ostream *out) {
  testing::PrintName(c, out) << testing::Words(c.StartOptions) << " to " << c.EndBounds << ", " << c.Frames
                             << " frames, scheme " << c.Scheme;
}

class MoviePath : public Movie, public ::testing::WithParamInterface<PathCase> {};

constexpr std::int32_t Width = 96, Height = 64;

// The frames of the path: their printed bounds and chunks are the path's, and
// their pixels the reference picture of those bounds, drawn from the start
// state advanced by k x W x H draws.
TEST_P(MoviePath, FramesAreTheReferencePicturesOfThePathsBounds) {
  const PathCase &c = GetParam();
  std::vector<std::string> movie = Joined(
      c.StartOptions, {"--movie-to-bounds", c.EndBounds, "--frames", std::to_string(c.Frames), "--size",
                       "96x64", "--limit", std::to_string(c.Limit), "--scheme", std::to_string(c.Scheme)});
  if (c.Noise != 1) movie = Joined(movie, {"--noise-state", std::to_string(c.Noise)});

  // Printed without a frame drawn: "k Xmin Xmax Ymin Ymax".
  std::istringstream printed(Succeeds(Joined(movie, {"--print-bounds"})));
  EXPECT_TRUE(Names().empty());
  for (int k = 0; k < c.Frames; ++k) {
    SCOPED_TRACE(::testing::Message() << "frame " << k);
    int number = -1;
    std::string xmin, xmax, ymin, ymax;
    ASSERT_TRUE(printed >> number >> xmin >> xmax >> ymin >> ymax);
    EXPECT_EQ(number, k);
    const ViewBounds expected = PathBounds(c.Start, c.End, k, c.Frames);
    const ViewBounds got{Bound(xmax), Bound(xmin), Bound(ymax), Bound(ymin)};
    EXPECT_TRUE(SameBits(got.Xmin, expected.Xmin) && SameBits(got.Xmax, expected.Xmax) &&
                SameBits(got.Ymin, expected.Ymin) && SameBits(got.Ymax, expected.Ymax))
        << "printed " << BoundsText(got) << ", the path gives " << BoundsText(expected);
  }
  std::string more;
  EXPECT_FALSE(printed >> more) << "more lines than frames";

  Succeeds(Joined(movie, {"-o", Path("frame-%03d.png")}));
  ASSERT_EQ(Names().size(), static_cast<std::size_t>(c.Frames));
  for (int k = 0; k < c.Frames; ++k) {
    SCOPED_TRACE(::testing::Message() << "frame " << k);
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", k);
    const std::map<std::string, std::string> texts = TextChunks(testing::ReadWholeFile(File(name)));
    PictureRequest request;
    request.Width = Width;
    request.Height = Height;
    request.View.Limit = c.Limit;
    request.View.Scheme = c.Scheme;
    request.View.Bounds = PathBounds(c.Start, c.End, k, c.Frames);
    ASSERT_EQ(texts.count("Vortelia Xmin"), 1u);
    EXPECT_TRUE(SameBits(Bound(texts.at("Vortelia Xmin")), request.View.Bounds.Xmin) &&
                SameBits(Bound(texts.at("Vortelia Xmax")), request.View.Bounds.Xmax) &&
                SameBits(Bound(texts.at("Vortelia Ymin")), request.View.Bounds.Ymin) &&
                SameBits(Bound(texts.at("Vortelia Ymax")), request.View.Bounds.Ymax));
    EXPECT_EQ(texts.at("Vortelia Size"), "96x64");
    EXPECT_EQ(texts.at("Vortelia Limit"), std::to_string(c.Limit));
    const std::uint64_t noise = FrameNoise(c.Noise, k, Width, Height);
    if (SchemeHasNoise(c.Scheme))
      EXPECT_EQ(texts.at("Vortelia Noise state"), std::to_string(noise));
    else
      EXPECT_EQ(texts.count("Vortelia Noise state"), 0u);
    NoiseSource::Instance().SetState(noise);
    EXPECT_TRUE(PngPixels(File(name), Width, Height) == testing::ReferencePicture(request).Bytes)
        << "the pixels are not the reference picture of the frame's bounds";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MoviePath,
    ::testing::Values(
        // Into the seahorse valley, with the noise of "Blå-röd".
        PathCase{"IntoTheValley",
                 {1.0f, -2.5f, 0.984375f, -0.984375f},
                 {-0.7445f, -0.7485f, 0.103125f, 0.100875f},
                 {"--xmin", "-2.5", "--xmax", "1", "--ymin", "-0.984375", "--ymax", "0.984375"},
                 "-0.7485,-0.7445,0.100875,0.103125",
                 300,
                 3,
                 16,
                 20},
        // Out of a detail, both views mirrored in both axes, "Weirdo" from the start state.
        PathCase{"OutMirrored",
                 {-1.0f, -0.5f, 0.1f, 0.3f},
                 {-2.0f, 1.0f, -1.25f, 1.25f},
                 {"--xmin", "-0.5", "--xmax", "-1", "--ymin", "0.3", "--ymax", "0.1"},
                 "1,-2,1.25,-1.25",
                 200,
                 4,
                 1,
                 7},
        // A pan: the same extents, the centre moving evenly.
        PathCase{"Pan",
                 {1.0f, -2.0f, 1.0f, -1.0f},
                 {2.0f, -1.0f, 1.5f, -0.5f},
                 {"--xmin", "-2", "--xmax", "1", "--ymin", "-1", "--ymax", "1"},
                 "-1,2,-0.5,1.5",
                 100,
                 0,
                 1,
                 5}),
    testing::ByName());

// The ends are the pictures of the two views, file for file: the start view
// after its zooms, and the end picture's bounds (only they) with the movie's
// limit, scheme and size and the noise state of the last frame.
TEST_F(Movie, EndsAreThePicturesOfTheTwoViews) {
  const std::string end = Path("end.png");
  Succeeds({"--xmin", "-0.75", "--xmax", "-0.74", "--ymin", "0.1", "--ymax", "0.11", "--limit", "50",
            "--scheme", "1", "--size", "30x20", "-o", end});
  const std::vector<std::string> look{"--size", "96x64", "--limit", "256", "--scheme", "Bl\u00e5-r\u00f6d"};
  const std::vector<std::string> start = Joined(look, {"--zoom", "10,5,80,60", "--noise-state", "77"});
  fs::create_directory(File("frames"));
  Succeeds(Joined(start, {"--movie-to", end, "--frames", "12", "-o", Path("frames/f%02d.png")}));
  EXPECT_EQ(Names("frames").size(), 12u);

  Succeeds(Joined(start, {"-o", Path("first.png")}));
  Succeeds(
      Joined(look, {"--xmin", "-0.75", "--xmax", "-0.74", "--ymin", "0.1", "--ymax", "0.11", "--noise-state",
                    std::to_string(FrameNoise(77, 11, Width, Height)), "-o", Path("last.png")}));
  EXPECT_TRUE(testing::ReadWholeFile(File("frames/f00.png")) == testing::ReadWholeFile(File("first.png")));
  EXPECT_TRUE(testing::ReadWholeFile(File("frames/f11.png")) == testing::ReadWholeFile(File("last.png")));
}

// A movie's frames are 1280x720 unless --size or --view gives a size; its
// zooms act at that size; it has ten seconds' worth of frames by default.
// A stretched end of a movie is noted once, when the frames are done: the
// start view only when its bounds are given, the end view always.
TEST_F(Movie, NotesAStretchedEndOnce) {
  const auto note = [](const std::string &view) {
    return "vortelia-render: note: " + view +
           " aspect 1.00 differs from the picture's 2.00 by more than 1 %; the picture is stretched\n";
  };
  const std::vector<std::string> frames{"--size", "32x16", "--frames", "3", "--limit", "16"};
  const struct {
    std::vector<std::string> Arguments;
    std::string Err;
  } cases[] = {
      {{"--movie-to-bounds", "-1,1,-1,1"}, note("the end view's")},
      {{"--xmin", "-1", "--xmax", "1", "--ymin", "-1", "--ymax", "1", "--movie-to-bounds",
        "-0.5,0.5,-0.5,0.5"},
       note("the start view's")},
      {{"--xmin", "-1", "--xmax", "1", "--ymin", "-1", "--ymax", "1", "--movie-to-bounds", "-1,1,-0.5,0"},
       note("the start view's")},
      {{"--xmin", "-2", "--xmax", "2", "--ymin", "-1", "--ymax", "1", "--movie-to-bounds", "-1,1,-0.5,0.5"},
       ""},
      // The default start view (aspect 1.3) is the window's, stretched as there.
      {{"--movie-to-bounds", "-1,1,-0.5,0.5"}, ""},
  };
  for (const auto &c : cases) {
    const std::vector<std::string> arguments =
        Joined(Joined(c.Arguments, frames), {"-o", Path("z-%02d.png")});
    SCOPED_TRACE(testing::Words(arguments));
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Err, c.Err);
  }
}

TEST_F(Movie, DefaultsAreTenSecondsAt1280x720) {
  const std::string zoomed = Succeeds({"--size", "1280x720", "--zoom", "100,50,740,410", "--print-bounds"});
  const std::string movie = Succeeds(
      {"--zoom", "100,50,740,410", "--movie-to-bounds", "-1,0,-0.5,0.5", "--fps", "2", "--print-bounds"});
  EXPECT_EQ(movie.substr(0, 2 + zoomed.size()), "0 " + zoomed);
  EXPECT_EQ(std::count(movie.begin(), movie.end(), '\n'), 20);
  EXPECT_EQ(movie.substr(movie.rfind('\n', movie.size() - 2) + 1), "19 -1 0 -0.5 0.5\n");
}

// ---------------------------------------------------------------- ranges drawn apart

class MovieRanges : public Movie, public ::testing::WithParamInterface<const char *> {};

// Frames 0-9 and 10-19 drawn by two runs are the frames of the whole run, byte
// for byte: the same pixels (noise included) and the same chunks.
TEST_P(MovieRanges, DrawnApartAreTheWholeRun) {
  const std::vector<std::string> movie{"--xmin",
                                       "-2.5",
                                       "--xmax",
                                       "1",
                                       "--ymin",
                                       "-0.984375",
                                       "--ymax",
                                       "0.984375",
                                       "--movie-to-bounds",
                                       "-0.7485,-0.7445,0.100875,0.103125",
                                       "--frames",
                                       "20",
                                       "--size",
                                       "96x64",
                                       "--limit",
                                       "400",
                                       "--scheme",
                                       GetParam()};
  fs::create_directory(File("whole"));
  fs::create_directory(File("parts"));
  Succeeds(Joined(movie, {"-o", Path("whole/z-%05d.png")}));
  // The printed bounds of a range are its lines of the whole movie.
  const std::string all = Succeeds(Joined(movie, {"--print-bounds"}));
  EXPECT_EQ(
      Succeeds(Joined(movie, {"--frames-range", "10-19", "--print-bounds", "-o", Path("parts/z-%05d.png")})),
      all.substr(all.find("\n10 ") + 1));
  Succeeds(Joined(movie, {"--frames-range", "0-9", "-o", Path("parts/z-%05d.png")}));
  const std::vector<std::string> names = Names("whole");
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.front(), "z-00000.png");
  EXPECT_EQ(Names("parts"), names);
  for (const std::string &name : names)
    EXPECT_TRUE(testing::ReadWholeFile(File("whole/" + name)) ==
                testing::ReadWholeFile(File("parts/" + name)))
        << name << " differs";
}

INSTANTIATE_TEST_SUITE_P(Schemes, MovieRanges, ::testing::Values("Pastell", "Bl\u00e5-r\u00f6d"),
                         [](const ::testing::TestParamInfo<const char *> &param) {
                           return param.index == 0 ? std::string("Pastell") : std::string("BlaRod");
                         });

// ---------------------------------------------------------------- MP4

// What libavformat and libavcodec make of an MP4.
struct DecodedMovie {
  std::string Failure; // empty when it was read to the end
  AVCodecID Codec = AV_CODEC_ID_NONE;
  std::int32_t Width = 0, Height = 0;
  AVColorRange Range = AVCOL_RANGE_UNSPECIFIED;
  AVColorSpace Matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorPrimaries Primaries = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic Transfer = AVCOL_TRC_UNSPECIFIED;
  double FramesPerSecond = 0;
  int Frames = 0;
  bool FirstIsKey = false;
  std::int64_t FirstTime = -1;
  // The first frame back in blue, green, red by the BT.709 limited-range matrix.
  std::vector<std::uint8_t> FirstBgr;
};

DecodedMovie Decode(const std::string &path) {
  DecodedMovie movie;
  AVFormatContext *format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    movie.Failure = "libavformat cannot open it";
    return movie;
  }
  const AVCodec *codec = nullptr;
  const int stream = avformat_find_stream_info(format, nullptr) < 0
                         ? -1
                         : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  AVCodecContext *decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
  if (decoder == nullptr || avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(decoder, codec, nullptr) < 0) {
    movie.Failure = "no video stream that libavcodec decodes";
  } else {
    const AVCodecParameters &parameters = *format->streams[stream]->codecpar;
    movie.Codec = parameters.codec_id;
    movie.Width = parameters.width;
    movie.Height = parameters.height;
    movie.Range = parameters.color_range;
    movie.Matrix = parameters.color_space;
    movie.Primaries = parameters.color_primaries;
    movie.Transfer = parameters.color_trc;
    movie.FramesPerSecond = av_q2d(format->streams[stream]->avg_frame_rate);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const auto receive = [&] {
      while (avcodec_receive_frame(decoder, frame) == 0) {
        if (movie.Frames++ == 0) {
          movie.FirstIsKey = frame->key_frame != 0 && frame->pict_type == AV_PICTURE_TYPE_I;
          movie.FirstTime = frame->best_effort_timestamp;
          SwsContext *back = sws_getContext(
              frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
              frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
          const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
          sws_setColorspaceDetails(back, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
          movie.FirstBgr.resize(3 * static_cast<std::size_t>(frame->width) * frame->height);
          std::uint8_t *planes[1] = {movie.FirstBgr.data()};
          const int strides[1] = {3 * frame->width};
          sws_scale(back, frame->data, frame->linesize, 0, frame->height, planes, strides);
          sws_freeContext(back);
        }
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream) {
        avcodec_send_packet(decoder, packet);
        receive();
      }
      av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return movie;
}

// The mean of each of the three channels of a picture of blue, green, red bytes.
std::vector<double> ChannelMeans(const std::vector<std::uint8_t> &bgr) {
  std::vector<double> means(3, 0.0);
  for (std::size_t i = 0; i < bgr.size(); ++i)
    means[i % 3] += bgr[i];
  for (double &mean : means)
    mean /= static_cast<double>(std::max<std::size_t>(bgr.size() / 3, 1));
  return means;
}

// The whole movie and a segment of it decode to their frames, H.264 of the
// movie's size and rate, tagged BT.709 in limited range; the segment starts at
// time 0 with a key frame. Their first frames, turned back into RGB by that
// matrix, have the exact frames' mean colours: 4:2:0 loses detail, not colour
// (read with the BT.601 matrix or as full range, the means here are 8 or more
// levels off; with red and blue swapped, 40).
TEST_F(Movie, Mp4DecodesToItsFramesAsH264) {
  const std::vector<std::string> movie{"--movie-to-bounds",
                                       "-1.5,0.5,-0.75,0.75",
                                       "--frames",
                                       "20",
                                       "--fps",
                                       "24",
                                       "--size",
                                       "96x64",
                                       "--limit",
                                       "64",
                                       "--crf",
                                       "0",
                                       "--preset",
                                       "ultrafast"};
  Succeeds(Joined(movie, {"-o", Path("zoom.mp4")}));
  Succeeds(Joined(movie, {"--frames-range", "6-13", "-o", Path("part.mp4")}));
  const std::vector<std::string> exact(movie.begin(), movie.end() - 4); // without --crf and --preset
  Succeeds(Joined(exact, {"--frames-range", "0-6", "-o", Path("exact-%02d.png")}));
  struct Expected {
    const char *Name;
    int Frames;
    const char *First;
  };
  for (const Expected &expected :
       {Expected{"zoom.mp4", 20, "exact-00.png"}, {"part.mp4", 8, "exact-06.png"}}) {
    const char *name = expected.Name;
    const int frames = expected.Frames;
    SCOPED_TRACE(name);
    const DecodedMovie decoded = Decode(Path(name));
    ASSERT_EQ(decoded.Failure, "");
    EXPECT_EQ(decoded.Codec, AV_CODEC_ID_H264);
    EXPECT_EQ(decoded.Width, 96);
    EXPECT_EQ(decoded.Height, 64);
    EXPECT_EQ(decoded.Range, AVCOL_RANGE_MPEG);
    EXPECT_EQ(decoded.Matrix, AVCOL_SPC_BT709);
    EXPECT_EQ(decoded.Primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(decoded.Transfer, AVCOL_TRC_BT709);
    EXPECT_DOUBLE_EQ(decoded.FramesPerSecond, 24.0);
    EXPECT_EQ(decoded.Frames, frames);
    EXPECT_TRUE(decoded.FirstIsKey);
    EXPECT_EQ(decoded.FirstTime, 0);
    const std::vector<double> means = ChannelMeans(decoded.FirstBgr);
    const std::vector<double> exactMeans = ChannelMeans(PngPixels(File(expected.First), 96, 64));
    for (std::size_t channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(means[channel], exactMeans[channel], 3.0) << "channel " << channel << " (blue, green, red)";
  }
}

// A movie of the deep model writes an MP4 as the single model's does: its
// frames, and the first one's colours those of the exact frame.
TEST_F(Movie, DeepMp4DecodesToItsFrames) {
  const std::vector<std::string> movie{
      "--deep",
      "--center",
      "0,1",
      "--width",
      "1e-20",
      "--size",
      "64x40",
      "--limit",
      "1000",
      "--frames",
      "5",
      "--movie-to-bounds",
      "-1e-23,1e-23,0.99999999999999999999999375,1.00000000000000000000000625"};
  Succeeds(Joined(movie, {"--crf", "0", "--preset", "ultrafast", "-o", Path("deep.mp4")}));
  Succeeds(Joined(movie, {"--frames-range", "0-0", "-o", Path("exact-%02d.png")}));
  const DecodedMovie decoded = Decode(Path("deep.mp4"));
  ASSERT_EQ(decoded.Failure, "");
  EXPECT_EQ(decoded.Width, 64);
  EXPECT_EQ(decoded.Height, 40);
  EXPECT_EQ(decoded.Frames, 5);
  const std::vector<double> means = ChannelMeans(decoded.FirstBgr);
  const std::vector<double> exactMeans = ChannelMeans(PngPixels(File("exact-00.png"), 64, 40));
  for (std::size_t channel = 0; channel < 3; ++channel)
    EXPECT_NEAR(means[channel], exactMeans[channel], 3.0) << "channel " << channel << " (blue, green, red)";
}

// ---------------------------------------------------------------- usage errors

struct OptionErrorCase {
  std::vector<std::string> Arguments;
  std::string Message;
};

TEST(MovieOptions, UsageErrorsSayWhatIsWrong) {
  const std::vector<OptionErrorCase> cases{
      {{"--frames", "10"}, "--frames needs --movie-to or --movie-to-bounds"},
      {{"--fps", "24"}, "--fps needs --movie-to or --movie-to-bounds"},
      {{"--frames-range", "0-1"}, "--frames-range needs --movie-to or --movie-to-bounds"},
      {{"--preset", "fast", "-o", "a.png"}, "--preset needs --movie-to or --movie-to-bounds"},
      {{"--crf", "20"}, "--crf needs --movie-to or --movie-to-bounds"},
      {{"-o", "zoom.mp4"}, "unknown picture format of zoom.mp4: use .png, .ppm or -"},
      {{"--movie-to", "e.png", "--movie-to-bounds", "0,1,0,1"},
       "--movie-to and --movie-to-bounds: give the movie's end view once"},
      {{"--movie-to", "e.png", "--repeat", "1"}, "--repeat: a movie draws each frame once"},
      {{"--movie-to-bounds", "0,1,0"}, "--movie-to-bounds: expected XMIN,XMAX,YMIN,YMAX, got '0,1,0'"},
      {{"--movie-to-bounds", "0,1,0,1,2"},
       "--movie-to-bounds: expected XMIN,XMAX,YMIN,YMAX, got '0,1,0,1,2'"},
      {{"--movie-to", "e.png", "--frames", "1"}, "--frames: must be from 2 to 100000"},
      {{"--movie-to", "e.png", "--frames=100001"}, "--frames: must be from 2 to 100000"},
      {{"--movie-to", "e.png", "--frames=99999999999"}, "--frames: must be from 2 to 100000"},
      {{"--movie-to", "e.png", "--fps", "0"}, "--fps: must be from 1 to 240"},
      {{"--movie-to", "e.png", "--fps", "241"}, "--fps: must be from 1 to 240"},
      {{"--movie-to", "e.png", "--fps", "2.5"}, "--fps: '2.5' is not a whole number"},
      {{"--movie-to", "e.png", "-o", "z.mp4", "--crf", "52"}, "--crf: must be from 0 to 51"},
      {{"--movie-to", "e.png", "-o", "z.mp4", "--crf", "-1"}, "--crf: must be from 0 to 51"},
      {{"--movie-to", "e.png", "-o", "z.mp4", "--preset", "turbo"},
       "--preset: expected one of ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, "
       "veryslow, "
       "placebo, got 'turbo'"},
      {{"--movie-to", "e.png", "-o", "z-%03d.png", "--crf", "10"}, "--crf needs an MP4 (-o NAME.mp4)"},
      {{"--movie-to", "e.png", "--preset", "slow"}, "--preset needs an MP4 (-o NAME.mp4)"},
      {{"--movie-to", "e.png", "--frames-range", "5-3"},
       "--frames-range: expected A-B with 0 <= A <= B, got '5-3'"},
      {{"--movie-to", "e.png", "--frames-range", "3"}, "--frames-range: expected A-B, got '3'"},
      {{"--movie-to", "e.png", "--frames-range", "-1-3"}, "--frames-range: expected A-B, got '-1-3'"},
      {{"--movie-to", "e.png", "--frames-range", "1-b"}, "--frames-range: 'b' is not a whole number"},
      {{"--movie-to", "e.png", "--frames", "20", "--frames-range", "10-20"},
       "--frames-range: the movie's frames are 0 to 19, got 10-20"},
      // Ten seconds' worth by default.
      {{"--movie-to", "e.png", "--fps", "3", "--frames-range", "0-30"},
       "--frames-range: the movie's frames are 0 to 29, got 0-30"},
  };
  const std::string movieNames =
      "a movie is written as NAME.mp4 or as PNG files NAME-%05d.png (one %0Nd, N from 1 to 9), not ";
  std::vector<OptionErrorCase> all = cases;
  for (const char *name : {"z.png", "z.ppm", "-", "z-%5d.png", "z-%d.png", "z-%05d-%05d.png", "z-%05d.ppm",
                           "z-%00d.png", "z%-05d.png", "%05d/z.png", "z-%05d.png.tmp", "100%-%03d.png"})
    all.push_back({{"--movie-to", "e.png", "-o", name}, movieNames + name});
  for (const OptionErrorCase &c : all) {
    SCOPED_TRACE(testing::Words(c.Arguments));
    try {
      ParseRenderOptions(c.Arguments);
      ADD_FAILURE() << "no usage error";
    } catch (const UsageError &error) {
      EXPECT_EQ(error.what(), c.Message);
    }
  }
  // A PNG sequence's name with a movie; without one, the same name is a file's.
  EXPECT_EQ(ParseRenderOptions({"--movie-to", "e.png", "-o", "d/z-%05d.PNG"}).OutputAs,
            render::OutputKind::PngSequence);
  EXPECT_EQ(ParseRenderOptions({"-o", "d/z-%05d.png"}).OutputAs, render::OutputKind::Png);
}

struct RunErrorCase {
  const char *Name;
  std::vector<std::string> Arguments;
  int Status;
  const char *Message; // all of standard error for status 1, its start for status 2
};

void PrintTo(const RunErrorCase &c, std::ostream *out) {
  testing::PrintName(c, out) << testing::Words(c.Arguments) << " exits " << c.Status;
}

class MovieFailure : public Movie, public ::testing::WithParamInterface<RunErrorCase> {};

// Errors found once the views are known: the program stops before it draws or
// writes anything.
TEST_P(MovieFailure, ExitsWithTheStatusAndMessageAndWritesNothing) {
  const RunErrorCase &c = GetParam();
  std::vector<std::string> arguments;
  for (const std::string &argument : c.Arguments)
    arguments.push_back(argument.starts_with("DIR/") ? Path(argument.substr(4)) : argument);
  const Outcome outcome = Run(arguments);
  EXPECT_EQ(outcome.Status, c.Status);
  EXPECT_EQ(outcome.Out, "");
  std::string message = c.Message;
  for (std::size_t at = message.find("DIR/"); at != std::string::npos; at = message.find("DIR/"))
    message.replace(at, 4, File("").string());
  if (c.Status == 1)
    EXPECT_EQ(outcome.Err, message);
  else
    EXPECT_EQ(outcome.Err.substr(0, message.size()), message) << outcome.Err;
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Views, MovieFailure,
    ::testing::Values(
        RunErrorCase{"MirroredOnlyAtTheEnd",
                     {"--movie-to-bounds", "1,-2,-1,1", "-o", "DIR/z.mp4"},
                     2,
                     "vortelia-render: the movie's views are mirrored differently in Re c (Xmin, Xmax)"},
        RunErrorCase{"MirroredOnlyAtTheStart",
                     {"--ymin", "1", "--ymax", "-1", "--movie-to-bounds", "-1,1,-1,1", "-o", "DIR/z.mp4"},
                     2,
                     "vortelia-render: the movie's views are mirrored differently in Im c (Ymin, Ymax)"},
        RunErrorCase{"NoExtent",
                     {"--movie-to-bounds", "-1,1,0.5,0.5", "--print-bounds"},
                     2,
                     "vortelia-render: the movie's views need an extent in Im c (Ymin, Ymax)"},
        RunErrorCase{"Mp4OddWidth",
                     {"--movie-to-bounds", "-1,1,-1,1", "--size", "95x64", "-o", "DIR/z.mp4"},
                     2,
                     "vortelia-render: --size: an MP4's sides must be even (and at least 2), got 95x64"},
        RunErrorCase{"EndNotANumber",
                     {"--movie-to-bounds", "-1,1,abc,1", "-o", "DIR/z.mp4"},
                     1,
                     "vortelia-render: --movie-to-bounds: 'abc' is not a valid floating point value\n"},
        RunErrorCase{"EndFileMissing",
                     {"--movie-to", "DIR/none.png", "-o", "DIR/z.mp4"},
                     1,
                     "vortelia-render: DIR/none.png: cannot read the file: No such file or directory\n"},
        RunErrorCase{
            "FolderMissing",
            {"--movie-to-bounds", "-1,1,-1,1", "--size", "8x6", "--frames", "3", "-o", "DIR/none/z-%02d.png"},
            1,
            "vortelia-render: DIR/none/z-00.png: cannot create a file in its folder: No such file or "
            "directory\n"}),
    testing::ByName());

// ---------------------------------------------------------------- interrupts

// Frames near c = -0.75, where orbits escape slowly: a movie that takes long.
const std::vector<std::string> SlowMovie{"--xmin",
                                         "-0.7502",
                                         "--xmax",
                                         "-0.7498",
                                         "--ymin",
                                         "-0.0002",
                                         "--ymax",
                                         "0.0002",
                                         "--movie-to-bounds",
                                         "-0.75001,-0.74999,-0.00001,0.00001",
                                         "--limit",
                                         "32767",
                                         "--size",
                                         "48x32",
                                         "--frames",
                                         "20",
                                         "--threads",
                                         "2"};

// Waits until `ready` holds or the program ended; then sends SIGINT.
template <class Ready> bool InterruptWhen(testing::RunningProgram &movie, Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool seen = false;
  while (!(seen = ready()) && std::chrono::steady_clock::now() < deadline && movie.Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  movie.Send(seen ? SIGINT : SIGKILL);
  return seen;
}

// Ctrl+C while an MP4 is made: the program ends by the signal and leaves no
// file, neither under the name nor the temporary one.
TEST_F(Movie, InterruptLeavesNoPartialMp4) {
  const std::string path = Path("zoom.mp4");
  testing::RunningProgram movie = Start(Joined(SlowMovie, {"-o", path}));
  ASSERT_GT(movie.Pid(), 0);
  ASSERT_TRUE(InterruptWhen(movie, [&] { return !Names().empty(); })) << "no temporary file appeared";
  const Outcome outcome = movie.Wait();
  EXPECT_EQ(outcome.Signal, SIGINT) << outcome.Err;
  EXPECT_EQ(outcome.Err, "vortelia-render: interrupted: " + path + " was not written\n");
  EXPECT_EQ(Names(), std::vector<std::string>{});
}

// Ctrl+C while PNG files are written: the frames written stay, complete, and
// no partial or temporary file is left.
TEST_F(Movie, InterruptLeavesTheFinishedPngFrames) {
  testing::RunningProgram movie = Start(Joined(SlowMovie, {"-o", Path("z-%02d.png")}));
  ASSERT_GT(movie.Pid(), 0);
  ASSERT_TRUE(InterruptWhen(movie, [&] { return fs::exists(File("z-00.png")); })) << "no frame was written";
  const Outcome outcome = movie.Wait();
  EXPECT_EQ(outcome.Signal, SIGINT) << outcome.Err;
  const std::vector<std::string> names = Names();
  ASSERT_FALSE(names.empty());
  ASSERT_LT(names.size(), 20u) << "the movie ended before the interrupt";
  for (std::size_t k = 0; k < names.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "z-%02zu.png", k);
    EXPECT_EQ(names[k], name);
    EXPECT_FALSE(PngPixels(File(name), 48, 32).empty()) << name << " is not a complete picture";
  }
  EXPECT_EQ(outcome.Err, "vortelia-render: interrupted: frames 0 to " + std::to_string(names.size() - 1) +
                             " of " + Path("z-%02d.png") + " were written, the others were not\n");
}

// ---------------------------------------------------------------- the MP4 writer's module

const std::vector<std::string> SmallMovie{
    "--movie-to-bounds", "-1,1,-1,1", "--frames", "2", "--size", "16x16", "--limit", "16"};

// The dynamic loader's account of the files it loads (LD_DEBUG=files): libav
// loads for an MP4 alone, through the module, not for a picture or PNG frames.
TEST_F(Movie, OnlyAnMp4LoadsLibav) {
  struct Case {
    std::vector<std::string> Arguments;
    bool Libav;
  };
  for (const Case &c : {Case{{"--size", "2x2", "-o", Path("x.ppm")}, false},
                        Case{{"--size", "2x2", "-o", Path("x.png")}, false},
                        Case{Joined(SmallMovie, {"-o", Path("z-%02d.png")}), false},
                        Case{Joined(SmallMovie, {"-o", Path("z.mp4")}), true}}) {
    SCOPED_TRACE(testing::Words(c.Arguments));
    const Outcome outcome = testing::RunProgram(
        {.Path = VORTELIA_RENDER_PATH, .Arguments = c.Arguments, .Environment = {"LD_DEBUG=files"}});
    ASSERT_EQ(outcome.Status, 0);
    ASSERT_NE(outcome.Err.find("file=libstdc++"), std::string::npos) << "the loader gave no account";
    EXPECT_EQ(outcome.Err.find("file=libav") != std::string::npos, c.Libav);
    EXPECT_EQ(outcome.Err.find(VORTELIA_MP4_MODULE) != std::string::npos, c.Libav);
  }
}

struct ModuleCase {
  const char *Name;
  const char *Module;    // what lies beside the copied program ("" nothing, else a file to copy or a text)
  const char *Installed; // what lies at the installed place relative to it
  const char *Message;   // the start of standard error, "" when the MP4 is made
};

void PrintTo(const ModuleCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "beside: '" << c.Module << "', installed: '" << c.Installed << "'";
}

class MovieModule : public Movie, public ::testing::WithParamInterface<ModuleCase> {};

// The program copied into a folder of its own, BIN, with or without a module
// beside it and at the installed place, INSTALLED: the MP4 is made with a good
// module in either place; otherwise the program exits with 1, names the module
// it tried and why it failed, and leaves no file.
TEST_P(MovieModule, IsFoundFromTheProgramsFolderOrRefused) {
  const ModuleCase &c = GetParam();
  fs::create_directories(File("bin") / VORTELIA_MP4_INSTALLED_DIR);
  fs::create_directories(File("out"));
  // As the program sees its own folder: without symbolic links.
  const fs::path bin = fs::canonical(File("bin"));
  const fs::path installed = (bin / VORTELIA_MP4_INSTALLED_DIR).lexically_normal();
  const fs::path program = bin / "vortelia-render";
  fs::copy_file(VORTELIA_RENDER_PATH, program);
  fs::permissions(program, fs::perms::owner_all);
  const auto put = [](const std::string &what, const fs::path &path) {
    if (what == "module")
      fs::copy_file(VORTELIA_MP4_MODULE_PATH, path);
    else if (what == "stale")
      fs::copy_file(VORTELIA_STALE_MP4_MODULE_PATH, path);
    else if (!what.empty())
      std::ofstream(path) << what;
  };
  put(c.Module, bin / VORTELIA_MP4_MODULE);
  put(c.Installed, installed / VORTELIA_MP4_MODULE);

  const Outcome outcome =
      testing::RunProgram({program.string(), Joined(SmallMovie, {"-o", Path("out/z.mp4")})});
  std::string message = c.Message;
  for (const auto &[name, path] : {std::pair{"BIN/", bin}, std::pair{"INSTALLED/", installed}})
    for (std::size_t at = message.find(name); at != std::string::npos; at = message.find(name))
      message.replace(at, std::strlen(name), (path / "").string());
  if (message.empty()) {
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Err, "");
    EXPECT_EQ(Decode(Path("out/z.mp4")).Frames, 2);
  } else {
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err.substr(0, message.size()), message) << outcome.Err;
    EXPECT_EQ(outcome.Err.find('\n'), outcome.Err.size() - 1) << outcome.Err;
    EXPECT_EQ(Names("out"), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, MovieModule,
    ::testing::Values(
        ModuleCase{"BesideTheProgram", "module", "", ""}, ModuleCase{"Installed", "", "module", ""},
        ModuleCase{"Missing", "", "",
                   "vortelia-render: cannot load the MP4 writer INSTALLED/" VORTELIA_MP4_MODULE
                   ": cannot open shared object file: No such file or directory\n"},
        ModuleCase{"NoLibrary", "",
                   "This is a text, not a shared library: the loader must refuse it as a whole.\n",
                   "vortelia-render: cannot load the MP4 writer INSTALLED/" VORTELIA_MP4_MODULE
                   ": invalid ELF header\n"},
        // Beside the program comes first: the good module at the installed place is not reached.
        ModuleCase{"FromAnotherVersion", "stale", "module",
                   "vortelia-render: cannot load the MP4 writer BIN/" VORTELIA_MP4_MODULE
                   ": it is from another version of vortelia-render"}),
    testing::ByName());

// Failures inside the module reach the program's report as they always did:
// libx264's refusal (an Exception made in the module) and a failed write (the
// program's own FileWriteError, thrown from the writer libavformat calls back,
// through the module). A file size limit makes the write fail.
TEST_F(Movie, FailuresInsideTheMp4WriterAreReportedAsTheProgramsOwn) {
  // libx264 does not free all it holds when it refuses a size: the sanitizer
  // build's leak check leaves libx264's allocations alone.
  const std::string suppressions = Path("libx264.supp");
  std::ofstream(suppressions) << "leak:libx264.so\n";
  const std::string leakCheck = "LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions;
  fs::create_directories(File("out"));
  struct Case {
    const char *Name;
    const char *Limit; // the file size limit for ulimit -f, in its blocks; "" none
    std::vector<std::string> Arguments;
    std::string Message;
  };
  const std::vector<std::string> limited{
      "--movie-to-bounds", "-1,1,-1,1", "--frames", "20", "--size", "96x64", "--crf", "0",
      "--preset",          "ultrafast"};
  for (const Case &c :
       {Case{"TooWideForLibx264",
             "",
             {"--movie-to-bounds", "-1,1,-1,1", "--frames", "2", "--size", "40000x2", "--limit", "2"},
             "vortelia-render: cannot encode the movie: cannot open libx264: Generic error in an "
             "external library\n"},
        Case{"FileTooLarge", "4", limited,
             "vortelia-render: " + Path("out/z.mp4") + ": cannot write: File too large\n"}}) {
    SCOPED_TRACE(c.Name);
    testing::Program render{.Path = VORTELIA_RENDER_PATH,
                            .Arguments = Joined(c.Arguments, {"-o", Path("out/z.mp4")}),
                            .Environment = {leakCheck}};
    if (*c.Limit != '\0') { // the program under sh, which sets the limit first
      const std::string limit = std::string("ulimit -f ") + c.Limit + "; trap '' XFSZ; exec \"$0\" \"$@\"";
      render.Arguments.insert(render.Arguments.begin(), {"-c", limit, render.Path});
      render.Path = "/bin/sh";
    }
    const Outcome outcome = testing::RunProgram(render);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err, c.Message);
    EXPECT_EQ(Names("out"), std::vector<std::string>{});
  }
}

} // namespace
} // namespace vortelia
