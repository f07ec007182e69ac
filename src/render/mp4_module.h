#pragma once
// The MP4 encoder comes from a module of its own (vortelia-mp4.so), loaded
// when the first MP4 is written: libav and the hundred-odd libraries it pulls
// in would otherwise load at every start of vortelia-render, for every picture.

#include <memory>

#include "picture/atomic_file.h"
#include "render/mp4_encoder.h"

namespace vortelia::render {

// A new encoder (see Mp4Encoder). The first call loads the module; throws
// Exception when it is missing, cannot be loaded or is from another version.
std::unique_ptr<Mp4Encoder> OpenMp4Encoder(const Mp4Settings &settings, ByteWriter write, ByteSeeker seek);

} // namespace vortelia::render
