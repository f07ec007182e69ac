// PNGs written row by row in bands compressed on threads: libpng's own reader
// gets back exactly the pixels, the chunks around the image data are libpng's,
// and a failing writer leaves no file behind.

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/version.h"
#include "picture/png_stream.h"
#include "picture/view_png.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace vortelia {
namespace {

namespace fs = std::filesystem;

// Blue, green, red rows with flat runs (long matches) and bytes that change
// from pixel to pixel and from row to row (every filter has work to do).
std::vector<std::uint8_t> TestPicture(std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> bytes;
  for (std::int32_t row = 0; row < height; ++row)
    for (std::int32_t column = 0; column < width; ++column) {
      const bool flat = (column / 7 + row / 5) % 3 == 0;
      bytes.push_back(static_cast<std::uint8_t>(flat ? 40 : column * 13 + row * 7));
      bytes.push_back(static_cast<std::uint8_t>(flat ? 200 : column * row));
      bytes.push_back(static_cast<std::uint8_t>(flat ? 90 : row * 31 - column));
    }
  return bytes;
}

// Bytes no compressor can shrink: the deflate data outgrow the pixels.
std::vector<std::uint8_t> NoisePicture(std::int32_t width, std::int32_t height) {
  std::mt19937 random(12345);
  std::vector<std::uint8_t> bytes(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::uint8_t &byte : bytes)
    byte = static_cast<std::uint8_t>(random() >> 24);
  return bytes;
}

PictureView ViewOfSize(std::int32_t width, std::int32_t height) {
  PictureView view;
  view.View.Scheme = 4;
  view.Width = width;
  view.Height = height;
  view.NoiseState = 0x123456789ULL;
  view.Version = Version; // as written into every picture
  return view;
}

// The whole PNG of `pixels` written through PngStream into memory.
std::vector<std::uint8_t> Streamed(const std::vector<std::uint8_t> &pixels, std::int32_t width,
                                   std::int32_t height, const PngStreamOptions &options,
                                   std::int32_t *rowsHeld = nullptr) {
  std::vector<std::uint8_t> png;
  const ByteWriter toMemory = [&](const std::uint8_t *data, std::size_t size) {
    png.insert(png.end(), data, data + size);
    return true;
  };
  PngStream stream(width, height, TextsOfView(ViewOfSize(width, height)), toMemory, options);
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
  for (std::int32_t row = 0; row < height; ++row) {
    std::uint8_t *to = stream.Row();
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(row)),
                rowBytes, to);
    stream.RowDone();
  }
  stream.Finish();
  if (rowsHeld != nullptr) *rowsHeld = stream.RowsHeld();
  return png;
}

// The pixels (blue, green, red) that libpng's reader finds in a PNG.
std::vector<std::uint8_t> DecodedBgr(const std::vector<std::uint8_t> &png, std::int32_t &width,
                                     std::int32_t &height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << "libpng: " << image.message;
    return {};
  }
  image.format = PNG_FORMAT_BGR;
  width = static_cast<std::int32_t>(image.width);
  height = static_cast<std::int32_t>(image.height);
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << "libpng: " << image.message;
    return {};
  }
  return pixels;
}

struct Chunk {
  std::string Type;
  std::vector<std::uint8_t> Bytes; // length, type, data and CRC
};

std::vector<Chunk> Chunks(const std::vector<std::uint8_t> &png) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    const auto begin = png.begin() + static_cast<std::ptrdiff_t>(at);
    chunks.push_back({std::string(begin + 4, begin + 8),
                      std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(12 + length))});
    at += 12 + length;
  }
  return chunks;
}

struct StreamCase {
  std::string Name;
  std::int32_t Width, Height;
  PngStreamOptions Options;
  bool Noise = false;
};

void PrintTo(const StreamCase &c, std::ostream *out) {
  testing::PrintName(c, out) << c.Width << "x" << c.Height << " level " << c.Options.Level << " threads "
                             << c.Options.Threads << " band rows " << c.Options.BandRows << " bands "
                             << c.Options.Bands << (c.Noise ? " noise" : "");
}

// The image data of the chunks, joined.
std::vector<std::uint8_t> ImageData(const std::vector<std::uint8_t> &png) {
  std::vector<std::uint8_t> data;
  for (const Chunk &chunk : Chunks(png))
    if (chunk.Type == "IDAT") data.insert(data.end(), chunk.Bytes.begin() + 8, chunk.Bytes.end() - 4);
  return data;
}

