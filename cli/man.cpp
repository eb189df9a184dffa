// SPDX-License-Identifier: Apache-2.0
// The manual page, written from the application's own descriptions so that
// it says what --help says.
#include <sstream>

#include "commands.h"

namespace kcli {
namespace {

// Escapes text for roff: backslashes, hyphens, and a leading dot or quote.
std::string roff(const std::string &text) {
  std::string out;
  // Going character by character into a new string keeps the added backslashes from being escaped
  // again: "a\b-c" becomes "a\eb\-c".
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // At the start of a line roff reads a dot or quote as a request; the zero-width \& prevents
  // that, so ".5" becomes "\&.5". Only the first character is checked, so callers pass text of a
  // single line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

void options_of(std::ostringstream &page, const CLI::App &command) {
  for (const CLI::Option *option : command.get_options()) {
    // main gives --man an empty group, which keeps it off the page.
    if (option->get_group().empty()) continue;  // hidden
    std::string type = option->get_type_name();
    page << ".TP\n.B " << roff(option->get_name(false, true));
    // A flag expects no value, so its minimum is 0 and no type is shown after its names.
    if (!type.empty() && option->get_expected_min() > 0) page << " \\fI" << roff(type) << "\\fR";
    page << "\n" << roff(option->get_description());
    if (!option->get_default_str().empty())
      page << " (default " << roff(option->get_default_str()) << ")";
    page << "\n";
  }
}

}  // namespace

// Shared by footer_text and manual_page, so an edit here changes both --help and the page. Built
// on the first call and kept until exit, so the reference stays valid. An item with an empty first
// string has no label, and the last field of a section is its verbatim flag.
const std::vector<Section> &footer_sections() {
  static const std::vector<Section> sections = {
      {"ENVIRONMENT",
       {{"KESTREL_VARIANT",
         "sse2, archavx2 or archavx512: the variant that --variant auto runs, which must run "
         "on this processor."}},
       false},
      {"EXIT STATUS",
       {{"0", "Success, also when the reader of the output closes it early."},
        {"1", "Writing the output or the library failed."},
        {"2", "A bad command line: one line on standard error names the option and what it "
              "allows, and nothing is written."}},
       false},
      {"EXAMPLES",
       {{"", "kestrel generate --engine mt19937 --seed 5489 --count 10G --format raw | "
             "RNG_test stdin32"},
        {"", "kestrel generate --engine mt19937 --raw-seed 5489 --count 5   (std::mt19937's "
             "values)"},
        {"", "kestrel generate --distribution integers --a 1 --b 6 --count 10"},
        {"", "kestrel generate --type f64 --distribution normal --count 1M --format npy "
             "--output normals.npy"},
        {"", "kestrel generate --engine mcg59 --leapfrog 3/8 --count 5"}},
       true},
  };
  return sections;
}

std::string footer_text() {
  std::string text;
  for (const Section &section : footer_sections()) {
    // The blank line goes between sections, not before the first, as text is still empty then.
    text += (text.empty() ? "" : "\n") + std::string(section.title) + "\n";
    for (const auto &item : section.items)
      text += "  " + (item.first.empty() ? "" : item.first + ": ") + item.second + "\n";
  }
  return text;
}

std::string manual_page(const CLI::App &app) {
  std::ostringstream page;
  // Literals in this function are already roff and bypass roff(), which would escape their
  // backslashes; text from the application or the sections goes through it.
  page << ".\\\" Written by `kestrel --man`; regenerate with tools/gen_man_page.sh build/cli/kestrel\n"
       << ".TH KESTREL 1 \"\" \"kestrel\" \"User Commands\"\n"
       << ".SH NAME\nkestrel \\- " << roff(app.get_description()) << "\n"
       << ".SH SYNOPSIS\n";
  // The filter accepts every subcommand. Without one, CLI11 returns just those parsed from the
  // command line, and `kestrel --man` names none.
  const auto commands = app.get_subcommands([](const CLI::App *) { return true; });
  for (const CLI::App *command : commands)
    page << ".B kestrel " << command->get_name() << "\n.RI [ options ]\n.br\n";
  page << ".B kestrel\n.RI [ command ] \" \\-\\-help\"\n"
       << ".SH OPTIONS\n";
  options_of(page, app);
  for (const CLI::App *command : commands) {
    page << ".SH \"kestrel " << command->get_name() << "\"\n"
         << roff(command->get_description()) << "\n";
    options_of(page, *command);
  }
  for (const Section &section : footer_sections()) {
    page << ".SH \"" << section.title << "\"\n";
    // Stops roff from joining lines, so each example keeps its own; the .fi after the items
    // restores filling for what follows.
    if (section.verbatim) page << ".nf\n";
    for (const auto &item : section.items) {
      // .TP takes the next line as the tag and indents the text after it: exit status 1 gives
      // ".TP", ".B 1", then its description. Examples have no label and print as plain lines.
      if (!item.first.empty()) page << ".TP\n.B " << roff(item.first) << "\n";
      page << roff(item.second) << "\n";
    }
    if (section.verbatim) page << ".fi\n";
  }
  return page.str();
}

}  // namespace kcli
