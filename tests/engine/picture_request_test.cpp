// A picture request keeps the noise state exactly where the picture depends
// on it: a scheme whose picture changes with the state the render starts from
// keeps it, a scheme whose picture does not drops it.

#include "engine/picture_request.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/noise_source.h"
#include "engine/picture_render.h"

namespace vortelia {
namespace {

std::vector<std::uint8_t> Draw(const PictureRequest &request, std::uint64_t noiseAtStart) {
  std::vector<std::uint8_t> bytes(3 * static_cast<std::size_t>(request.Width) * request.Height);
  const NoiseSource kept = NoiseSource::Instance();
  NoiseSource::Instance().SetState(noiseAtStart);
  RenderPicture(request, [&](std::int32_t row) {
    return bytes.data() + 3 * static_cast<std::size_t>(request.Width) * row;
  });
  NoiseSource::Instance() = kept;
  return bytes;
}

TEST(PictureRequest, KeepsTheNoiseStateOnlyWhereThePictureDependsOnIt) {
  for (std::int32_t scheme = 0; scheme < SchemeCount; ++scheme) {
    const View view{DefaultBounds, 64, scheme};
    const PictureRequest request = PictureRequest::Started(view, 48, 30, 12345);
    EXPECT_EQ(request.View, view);
    EXPECT_EQ(request.Width, 48);
    EXPECT_EQ(request.Height, 30);
    const bool dependsOnNoise = Draw(request, 12345) != Draw(request, 777);
    EXPECT_EQ(request.NoiseState.has_value(), dependsOnNoise) << SchemeName(scheme);
    if (request.NoiseState) {
      EXPECT_EQ(*request.NoiseState, 12345u);
    }
  }
}

} // namespace
} // namespace vortelia
