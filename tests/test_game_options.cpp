// The options' documentation: the README's table and the manual page's
// synopsis and options are what the program's option table gives, and any
// option's text comes out as text in roff and in Markdown alike.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "options_doc.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where `now` first differs from `fresh`, line by line; "" when it does not.
std::string first_difference(const std::string& now, const std::string& fresh) {
    std::istringstream a(now), b(fresh);
    std::string x, y;
    for (int line = 1;; line++) {
        const bool more_a = bool(std::getline(a, x)), more_b = bool(std::getline(b, y));
        if (!more_a && !more_b) return "";
        if (more_a != more_b || x != y)
            return "line " + std::to_string(line) + " is\n  " + (more_a ? x : "(the end)") + "\nwhere the table gives\n  " +
                   (more_b ? y : "(the end)");
    }
}

zp::Option option(const char* name, const char* value, const char* help, const char* manual = nullptr) {
    return {name, value, help, [](const char*) { return std::string(); }, manual};
}

// After an option changes, scripts/gen-options.sh writes both anew.
TEST(OptionsDoc, TheReadmeAndTheManualPageFollowTheOptionTable) {
    const std::vector<zp::Option> options = zp::option_table();
    for (const char* file : {"README.md", "dist/zariz.6.in", "packaging/windows/README.txt"}) {
        SCOPED_TRACE(file);
        const std::string text = slurp(std::string(ZARIZ_SOURCE_DIR "/") + file);
        ASSERT_FALSE(text.empty());
        std::string fresh, error;
        ASSERT_TRUE(options_doc::regenerate(text, options, fresh, error)) << error;
        EXPECT_EQ(first_difference(text, fresh), "") << file << " is not what the option table gives: run "
                                                         "scripts/gen-options.sh";
    }
}