// The image data is one zlib stream, its check value right, that ends where
// the data end and holds a filter type and 3 x width bytes a row.
void ExpectOneZlibStream(const std::vector<std::uint8_t> &png, std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> data = ImageData(png);
  const std::size_t filtered = (3 * static_cast<std::size_t>(width) + 1) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rows(filtered + 1);
  z_stream stream{};
  ASSERT_EQ(inflateInit(&stream), Z_OK);
  stream.next_in = data.data();
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = rows.data();
  stream.avail_out = static_cast<uInt>(rows.size());
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  EXPECT_EQ(result, Z_STREAM_END) << (stream.msg != nullptr ? stream.msg : "");
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the check value";
  EXPECT_EQ(stream.total_out, filtered);
}

class StreamedPng : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamedPng, DecodesToThePixelsWritten) {
  const StreamCase &c = GetParam();
  const std::vector<std::uint8_t> pixels =
      c.Noise ? NoisePicture(c.Width, c.Height) : TestPicture(c.Width, c.Height);
  std::int32_t rowsHeld = 0;
  const std::vector<std::uint8_t> png = Streamed(pixels, c.Width, c.Height, c.Options, &rowsHeld);
  ExpectOneZlibStream(png, c.Width, c.Height);
  std::int32_t width = 0, height = 0;
  EXPECT_TRUE(DecodedBgr(png, width, height) == pixels) << "the decoded pixels differ";
  EXPECT_EQ(width, c.Width);
  EXPECT_EQ(height, c.Height);
  // The view reads back through the strict reader too (every chunk, all image data).
  EXPECT_EQ(DecodeViewPng(png.data(), png.size(), "streamed.png"), ViewOfSize(c.Width, c.Height));
  if (c.Options.BandRows > 0 && c.Options.Bands > 0) {
    EXPECT_LT(rowsHeld, c.Height) << "the picture is taller than the rows the stream holds";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, StreamedPng,
    ::testing::Values(
        // One band, compressed on the caller's thread.
        StreamCase{"OneBandInline", 37, 23, {1, 0, 0, 0}},
        // Many bands of 3 rows, two held, on two threads: rows are written long
        // before the last is given, and the bands join into one zlib stream.
        StreamCase{"TallerThanTheBandsHeld", 41, 97, {1, 2, 3, 2}},
        StreamCase{"ManyBandsInline", 41, 97, {1, 0, 4, 1}},
        // A last band shorter than the others, on more threads than bands.
        StreamCase{"ShortLastBand", 29, 50, {1, 4, 7, 3}}, StreamCase{"StoredLevel0", 33, 40, {0, 2, 5, 3}},
        // Adaptive filters: Up, Average and Paeth need the row above across a band's border.
        StreamCase{"SmallestLevel9", 33, 40, {9, 2, 5, 3}}, StreamCase{"Level6", 64, 64, {6, 1, 1, 2}},
        StreamCase{"OneColumn", 1, 30, {6, 2, 4, 2}}, StreamCase{"OneRow", 50, 1, {1, 2, 0, 0}}),
    ::vortelia::testing::ByName());

// Every level, igzip's and zlib's, on pictures and bands of every shape.
std::vector<StreamCase> EveryLevelCases() {
  const StreamCase shapes[] = {
      {"OnePixel", 1, 1, {0, 0, 0, 0}},
      {"OddWidthOneBand", 37, 23, {0, 2, 0, 0}},
      {"OddWidthManyBands", 41, 97, {0, 2, 3, 2}},
      // The last band as tall as the others.
      {"BandBoundaryAtTheEnd", 29, 60, {0, 2, 6, 3}},
      {"BandsOfOneRowInline", 13, 9, {0, 0, 1, 1}},
      // Bands of the usual mebibyte.
      {"MebibyteBands", 400, 1000, {0, 2, 0, 0}},
      // Deflate data longer than the pixels.
      {"Noise", 301, 200, {0, 2, 50, 3}, true},
  };
  std::vector<StreamCase> cases;
  for (std::int32_t level = 0; level <= 9; ++level)
    for (StreamCase c : shapes) {
      c.Name += "Level" + std::to_string(level);
      c.Options.Level = level;
      cases.push_back(c);
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, StreamedPng, ::testing::ValuesIn(EveryLevelCases()),
                         ::vortelia::testing::ByName());

TEST(StreamedPng, ChunksAroundTheImageDataAreLibpngs) {
  const std::int32_t width = 40, height = 30;
  const std::vector<std::uint8_t> pixels = TestPicture(width, height);
  const std::vector<Chunk> streamed = Chunks(Streamed(pixels, width, height, {1, 2, 4, 2}));
  const std::vector<Chunk> whole =
      Chunks(EncodeViewPng(ViewOfSize(width, height), {pixels.data(), 3 * width}));
  auto withoutData = [](const std::vector<Chunk> &chunks) {
    std::vector<Chunk> rest;
    for (const Chunk &chunk : chunks)
      if (chunk.Type != "IDAT") rest.push_back(chunk);
    return rest;
  };
  const std::vector<Chunk> a = withoutData(streamed), b = withoutData(whole);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Type, b[i].Type) << "chunk " << i;
    EXPECT_TRUE(a[i].Bytes == b[i].Bytes) << "chunk " << i << " (" << a[i].Type << ") differs";
  }
  EXPECT_EQ(a.front().Type, "IHDR");
  EXPECT_EQ(a.back().Type, "IEND");
  // The image data lies between the texts and IEND, in several chunks (one a band).
  EXPECT_EQ(streamed[streamed.size() - 2].Type, "IDAT");
  EXPECT_GT(streamed.size() - a.size(), 1u);
}

