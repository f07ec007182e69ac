#include "picture/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vortelia {

namespace {
// The system's message, untranslated.
std::string Message(int error) {
  const char *message = strerrordesc_np(error);
  return message != nullptr ? message : std::to_string(error);
}
} // namespace

FileWriteError::FileWriteError(const std::string &path, const std::string &step, int systemError)
    : std::runtime_error(path + ": " + step + ": " + Message(systemError)), path_(path),
      systemError_(systemError) {}

namespace {

std::string FolderOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::uint8_t *data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The permissions a new file gets: everyone may read and write, less the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

void WriteFileAtomically(const std::string &path, const std::function<void(const ByteWriter &)> &produce,
                         const WriterFilter &filter) {
  std::string temporary = FolderOf(path) + "/.vortelia-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw FileWriteError(path, "cannot create a file in its folder", errno);

  bool closed = false;
  auto fail = [&](const char *step, int error) {
    if (!closed) ::close(fd);
    ::unlink(temporary.c_str());
    throw FileWriteError(path, step, error);
  };
  const ByteWriter toFile = [fd](const std::uint8_t *data, std::size_t size) {
    return WriteAll(fd, data, size);
  };
  const ByteWriter writer = filter ? filter(toFile) : toFile;
  try {
    produce([&](const std::uint8_t *data, std::size_t size) {
      errno = 0;
      if (!writer(data, size)) throw FileWriteError(path, "cannot write", errno != 0 ? errno : EIO);
      return true;
    });
  } catch (const FileWriteError &error) {
    fail("cannot write", error.SystemError());
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::fchmod(fd, NewFileMode()) != 0) fail("cannot set its permissions", errno);
  if (::fsync(fd) != 0) fail("cannot write", errno);
  closed = true;
  if (::close(fd) != 0) fail("cannot write", errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot replace", errno);
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

} // namespace vortelia
