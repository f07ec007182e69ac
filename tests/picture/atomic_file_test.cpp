// Files written atomically get the permissions the user expects: a new file
// those of any new file (0666 less the umask), a replaced file its own. The
// umask belongs to the whole process, so each write runs in a child process
// that sets it.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/atomic_file.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace vortelia {
namespace {

namespace fs = std::filesystem;

const std::string NewContents = "the new picture";

// Writes NewContents to `path` in a child process whose umask is `mask`; false
// when the child failed.
bool WriteUnderUmask(const std::string &path, mode_t mask) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::umask(mask);
    try {
      WriteFileAtomically(path, [](const ByteWriter &write) {
        write(reinterpret_cast<const std::uint8_t *>(NewContents.data()), NewContents.size());
      });
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

mode_t PermissionsOf(const std::string &path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 07777; // no mode a file of these tests has
  return info.st_mode & 07777;
}

struct ModeCase {
  const char *Name;
  mode_t Umask;
  mode_t OldFile; // 0: no file stands at the target
  mode_t Expected;
};

class AtomicFileModes : public ::testing::TestWithParam<ModeCase> {
protected:
  ::vortelia::testing::TempDir temp_{"vortelia-atomic-test"};
};

TEST_P(AtomicFileModes, AreTheUsersForANewFileAndKeptForAReplacedOne) {
  const ModeCase &c = GetParam();
  const std::string path = (temp_.Path() / "picture.png").string();
  if (c.OldFile != 0) {
    std::ofstream(path, std::ios::binary) << "the old picture";
    fs::permissions(path, static_cast<fs::perms>(c.OldFile));
  }
  ASSERT_TRUE(WriteUnderUmask(path, c.Umask));
  EXPECT_EQ(PermissionsOf(path), c.Expected)
      << std::oct << "umask 0" << c.Umask << ", got 0" << PermissionsOf(path) << ", expected 0" << c.Expected;
  EXPECT_EQ(::vortelia::testing::ReadWholeFile(path), NewContents);
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(temp_.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"picture.png"}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Files, AtomicFileModes,
                         ::testing::Values(ModeCase{"NewUnderUmask077", 077, 0, 0600},
                                           ModeCase{"NewUnderUmask022", 022, 0, 0644},
                                           ModeCase{"NewUnderUmask027", 027, 0, 0640},
                                           // The old file's bits, whether the umask would take more or fewer.
                                           ModeCase{"Replaced0600UnderUmask022", 022, 0600, 0600},
                                           ModeCase{"Replaced0640UnderUmask022", 022, 0640, 0640},
                                           ModeCase{"Replaced0664UnderUmask077", 077, 0664, 0664},
                                           ModeCase{"ReplacedReadOnlyUnderUmask022", 022, 0444, 0444}),
                         ::vortelia::testing::ByName());

} // namespace
} // namespace vortelia
