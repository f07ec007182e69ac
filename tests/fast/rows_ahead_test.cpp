// The rows-ahead pipeline hands out the counts of the key asked for, whatever
// the workers had computed before, and the fast render draws the reference's
// pictures byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "engine/escape_count.h"
#include "engine/fast/fast_render.h"
#include "engine/fast/rows_ahead.h"
#include "engine/noise_source.h"
#include "engine/picture_render.h"
#include "support/reference.h"

namespace vortelia::fast {
namespace {

RowKey KeyOf(const ViewBounds &bounds, std::int32_t width, std::int32_t height, float limit) {
  return MakeRowKey(PixelSteps(bounds, width, height), bounds.Xmin, bounds.Ymin, limit, width, height);
}

std::vector<std::int32_t> ReferenceRow(const RowKey &key, std::int32_t row) {
  return testing::ReferenceRow({key.StepX, key.StepY}, key.Xmin, key.Ymin, key.Limit, key.Width, row);
}

std::vector<std::int32_t> Copy(const std::int32_t *counts, const RowKey &key) {
  return {counts, counts + key.Width};
}

// A render whose limit and origin change between rows, as the window's do when
// the user types a limit or right-clicks during a render: every row must be the
// reference's row for the key of that moment, with any number of workers.
TEST(RowsAhead, KeyChangesMidwayGiveTheCountsOfTheNewKey) {
  const RowKey first = KeyOf(DefaultBounds, 61, 40, 300.0f);
  RowKey higher = first;
  higher.Limit = 2000.0f;
  const ViewBounds zoomed{-0.7445f, -0.7485f, 0.1040f, 0.1000f};
  const RowKey elsewhere = KeyOf(zoomed, 61, 40, 2000.0f);
  for (std::int32_t workers : {0, 1, 2, 3}) {
    for (std::int32_t depth : {1, 5}) {
      RowsAhead rows(workers, depth);
      for (std::int32_t row = 0; row < first.Height; ++row) {
        const RowKey &key = row < 10 ? first : row < 25 ? higher : elsewhere;
        ASSERT_EQ(Copy(rows.Row(key, row), key), ReferenceRow(key, row))
            << "workers " << workers << " depth " << depth << " row " << row;
      }
      // A second picture with the first key again, after a cancel mid-way.
      for (std::int32_t row = 0; row < 7; ++row)
        rows.Row(first, row);
      rows.Cancel();
      for (std::int32_t row = 0; row < first.Height; row += 3)
        ASSERT_EQ(Copy(rows.Row(first, row), first), ReferenceRow(first, row)) << "after cancel, row " << row;
    }
  }
}

// Going back to an earlier row, or asking again for the same one, restarts.
TEST(RowsAhead, RowsAskedOutOfOrder) {
  const RowKey key = KeyOf(DefaultBounds, 33, 21, 200.0f);
  RowsAhead rows(2, 3);
  for (std::int32_t row : {5, 6, 6, 2, 20, 0, 1, 19})
    ASSERT_EQ(Copy(rows.Row(key, row), key), ReferenceRow(key, row)) << "row " << row;
}

// Rows in flight are thrown away on a cancel, and a pipeline whose workers are
// in the middle of long rows is destroyed without waiting for them to finish.
TEST(RowsAhead, CancelAndDestroyWhileWorkersAreBusy) {
  // Just above the cusp at -0.75: no cycle, and every point runs to the limit.
  const RowKey key{1e-9f, 1e-9f, -0.75f, 1e-5f, 32767.0f, 150, 50};
  {
    RowsAhead rows(2, 4, 1);
    rows.Row(key, 0); // the workers go on with the rows after it
    rows.Cancel();
    EXPECT_GT(rows.RowsDiscarded(), 0);
    // The pipeline still works after the cancel: the row is the reference's.
    EXPECT_EQ(Copy(rows.Row(key, 0), key), ReferenceRow(key, 0));
    // Leaving the scope destroys it with the workers in the middle of rows.
  }
}

// The consumer never waits for a row no worker has taken: the first row of a
// picture is taken before any worker may see the key, so it computes it.
TEST(RowsAhead, ConsumerComputesTheRowNoWorkerHasTaken) {
  const RowKey key = KeyOf(DefaultBounds, 40, 30, 300.0f);
  for (std::int32_t workers : {1, 3}) {
    RowsAhead rows(workers, 0, 4);
    ASSERT_EQ(Copy(rows.Row(key, 0), key), ReferenceRow(key, 0));
    EXPECT_GE(rows.RowsComputedByConsumer(), 1) << "workers " << workers;
    for (std::int32_t row = 1; row < key.Height; ++row)
      ASSERT_EQ(Copy(rows.Row(key, row), key), ReferenceRow(key, row))
          << "workers " << workers << " row " << row;
  }
}

class FastRender : public ::testing::TestWithParam<std::int32_t> {};

struct Picture : testing::PictureBytes {
  std::uint64_t NoiseAfter = 0;
};

template <typename Render> Picture Draw(const PictureRequest &request, Render render) {
  Picture picture{testing::DrawPicture(request, render)};
  picture.NoiseAfter = NoiseSource::Instance().State();
  return picture;
}

// Both engines from the same noise state: the same bytes, the same steps and
// the same noise state afterwards (the draws happened in the same order).
TEST_P(FastRender, SamePictureAsTheReference) {
  const std::int32_t scheme = GetParam();
  const ViewBounds views[] = {
      DefaultBounds, {-0.7445f, -0.7485f, 0.1040f, 0.1000f}, {-1.25f, -2.0f, 0.0f, 0.0f}};
  RowsAhead rows(2);
  for (const ViewBounds &bounds : views) {
    for (float limit : {1.0f, 40.0f, 700.0f}) {
      PictureRequest request;
      request.View = {bounds, static_cast<std::int32_t>(limit), scheme};
      request.Width = 57;
      request.Height = 38;
      const NoiseSource start = NoiseSource::Instance();
      const Picture reference = Draw(
          request, [](const PictureRequest &r, const RowAccess &rowAt) { return RenderPicture(r, rowAt); });
      NoiseSource::Instance() = start;
      const Picture fast = Draw(request, [&](const PictureRequest &r, const RowAccess &rowAt) {
        return RenderPictureFast(r, rows, rowAt);
      });
      EXPECT_EQ(fast.Bytes, reference.Bytes) << "limit " << limit;
      EXPECT_EQ(fast.Steps, reference.Steps);
      EXPECT_EQ(fast.NoiseAfter, reference.NoiseAfter);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllSchemes, FastRender, ::testing::Range(0, SchemeCount));

// A fault leaves at the same pixel with the same message, the rows before it
// drawn, the rest untouched, in both engines.
TEST(FastRenderFaults, SameErrorAtTheSamePixel) {
  struct Case {
    ViewBounds Bounds;
    std::int32_t Width, Height;
  };
  const Case cases[] = {
      {{3.4e38f, -3.4e38f, 1.0f, -1.0f}, 8, 6}, // the step overflows
      {{3.0e38f, 1.0e38f, 1.0f, -1.0f}, 4, 5},  // columns overflow single precision
      {{1.0f, -1.0f, 3.0e38f, 1.0e38f}, 4, 5},  // rows overflow single precision
      {{1.0f, -1.0f, 4e19f, 1.0e19f}, 5, 6},    // Im c reaches 2^64 in row 2
      {{1.0f, -1.0f, 1.0f, -1.0f}, 0, 5},       // no width
      {{1.0f, 1.0f, 1.0f, -1.0f}, 0, 5},        // 0 / 0
  };
  RowsAhead rows(1);
  for (const Case &c : cases) {
    PictureRequest request;
    request.View.Bounds = c.Bounds;
    request.View.Scheme = 3;
    request.Width = c.Width;
    request.Height = c.Height;
    auto run = [&](auto render) {
      std::vector<std::uint8_t> bytes(
          static_cast<std::size_t>(c.Width) * static_cast<std::size_t>(c.Height) * 3, 7);
      std::string error = "none";
      try {
        render(request, [&](std::int32_t row) {
          return bytes.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(c.Width) * 3;
        });
      } catch (const Exception &e) {
        error = e.what();
      }
      return std::make_pair(bytes, error);
    };
    const NoiseSource start = NoiseSource::Instance();
    const auto reference =
        run([](const PictureRequest &r, const RowAccess &at) { return RenderPicture(r, at); });
    NoiseSource::Instance() = start;
    const auto fast =
        run([&](const PictureRequest &r, const RowAccess &at) { return RenderPictureFast(r, rows, at); });
    EXPECT_NE(reference.second, "none");
    EXPECT_EQ(fast.second, reference.second);
    EXPECT_EQ(fast.first, reference.first);
  }
}

} // namespace
} // namespace vortelia::fast
