// vortelia-render: renders one view of the Mandelbrot set from the command
// line, exactly as the Vortelia window draws it, or a zoom movie of such views.

#include <csignal>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/version.h"
#include "render/interruption.h"
#include "render/movie_render.h"
#include "render/picture_run.h"
#include "render/render_options.h"

using namespace vortelia;
using namespace vortelia::render;

namespace {

constexpr const char *Program = "vortelia-render: ";

void PrintUsageError(const std::string &what) {
  std::cerr << Program << what << "\nTry 'vortelia-render --help' for more information.\n";
}

} // namespace

int main(int argc, char **argv) {
  RenderOptions options;
  try {
    options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError &error) {
    PrintUsageError(error.what());
    return 2;
  }
  if (options.Help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.Version) {
    std::cout << "vortelia-render " << Version << '\n';
    return 0;
  }
  CatchInterrupts();
  try {
    return options.Movie() ? RunMovie(options) : RunPicture(options);
  } catch (const Interrupted &interrupted) {
    std::cerr << Program << "interrupted" << (interrupted.Note.empty() ? "" : ": " + interrupted.Note)
              << '\n';
    // Ends by the signal, as the shell expects of an interrupted program.
    std::signal(interrupted.Signal, SIG_DFL);
    std::raise(interrupted.Signal);
    return 128 + interrupted.Signal;
  } catch (const UsageError &error) {
    PrintUsageError(error.what());
    return 2;
  } catch (const Exception &error) {
    // Every failure of ours: a picture that cannot be read or written, a bad value, an arithmetic fault.
    std::cerr << Program << error.what() << '\n';
    return 1;
  } catch (const std::bad_alloc &) {
    std::cerr << Program << "not enough memory for a picture of that size\n";
    return 1;
  } catch (const std::exception &error) {
    std::cerr << Program << error.what() << '\n';
    return 1;
  }
}
