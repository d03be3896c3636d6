#include "options_doc.h"

#include <algorithm>
#include <cctype>

namespace options_doc {
namespace {

using Options = std::vector<zp::Option>;

// The text's lines, trimmed, the empty ones left out.
std::vector<std::string> lines_of(const char* text) {
    std::vector<std::string> lines;
    std::string s(text ? text : "");
    for (size_t start = 0; start <= s.size();) {
        size_t end = s.find('\n', start);
        if (end == std::string::npos) end = s.size();
        size_t first = s.find_first_not_of(" \t", start);
        if (first != std::string::npos && first < end) {
            size_t last = s.find_last_not_of(" \t", end - 1);
            lines.push_back(s.substr(first, last + 1 - first));
        }
        start = end + 1;
    }
    return lines;
}

const char* text_of(const zp::Option& o) { return o.manual ? o.manual : o.help; }

// ---- roff --------------------------------------------------------------------------

// Something to type: every dash is a minus sign (\-), so that what is copied
// from the page works.
std::string roff_typed(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '-' ? "\\-" : c == '\\' ? "\\e" : std::string(1, c);
    return out;
}

// Running text. A word that starts with a dash, or a path, is typed as it
// stands (--no-pause, $XDG_DATA_HOME/zariz/best-score); any other dash joins
// two words (64-bit) and stays a hyphen. A path may break after a slash.
std::string roff_words(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == ' ') {
            out += ' ';
            i++;
            continue;
        }
        size_t end = std::min(s.find(' ', i), s.size());
        const std::string word = s.substr(i, end - i);
        const size_t first = word.find_first_not_of("([\"'");
        const bool typed = (first != std::string::npos && word[first] == '-') || word.find('/') != std::string::npos;
        for (char c : word) {
            if (c == '\\') out += "\\e";
            else if (c == '`') out += "\\(ga";  // a lone backquote
            else if (c == '-' && typed) out += "\\-";
            else if (c == '/') out += "/\\:";
            else out += c;
        }
        i = end;
    }
    return out;
}

// One input line: `typed` in bold, and never a request (a leading . or ').
std::string roff_line(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        size_t open = line.find('`', i);
        size_t close = open == std::string::npos ? open : line.find('`', open + 1);
        if (close == std::string::npos) {
            out += roff_words(line.substr(i));
            break;
        }
        out += roff_words(line.substr(i, open - i)) + "\\fB" + roff_typed(line.substr(open + 1, close - open - 1)) +
               "\\fR";
        i = close + 1;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out + "\n";
}

