#include "render/mp4_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace vortelia::render {

namespace {

namespace fs = std::filesystem;

// The factory's name as dlsym takes it.
#define VORTELIA_TEXT_OF(symbol) #symbol
#define VORTELIA_NAME_OF(symbol) VORTELIA_TEXT_OF(symbol)
constexpr const char *FactoryName = VORTELIA_NAME_OF(VORTELIA_MP4_FACTORY);
using Factory = decltype(&VORTELIA_MP4_FACTORY);

// Where the module may be, in order: beside the program (the build tree), then
// where an installation puts it, relative to the program's folder. Both follow
// from the program's own file: no environment variable or working folder
// chooses the code that is loaded.
std::vector<fs::path> ModuleCandidates() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error)
    throw Exception("cannot load the MP4 writer: cannot find the program's own file: " + error.message());
  const fs::path folder = program.parent_path();
  return {folder / VORTELIA_MP4_MODULE,
          (folder / VORTELIA_MP4_INSTALLED_DIR / VORTELIA_MP4_MODULE).lexically_normal()};
}

[[noreturn]] void CannotLoad(const fs::path &path, std::string why) {
  // dlerror's text starts with the path again.
  const std::string named = path.string() + ": ";
  if (why.starts_with(named)) why.erase(0, named.size());
  throw Exception("cannot load the MP4 writer " + path.string() + ": " + why);
}

Factory LoadFactory() {
  const std::vector<fs::path> candidates = ModuleCandidates();
  // With none there, the installed place is the one to name.
  fs::path path = candidates.back();
  for (const fs::path &candidate : candidates) {
    std::error_code ignored;
    if (fs::exists(candidate, ignored)) {
      path = candidate;
      break;
    }
  }
  // Kept for the process's life, as a linked library would be.
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) CannotLoad(path, dlerror());
  void *factory = dlsym(module, FactoryName);
  if (factory == nullptr) {
    dlclose(module);
    CannotLoad(path,
               std::string("it is from another version of vortelia-render (it has no ") + FactoryName + ")");
  }
  return reinterpret_cast<Factory>(factory);
}

} // namespace

std::unique_ptr<Mp4Encoder> OpenMp4Encoder(const Mp4Settings &settings, ByteWriter write, ByteSeeker seek) {
  // Loaded once; after a failure the next call tries again.
  static const Factory factory = LoadFactory();
  return std::unique_ptr<Mp4Encoder>(factory(settings, std::move(write), std::move(seek)));
}

} // namespace vortelia::render