class StreamedFile : public ::testing::Test {
protected:
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    return names;
  }
  ::vortelia::testing::TempDir temp_{"vortelia-stream-test"};
  const fs::path dir_ = temp_.Path();
};

// A disk that fills up midway, with bands on threads in flight: the error
// names the file and the system's reason, the threads are stopped, and neither
// the old file nor a temporary file is touched or left.
TEST_F(StreamedFile, AFullDiskMidwayLeavesTheOldFile) {
  const std::string path = (dir_ / "poster.png").string();
  std::ofstream(path, std::ios::binary) << "the old picture";
  const std::int32_t width = 200, height = 300;
  const std::vector<std::uint8_t> pixels = TestPicture(width, height);
  std::size_t written = 0;
  const WriterFilter fullAfter2000 = [&](ByteWriter toFile) -> ByteWriter {
    return [&written, toFile](const std::uint8_t *data, std::size_t size) {
      if (written + size > 2000) {
        errno = ENOSPC;
        return false;
      }
      written += size;
      return toFile(data, size);
    };
  };
  std::int32_t rowsGiven = 0;
  try {
    WriteFileAtomically(
        path,
        [&](const ByteWriter &write) {
          PngStream stream(width, height, TextsOfView(ViewOfSize(width, height)), write, {1, 2, 4, 3});
          for (std::int32_t row = 0; row < height; ++row, ++rowsGiven) {
            std::copy_n(pixels.begin() + 3 * width * row, 3 * width, stream.Row());
            stream.RowDone();
          }
          stream.Finish();
        },
        fullAfter2000);
    ADD_FAILURE() << "written in spite of the full disk";
  } catch (const FileWriteError &error) {
    EXPECT_EQ(error.SystemError(), ENOSPC);
    EXPECT_EQ(error.Path(), path);
    EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos) << error.what();
  }
  EXPECT_LT(rowsGiven, height) << "the error stops the rows, not only the end";
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the old picture");
  EXPECT_EQ(Names(), std::vector<std::string>{"poster.png"});
}

// A text that a PNG cannot hold stops the stream after its first bytes are
// written: the error says so, and the old file stays with no temporary file.
TEST_F(StreamedFile, ATextBeyondLatin1LeavesTheOldFile) {
  const std::string path = (dir_ / "poster.png").string();
  std::ofstream(path, std::ios::binary) << "the old picture";
  ViewTexts texts = TextsOfView(ViewOfSize(4, 3));
  texts.emplace_back("Comment", "Mandelbrot \u2013 Vortelia");
  try {
    WriteFileAtomically(path, [&](const ByteWriter &write) {
      PngStream stream(4, 3, texts, write, {});
      ADD_FAILURE() << "a stream with the text was made";
    });
    ADD_FAILURE() << "written in spite of the text";
  } catch (const FileWriteError &error) {
    ADD_FAILURE() << error.what();
  } catch (const Exception &error) {
    EXPECT_NE(std::string(error.what()).find("U+2013 is not a Latin-1 character"), std::string::npos)
        << error.what();
  }
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the old picture");
  EXPECT_EQ(Names(), std::vector<std::string>{"poster.png"});
}

} // namespace
} // namespace vortelia