// The input lines of one line of text: a sentence starts a line, as roff wants
// (it then spaces sentences itself), and a line ends by 80 columns where a
// space outside backquotes allows.
std::vector<std::string> roff_lines(const std::string& text) {
    std::vector<std::string> words(1);
    bool code = false;
    for (char c : text) {
        if (c == '`') code = !code;
        if (c == ' ' && !code) {
            if (!words.back().empty()) words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    if (words.back().empty()) words.pop_back();
    std::vector<std::string> lines;
    for (const std::string& w : words) {
        const bool sentence = !lines.empty() && lines.back().back() == '.' && std::isupper(static_cast<unsigned char>(w[0]));
        if (lines.empty() || sentence || lines.back().size() + 1 + w.size() > 80)
            lines.push_back(w);
        else
            lines.back() += " " + w;
    }
    return lines;
}

// A macro's argument, quoted when it has a space.
std::string roff_argument(const std::string& s) {
    std::string out;
    for (char c : roff_typed(s)) out += c == '"' ? "\\(dq" : std::string(1, c);
    return s.empty() || s.find(' ') != std::string::npos ? "\"" + out + "\"" : out;
}

// ---- Markdown ----------------------------------------------------------------------

// A table cell: the lines run on; no | ends the cell early, no < starts HTML and
// a backslash shows itself (inside backquotes only the | needs a word).
std::string markdown_cell(const std::string& text) {
    std::string out;
    bool code = false;
    for (char c : text) {
        if (c == '`') code = !code;
        if (c == '|') out += "\\|";
        else if (!code && c == '\\') out += "\\\\";
        else if (!code && c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
    return out;
}

// ---- markers -----------------------------------------------------------------------

struct Marker {
    enum Kind { ROFF, MARKDOWN, TEXT } kind;
    std::string name;  // "options", "synopsis", "keys"
    bool begin;
};

// Whether `line` is a marker: `.\" NAME: begin ...`, `<!-- NAME: end -->`,
// `@@ NAME: begin` (plain text, whose build takes the marker lines out) and so on.
bool marker(const std::string& line, Marker& m) {
    size_t at;
    if (line.rfind(".\\\"", 0) == 0) {
        m.kind = Marker::ROFF;
        at = 3;
    } else if (line.rfind("<!--", 0) == 0) {
        m.kind = Marker::MARKDOWN;
        at = 4;
    } else if (line.rfind("@@", 0) == 0) {
        m.kind = Marker::TEXT;
        at = 2;
    } else {
        return false;
    }
    while (at < line.size() && line[at] == ' ') at++;
    for (const char* name : {"options", "synopsis", "keys"})
        for (bool begin : {true, false}) {
            const std::string key = std::string(name) + ": " + (begin ? "begin" : "end");
            const size_t after = at + key.size();
            if (line.compare(at, key.size(), key) == 0 &&
                (after == line.size() || std::isspace(static_cast<unsigned char>(line[after])))) {
                m.name = name;
                m.begin = begin;
                return true;
            }
        }
    return false;
}

std::string label(const Marker& m) { return "'" + m.name + ": " + (m.begin ? "begin" : "end") + "'"; }

}  // namespace

std::string roff_synopsis(const Options& options) {
    std::string out;
    for (const zp::Option& o : options) {
        if (o.value)
            out += ".RB [ " + roff_typed(o.name) + "\n.IR " + roff_argument(o.value) + " ]\n";
        else
            out += ".RB [ " + roff_typed(o.name) + " ]\n";
    }
    return out;
}

std::string roff_options(const Options& options) {
    std::string out;
    for (const zp::Option& o : options) {
        out += ".TP\n";
        if (o.value)
            out += ".BI " + roff_typed(o.name) + " " + roff_argument(std::string(" ") + o.value) + "\n";
        else
            out += ".B " + roff_typed(o.name) + "\n";
        for (const std::string& text : lines_of(text_of(o)))
            for (const std::string& line : roff_lines(text)) out += roff_line(line);
    }
    return out;
}

std::string markdown_options(const Options& options) {
    std::string out = "| option | meaning |\n|---|---|\n";
    for (const zp::Option& o : options) {
        const std::string call = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        out += "| `" + markdown_cell(call) + "` | " + markdown_cell(joined(lines_of(text_of(o)))) + " |\n";
    }
    return out;
}

std::string roff_keys(const std::vector<zp::KeyGroup>& groups) {
    std::string out;
    for (const zp::KeyGroup& group : groups) {
        out += ".PP\n";
        for (const std::string& line : roff_lines(std::string(group.title) + ":")) out += roff_line(line);
        for (const zp::KeyHelp& k : group.keys) {
            // One key in bold, or several with roman commas between them.
            out += k.keys.size() == 1 ? ".TP\n.B" : ".TP\n.BR";
            for (size_t i = 0; i < k.keys.size(); i++) out += (i ? " \", \" " : " ") + roff_argument(k.keys[i]);
            out += "\n";
            for (const std::string& text : lines_of(k.manual ? k.manual : k.help))
                for (const std::string& line : roff_lines(text)) out += roff_line(line);
        }
    }
    return out;
}

std::string markdown_keys(const std::vector<zp::KeyGroup>& groups) {
    std::string out;
    for (const zp::KeyGroup& group : groups) {
        out += std::string(out.empty() ? "" : "\n") + group.title + ":\n\n| input | does |\n|---|---|\n";
        for (const zp::KeyHelp& k : group.keys) {
            std::string keys;
            for (size_t i = 0; i < k.keys.size(); i++)
                keys += std::string(i == 0 ? "" : i + 1 == k.keys.size() ? " or " : ", ") + k.keys[i];
            out += "| " + markdown_cell(keys) + " | " + markdown_cell(joined(lines_of(k.manual ? k.manual : k.help))) +
                   " |\n";
        }
    }
    return out;
}

bool regenerate(const std::string& text, const Options& options, std::string& out, std::string& error,
                const std::vector<zp::KeyGroup>& keys) {
    out.clear();
    error.clear();
    bool inside = false, any = false;
    Marker open{};
    size_t open_line = 0, number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        start = end;
        number++;
        Marker m{};
        const bool is_marker = marker(line, m);
        if (!inside) {
            out += line;
            if (!is_marker) continue;
            if (!m.begin) {
                error = "line " + std::to_string(number) + ": " + label(m) + " without its begin";
                return false;
            }
            if (m.kind != Marker::ROFF && m.name == "synopsis") {
                error = "line " + std::to_string(number) + ": only a manual page has a synopsis";
                return false;
            }
            const bool keys_here = m.name == "keys";
            switch (m.kind) {
            case Marker::ROFF:
                out += keys_here ? roff_keys(keys) : m.name == "options" ? roff_options(options) : roff_synopsis(options);
                break;
            case Marker::MARKDOWN: out += keys_here ? markdown_keys(keys) : markdown_options(options); break;
            case Marker::TEXT: out += keys_here ? zp::keys_usage(keys) : zp::options_help(options); break;
            }
            inside = any = true;
            open = m;
            open_line = number;
        } else if (is_marker) {
            if (m.begin || m.name != open.name) {
                error = "line " + std::to_string(number) + ": " + label(m) + " inside '" + open.name + "'";
                return false;
            }
            out += line;
            inside = false;
        }
        // Anything else between the markers is the old text: left out.
    }
    if (inside) {
        error = "line " + std::to_string(open_line) + ": " + label(open) + " has no end";
        return false;
    }
    if (!any) {
        error = "no marker ('options: begin' ... 'options: end') to write the options between";
        return false;
    }
    return true;
}

}  // namespace options_doc