TEST(OptionsDoc, EveryTextComesOutAsText) {
    const struct {
        zp::Option option;
        const char* roff;
        const char* markdown;
    } cases[] = {
        // The usage's line break runs on.
        {option("--hash", nullptr, "at the end, print 'hash' and the\n  picture's bytes"),
         ".TP\n.B \\-\\-hash\nat the end, print 'hash' and the\npicture's bytes\n",
         "| `--hash` | at the end, print 'hash' and the picture's bytes |\n"},
        // The manual's text before the usage's; what is typed keeps its minus
        // signs, a word's hyphen stays one. In roff a sentence starts a line,
        // and a long line ends by 80 columns, never inside backquotes.
        {option("--best-file", "FILE", "short",
                "in FILE (-n, $HOME/best-score) of 64-bit words; as many as it holds, with `--frames N`. Then "
                "more"),
         ".TP\n.BI \\-\\-best\\-file \" FILE\"\nin FILE (\\-n, $HOME/\\:best\\-score) of 64-bit words; as many as it "
         "holds, with\n\\fB\\-\\-frames N\\fR.\nThen more\n",
         "| `--best-file FILE` | in FILE (-n, $HOME/best-score) of 64-bit words; as many as it holds, with "
         "`--frames N`. Then more |\n"},
        // No line becomes a request, no cell ends early, nothing escapes.
        {option("--odd", "A|B", "one\n.two and\n'three\nx|y \\ <b> `a|b` `"),
         ".TP\n.BI \\-\\-odd \" A|B\"\none\n\\&.two and\n\\&'three\nx|y \\e <b> \\fBa|b\\fR \\(ga\n",
         "| `--odd A\\|B` | one .two and 'three x\\|y \\\\ &lt;b> `a\\|b` ` |\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.name);
        EXPECT_EQ(options_doc::roff_options({c.option}), c.roff);
        EXPECT_EQ(options_doc::markdown_options({c.option}), std::string("| option | meaning |\n|---|---|\n") + c.markdown);
    }
    EXPECT_EQ(options_doc::roff_synopsis({cases[0].option, cases[1].option}),
              ".RB [ \\-\\-hash ]\n.RB [ \\-\\-best\\-file\n.IR FILE ]\n");
}

// The keys' tables: several keys with commas (or "or") between them, a key
// with a space quoted, a minus sign typed, the manual's text before the usage's.
TEST(OptionsDoc, TheKeysComeOutAsTablesOfTheirGroups) {
    const std::vector<zp::KeyGroup> groups = {
        {"In the window", {{{"arrow keys", "Return"}, "the device's keys"}, {{"F9"}, "record", "start `recording`"}}},
        {"With `--replay`", {{{"+", "-", "|"}, "speed"}}},
    };
    EXPECT_EQ(options_doc::roff_keys(groups),
              ".PP\nIn the window:\n.TP\n.BR \"arrow keys\" \", \" Return\nthe device's keys\n.TP\n.B F9\nstart "
              "\\fBrecording\\fR\n.PP\nWith \\fB\\-\\-replay\\fR:\n.TP\n.BR + \", \" \\- \", \" |\nspeed\n");
    EXPECT_EQ(options_doc::markdown_keys(groups),
              "In the window:\n\n| input | does |\n|---|---|\n| arrow keys or Return | the device's keys |\n"
              "| F9 | start `recording` |\n\nWith `--replay`:\n\n| input | does |\n|---|---|\n| +, - or \\| | speed |\n");

    // The help lists every key of the program's table, after the options.
    const std::string help = zp::keys_usage();
    for (const char* key : {"Escape", "F9", "F12", "M", "P, Pause, Space", "Right, Left", "+, -"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
    EXPECT_EQ(help.find('`'), std::string::npos);
}

TEST(OptionsDoc, OnlyWhatLiesBetweenTheMarkersIsWrittenAnew) {
    const std::vector<zp::Option> options = {option("--demo", nullptr, "plays by itself")};
    const std::string page = ".TH X\n.\\\" synopsis: begin (note)\nold\n.\\\" synopsis: end\n.SH OPTIONS\n"
                             ".\\\" options: begin\n.\\\" options: end\ntail";
    std::string out, again, error;
    ASSERT_TRUE(options_doc::regenerate(page, options, out, error)) << error;
    EXPECT_EQ(out, ".TH X\n.\\\" synopsis: begin (note)\n" + options_doc::roff_synopsis(options) +
                       ".\\\" synopsis: end\n.SH OPTIONS\n.\\\" options: begin\n" + options_doc::roff_options(options) +
                       ".\\\" options: end\ntail");
    ASSERT_TRUE(options_doc::regenerate(out, options, again, error)) << error;
    EXPECT_EQ(again, out);

    const std::string readme = "# Options\n<!-- options: begin -->\n| old |\n<!-- options: end -->\n";
    ASSERT_TRUE(options_doc::regenerate(readme, options, out, error)) << error;
    EXPECT_EQ(out, "# Options\n<!-- options: begin -->\n" + options_doc::markdown_options(options) +
                       "<!-- options: end -->\n");

    // Plain text (the Windows README.txt) gets what --help prints.
    const std::vector<zp::KeyGroup> keys = {{"Keys", {{{"F9"}, "record"}}}};
    const std::string text = "Keys\n@@ keys: begin\nold\n@@ keys: end\n@@ options: begin\n@@ options: end\n";
    ASSERT_TRUE(options_doc::regenerate(text, options, out, error, keys)) << error;
    EXPECT_EQ(out, "Keys\n@@ keys: begin\n\nKeys:\n  F9                 record\n@@ keys: end\n@@ options: begin\n"
                   "  --demo             plays by itself\n@@ options: end\n");

    // A broken or lost marker is said, never passed over: the check above
    // would hold for a file with nothing to check.
    for (const char* broken : {
             "text without markers\n",
             ".\\\" options: begin\n",
             "<!-- options: end -->\n",
             ".\\\" options: begin\n.\\\" synopsis: begin\n.\\\" synopsis: end\n.\\\" options: end\n",
             "<!-- synopsis: begin -->\n<!-- synopsis: end -->\n",
             "@@ synopsis: begin\n@@ synopsis: end\n",
         }) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(options_doc::regenerate(broken, options, out, error));
        EXPECT_NE(error, "");
    }
}

}  // namespace
