/* SPDX-License-Identifier: Apache-2.0 */
// The subcommands of the kestrel tool: each adds itself, its options and its
// action to the application.
#ifndef KESTREL_CLI_COMMANDS_H
#define KESTREL_CLI_COMMANDS_H

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kcli {

// The action a parsed subcommand runs; it returns the exit status.
using Action = std::function<int()>;

void add_generate(CLI::App &app, Action &action);
void add_info(CLI::App &app, Action &action);
void add_bench(CLI::App &app, Action &action);

// The sections after the options, in --help and in the manual page.
struct Section {
  const char *title;
  std::vector<std::pair<std::string, std::string>> items;  // term (may be empty), text
  bool verbatim;                                           // lines kept as they are
};
const std::vector<Section> &footer_sections();
std::string footer_text();

// The manual page, in roff, from the same descriptions as --help.
std::string manual_page(const CLI::App &app);

}  // namespace kcli

#endif
