// Writes the options' documentation from the program's own option table
// (options_doc.h): built from the program's sources with this main() instead
// of the entry's, so that it knows every option the program takes.
//
//   zariz_options FILE...      writes each file's marked sections anew, in place
//                              (scripts/gen-options.sh: README.md, dist/zariz.6.in)
//   zariz_options -o OUT IN    writes IN with its marked sections anew to OUT
//                              (the build: the manual page)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "options_doc.h"

namespace {

bool read(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return bool(in);
}

bool write(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

// `in` with its sections written anew, to `out`; a file left as it was is not
// touched when it is its own output.
bool regenerate(const char* in, const char* out) {
    std::string text, fresh, error;
    if (!read(in, text)) {
        fprintf(stderr, "zariz_options: cannot read '%s'\n", in);
        return false;
    }
    if (!options_doc::regenerate(text, zp::option_table(), fresh, error)) {
        fprintf(stderr, "zariz_options: %s: %s\n", in, error.c_str());
        return false;
    }
    if (fresh == text && !strcmp(in, out)) return true;
    if (!write(out, fresh)) {
        fprintf(stderr, "zariz_options: cannot write '%s'\n", out);
        return false;
    }
    if (!strcmp(in, out)) printf("rewrote %s\n", out);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && !strcmp(argv[1], "-o")) return regenerate(argv[3], argv[2]) ? 0 : 1;
    if (argc < 2 || argv[1][0] == '-') {
        fputs("usage: zariz_options FILE...  |  zariz_options -o OUT IN\n", stderr);
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; i++) ok = regenerate(argv[i], argv[i]) && ok;
    return ok ? 0 : 1;
}
