// The `modhost` command: inspect module libraries, render patches, and show
// and edit the GUI pins a patch stores.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/gui_command.h"
#include "cli/info_command.h"
#include "cli/plot_command.h"
#include "cli/render_command.h"
#include "cli/serve_command.h"
#include "cli/validate_command.h"
#include "engine/settings.h"
#include "io/library_search.h"

#if defined(_WIN32)
#include <io.h>
// isatty and fileno are spelled differently on Windows; these names let the progress test below
// build on every platform.
#define MODHOST_ISATTY _isatty
#define MODHOST_FILENO _fileno
#else
#include <unistd.h>
#define MODHOST_ISATTY isatty
#define MODHOST_FILENO fileno
#endif

// Declares every subcommand with its options bound straight into that command's options struct,
// parses, then runs the one subcommand given. Each block below first fills in what parsing cannot,
// such as the build-tree library folder, then calls its command.
int main(int argc, char** argv) {
  CLI::App app{"modhost: loads and runs audio plug-in modules"};
  // Exactly one subcommand: none, or two, is a parse error and returns 2.
  app.require_subcommand(1);
  // Options are written --name on every build: a path such as /tmp/x.dll,
  // which Wine hands over as it is, is an argument, not a Windows switch.
  app.allow_windows_style_options(false);

  std::string info_library;
  // Used unless --host-version is given.
  int32_t info_version = modhost::DEFAULT_HOST_VERSION;
  CLI::App* info = app.add_subcommand("info", "print a library's identity and pin table");
  info->add_option("LIB", info_library, "module library path")->required();
  info->add_option("--host-version", info_version, "host version the pins are queried at");

  modhost::RenderOptions render_options;
  CLI::App* render =
      app.add_subcommand("render", "run a patch and write its outputs to a WAV file");
  render->add_option("PATCH", render_options.patch_path, "patch file (JSON)")->required();
  render->add_option("-o,--output", render_options.wav_path, "WAV file to write");
  render->add_option("-L,--library-dir", render_options.library_dirs,
                     "folder to look for module libraries in (repeatable)");
  bool quiet = false;
  render->add_flag("-q,--quiet", quiet, "no progress bar");

  modhost::GuiOptions gui_options;
  CLI::App* gui = app.add_subcommand(
      "gui", "print the GUI pins a patch stores (and envelopes decoded); edit, paint and save");
  gui->add_option("PATCH", gui_options.patch_path, "patch file (JSON)")->required();
  gui->add_option("--module", gui_options.module, "only this module");
  // --set and --click fill separate vectors; their order relative to each other is rebuilt from
  // parse_order after parsing.
  std::vector<std::string> gui_sets, gui_clicks;
  // One value per --set, so each time this option appears in parse_order it stands for the next
  // entry of gui_sets.
  CLI::Option* set_option =
      gui->add_option("--set", gui_sets,
                      "\"Pin Name=value\" or \"#index=value\": a GUI pin written as by the "
                      "user (repeatable; edits apply in order)")
          ->allow_extra_args(false);
  CLI::Option* click_option =
      gui->add_option("--click", gui_clicks, "X,Y: a click on the panel (repeatable)")
          ->allow_extra_args(false);
  // Without --paint, edits or drawing, the panel is never painted.
  gui->add_flag("--paint", gui_options.paint, "paint once (edits always paint once)");
  gui->add_flag("--save", gui_options.save, "write the patch back to PATCH");
  gui->add_option("-o,--output", gui_options.output_path, "write the patch to this file");
  gui->add_option("--png", gui_options.png_path, "paint the panel to this PNG file");
  gui->add_option("--size", gui_options.size, "WxH: the panel size in pixels (default 200x100)");
  gui->add_option("--script", gui_options.script_path,
                  "a file of mouse actions and menu choices played on the panel");
  gui->add_option("-L,--library-dir", gui_options.library_dirs,
                  "folder to look for module libraries in (repeatable)");

  modhost::ServeCommandOptions serve_options;
  CLI::App* serve = app.add_subcommand(
      "serve", "edit a patch's panels live in a web page on 127.0.0.1 (render, play, save)");
  serve->add_option("PATCH", serve_options.patch_path, "patch file (JSON)")->required();
  serve->add_option("--port", serve_options.port, "port to listen on (0: any free one)");
  serve->add_option("-L,--library-dir", serve_options.library_dirs,
                    "folder to look for module libraries in (repeatable)");

  modhost::validate::ValidateOptions validate_options;
  CLI::App* validate_app =
      app.add_subcommand("validate", "run conformance and stress checks against a module library");
  validate_app->add_option("LIB", validate_options.library_path, "module library path")->required();
  validate_app->add_option("--strictness", validate_options.strictness,
                           "1 to 10: how many cases each check runs (default 5)");
  // The pointer is kept so that count() can tell, after parsing, whether --seed was given at all.
  CLI::Option* seed_option =
      validate_app->add_option("--seed", validate_options.seed, "seed of the random cases");
  validate_app->add_option("--only", validate_options.only, "run only this check");
  validate_app->add_option("--feed", validate_options.feeds,
                           "a library whose integer outputs feed the integer inputs of the same "
                           "name (repeatable), e.g. a table generator for its oscillator");

  modhost::PlotOptions plot_options;
  CLI::App* plot = app.add_subcommand(
      "plot", "measure the modules for the documentation's pictures (CSV files)");
  plot->add_option("KIND", plot_options.kind, "filter, osc, shapes or all (default all)");
  plot->add_option("-o,--output", plot_options.out_dir, "folder to write the CSV files to")
      ->required();
  plot->add_option("-L,--library-dir", plot_options.library_dirs,
                   "folder to look for module libraries in (repeatable)");

  // --help arrives as CallForHelp and leaves through app.exit, which prints the help. Any other
  // parse error gives status 2 before any command runs.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "modhost: error: " << e.what() << "\n";
    return 2;
  }

  // Only the subcommand given runs. Any std::exception from it, HostError included, prints one
  // line and returns 1.
  try {
    if (*info) modhost::PrintModuleInfo(std::cout, info_library, info_version);
    if (*render) {
      // A progress bar only when not quiet and stderr is a terminal, so redirected output holds no
      // bar redraws.
      render_options.progress = !quiet && MODHOST_ISATTY(MODHOST_FILENO(stderr));
      // When CommandBuildTree finds a folder from the program path, it is added after any -L
      // folders. argc may be 0, so a null path is passed instead of argv[0].
      const std::string tree = modhost::CommandBuildTree(argc > 0 ? argv[0] : nullptr);
      if (!tree.empty()) render_options.library_dirs.push_back(tree);
      modhost::RenderPatch(render_options, std::cout);
    }
    if (*plot) {
      const std::string tree = modhost::CommandBuildTree(argc > 0 ? argv[0] : nullptr);
      if (!tree.empty()) plot_options.library_dirs.push_back(tree);
      modhost::RunPlot(plot_options, std::cout);
    }
    if (*gui) {
      // Sets and clicks in the order they were given.
      size_t next_set = 0, next_click = 0;
      // Walks the options in the order the user gave them, taking the next value from the matching
      // vector each time. So "--click 5,5 --set X=1" gives a click edit, then a set edit, which
      // the stage pins' click check relies on.
      for (const CLI::Option* option : gui->parse_order()) {
        if (option == set_option && next_set < gui_sets.size()) {
          gui_options.edits.push_back({modhost::GuiEdit::Kind::Set, gui_sets[next_set++]});
        } else if (option == click_option && next_click < gui_clicks.size()) {
          gui_options.edits.push_back({modhost::GuiEdit::Kind::Click, gui_clicks[next_click++]});
        }
      }
      const std::string tree = modhost::CommandBuildTree(argc > 0 ? argv[0] : nullptr);
      if (!tree.empty()) gui_options.library_dirs.push_back(tree);
      modhost::RunGuiCommand(gui_options, std::cout);
    }
    if (*serve) {
      const std::string tree = modhost::CommandBuildTree(argc > 0 ? argv[0] : nullptr);
      if (!tree.empty()) serve_options.library_dirs.push_back(tree);
      modhost::RunServeCommand(serve_options, std::cout);
    }
    if (*validate_app) {
      // Lets validate tell an explicit seed, 0 included, from the default.
      validate_options.seed_given = seed_option->count() > 0;
      // validate's result becomes the exit status. cout is flushed here because this return skips
      // the flush below.
      const int status = modhost::RunValidateCommand(validate_options, std::cout);
      std::cout.flush();
      return status;
    }
    // Flushed before returning, inside the try, so that a stream failure would still be reported.
    std::cout.flush();
  } catch (const std::exception& e) {
    // Status 1 for a failure while running, kept apart from status 2 for a parse error.
    std::cerr << "modhost: error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
