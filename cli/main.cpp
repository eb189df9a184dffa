// SPDX-License-Identifier: Apache-2.0
// kestrel: the command-line tool of the kestrel library.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "commands.h"
#include "common.h"

int main(int argc, char **argv) {
  // A reader closing the pipe shows up as EPIPE from write, which ends the
  // run with status 0.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App app("pseudo-random numbers from the kestrel library", "kestrel");
  app.footer(kcli::footer_text());
  bool man = false;
  app.add_flag("--man", man, "Print the manual page (roff)")->group("");
  // The library's version: the tool is built with the library it ships in.
  app.set_version_flag("-V,--version", [] { return std::string("kestrel ") + kestrel_version(); },
                       "Print the version and exit");
  app.require_subcommand(0, 1);
  app.failure_message([](const CLI::App *, const CLI::Error &e) {
    return std::string("kestrel: ") + e.what() + "\n";
  });
  kcli::Action action;
  kcli::add_generate(app, action);
  kcli::add_info(app, action);
  kcli::add_bench(app, action);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    app.exit(e);
    return e.get_exit_code() == 0 ? 0 : 2;
  }
  if (man) {
    std::cout << kcli::manual_page(app);
    return 0;
  }
  if (!action) {
    std::cerr << "kestrel: a command is needed: generate, info or bench (kestrel --help)\n";
    return 2;
  }
  try {
    return action();
  } catch (const kcli::UsageError &e) {
    std::fprintf(stderr, "kestrel: %s\n", e.what());
    return 2;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "kestrel: %s\n", e.what());
    return 1;
  }
}
