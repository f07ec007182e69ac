#include "picture/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>

#include "core/system_message.h"

namespace vortelia {

FileWriteError::FileWriteError(const std::string &path, const std::string &step, int systemError)
    : Exception(path + ": " + step + ": " + SystemErrorMessage(systemError)), path_(path),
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

// Ten letters or digits for a temporary file's name, from the kernel's random
// numbers (or, should they fail, from the clock and a count).
std::string RandomSuffix() {
  static constexpr char Symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::uint64_t SymbolCount = sizeof Symbols - 1;
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    static std::atomic<std::uint64_t> count{0};
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) +
           0x9E3779B97F4A7C15u * ++count;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
  }
  std::string suffix;
  for (int i = 0; i < 10; ++i) {
    suffix += Symbols[bits % SymbolCount];
    bits /= SymbolCount;
  }
  return suffix;
}

// Creates a file of a name no other file has in `folder`, for writing; -1 when
// it cannot (errno says why). The kernel gives it 0666 less the umask, as any
// new file of the user gets.
int CreateTemporary(const std::string &folder, std::string &name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/.vortelia-" + RandomSuffix();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The permission bits of the regular file at `path`, if there is one: a file
// that is replaced keeps them.
std::optional<mode_t> PermissionsOfFile(const std::string &path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<mode_t>(info.st_mode & 0777);
}

} // namespace

namespace {

// Creates the temporary file beside `path`, lets `produce` write it through
// `fd`, and puts it in place.
void WriteThroughTemporary(const std::string &path,
                           const std::function<void(int fd, const ByteWriter &checked)> &produce,
                           const WriterFilter &filter) {
  std::string temporary;
  const int fd = CreateTemporary(FolderOf(path), temporary);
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
    produce(fd, [&](const std::uint8_t *data, std::size_t size) {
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
  const std::optional<mode_t> kept = PermissionsOfFile(path);
  if (kept && ::fchmod(fd, *kept) != 0) fail("cannot set its permissions", errno);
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

} // namespace

void WriteFileAtomically(const std::string &path, const std::function<void(const ByteWriter &)> &produce,
                         const WriterFilter &filter) {
  WriteThroughTemporary(
      path, [&](int, const ByteWriter &checked) { produce(checked); }, filter);
}

void WriteSeekableFileAtomically(const std::string &path,
                                 const std::function<void(const ByteWriter &, const ByteSeeker &)> &produce) {
  WriteThroughTemporary(path,
                        [&](int fd, const ByteWriter &checked) {
                          produce(checked, [fd](std::int64_t offset, int whence) -> std::int64_t {
                            return ::lseek(fd, static_cast<off_t>(offset), whence);
                          });
                        },
                        {});
}

} // namespace vortelia
