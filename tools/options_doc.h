// The options' documentation, written from the table the process entry reads
// the command line with (the one --help lists): the manual page's SYNOPSIS and
// OPTIONS in roff, and the README's table of options in Markdown. Each lies in
// its file between two marker comments, which stay:
//
//   .\" synopsis: begin ...        .\" options: begin ...        <!-- options: begin ... -->
//   .\" synopsis: end              .\" options: end              <!-- options: end -->
//
// and the same with `keys` for the keys (zp::key_table(), program/keys.h).
// A plain text file (the Windows zip's README.txt) has `@@ options: begin` and
// so on, and gets the options and the keys as --help lists them.
//
// A marker's comment tells the language (roff or Markdown); what follows its
// name on the line is free. Everything outside the markers is left as it is.
//
// An option's text is its `manual`, else its `help`. A new line in it is a
// line break of the usage only: the manual page and the README run it on. Text
// between backquotes is something to type (`--frames`): bold in the manual
// page, code in the README.
#pragma once

#include <string>
#include <vector>

#include "kz_main.h"
#include "program/keys.h"

namespace zp {
// Built without its main() (ZARIZ_NO_MAIN): the entry's table, the desktop
// options, then the program's, then --version and --help.
std::vector<Option> option_table();
// The options as --help lists them under its synopsis.
std::string options_help(const std::vector<Option>& options);
}  // namespace zp

namespace options_doc {

// Whole lines each.
std::string roff_synopsis(const std::vector<zp::Option>& options);
std::string roff_options(const std::vector<zp::Option>& options);
std::string markdown_options(const std::vector<zp::Option>& options);
std::string roff_keys(const std::vector<zp::KeyGroup>& groups);
std::string markdown_keys(const std::vector<zp::KeyGroup>& groups);

// `text` with what lies between each pair of markers written anew into `out`.
// False, with `error` saying where, for a marker without its pair or for text
// without any marker.
bool regenerate(const std::string& text, const std::vector<zp::Option>& options, std::string& out,
                std::string& error, const std::vector<zp::KeyGroup>& keys = zp::key_table());

}  // namespace options_doc
