#pragma once
// Writing a file so that it is either all there or not touched: the bytes go
// to a temporary file in the target's folder, which is flushed to the disk and
// then renamed over the target. A failure at any step removes the temporary
// file and leaves whatever stood at the target before. A new file gets the
// permissions any new file of the user gets (0666 less the umask); a file that
// is replaced keeps its own permission bits.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/errors.h"

namespace vortelia {

// Writes bytes somewhere; false when it could not (errno says why).
using ByteWriter = std::function<bool(const std::uint8_t *data, std::size_t size)>;
// Puts something between the encoder and the temporary file (tests put a
// writer there that fails midway).
using WriterFilter = std::function<ByteWriter(ByteWriter toFile)>;

// A failed write: what was being done and the system's error number.
class FileWriteError : public Exception {
public:
  FileWriteError(const std::string &path, const std::string &step, int systemError);
  const std::string &Path() const { return path_; }
  int SystemError() const { return systemError_; }

private:
  std::string path_;
  int systemError_;
};

// Writes `produce`'s bytes to `path` all at once or not at all. `produce`
// gets the writer to call, which throws FileWriteError on a failed write.
void WriteFileAtomically(const std::string &path, const std::function<void(const ByteWriter &)> &produce,
                         const WriterFilter &filter = {});

// Moves the position of the next write in the file being written, as lseek(2)
// does (whence SEEK_SET, SEEK_CUR or SEEK_END); the new position, or -1 when it
// cannot (errno says why).
using ByteSeeker = std::function<std::int64_t(std::int64_t offset, int whence)>;

// As WriteFileAtomically, for a producer that goes back to fill in what it
// wrote before (a video container's sizes): it also gets the seeker of the
// temporary file.
void WriteSeekableFileAtomically(const std::string &path,
                                 const std::function<void(const ByteWriter &, const ByteSeeker &)> &produce);

} // namespace vortelia
