// Batch file substitution of %0-%9, %~0-%~9, %*, %% and %NAME%, and quoting words for a
// command line.
#include "cmdproc/batch.h"

#include "base/text.h"
#include "platform/paths.h"

#include <algorithm>

namespace vosku::cmdproc {

namespace {

std::string without_quotes(std::string_view word) {
    std::string out;
    for (char c : word)
        if (c != '"') out += c;
    return out;
}

// The parts of a name that the modifiers of "%~" ask for: d the drive, p the directory with
// its last "\", n the name without its extension, x the extension with its ".", f all of
// them (the full name). The name is made full first: "C:\dir\name.ext".
std::string modified(std::string_view modifiers, const std::string& value) {
    if (modifiers.empty() || value.empty()) return value;
    bool d = false, p = false, n = false, x = false;
    for (char m : modifiers) {
        switch (ascii_lower(m)) {
        case 'f':
            d = p = n = x = true;
            break;
        case 'd':
            d = true;
            break;
        case 'p':
            p = true;
            break;
        case 'n':
            n = true;
            break;
        case 'x':
            x = true;
            break;
        default:
            break; // s: the short name is the name
        }
    }
    if (!d && !p && !n && !x) d = p = n = x = true;
    char buffer[4200];
    std::string full = value;
    if (sys_fullpath(buffer, value.c_str(), sizeof buffer) == 0) full = buffer;
    std::replace(full.begin(), full.end(), '/', '\\');
    std::size_t root = full.size() >= 2 && full[1] == ':' ? 2 : 0;
    std::size_t slash = full.rfind('\\');
    std::size_t name_start = slash == std::string::npos || slash < root ? root : slash + 1;
    std::size_t dot = full.rfind('.');
    if (dot == std::string::npos || dot <= name_start) dot = full.size();
    std::string out;
    if (d) out += full.substr(0, root);
    if (p) out += full.substr(root, name_start - root);
    if (n) out += full.substr(name_start, dot - name_start);
    if (x) out += full.substr(dot);
    return out;
}

} // namespace

std::string substitute_batch_line(std::string_view line, const std::vector<std::string>& args,
                                  std::string_view all_args, const VariableLookup& lookup,
                                  std::string_view file) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '%' || i + 1 >= line.size()) {
            out += c;
            continue;
        }
        char n = line[i + 1];
        if (n == '~') {
            // %~[modifiers]digit: the argument without its quotes, or the parts of its name.
            std::size_t end = i + 2;
            while (end < line.size() &&
                   std::string_view("fdpnxsFDPNXS").find(line[end]) != std::string_view::npos)
                ++end;
            if (end < line.size() && line[end] >= '0' && line[end] <= '9') {
                std::size_t k = static_cast<std::size_t>(line[end] - '0');
                std::string_view modifiers = line.substr(i + 2, end - i - 2);
                std::string value = k < args.size() ? without_quotes(args[k]) : std::string();
                if (k == 0 && !file.empty() && !modifiers.empty()) value = std::string(file);
                out += modified(modifiers, value);
                i = end;
                continue;
            }
            out += c;
            continue;
        }
        if (n >= '0' && n <= '9') {
            std::size_t k = static_cast<std::size_t>(n - '0');
            if (k < args.size()) out += args[k];
            ++i;
        } else if (n == '*') {
            out += all_args;
            ++i;
        } else if (!replace_variable_at(line, i, lookup, out)) {
            out += c;
        }
    }
    return out;
}

std::string quote_word(std::string_view word, const LeadBytes& lead) {
    // The second byte of a double-byte character is never a quote or a separator, as the line
    // parser reads it.
    bool plain = !word.empty();
    for (std::size_t i = 0; plain && i < word.size(); ++i) {
        if (lead.is_lead[static_cast<unsigned char>(word[i])] && i + 1 < word.size())
            ++i;
        else if (std::string_view(" \t\"&|<>^\n").find(word[i]) != std::string_view::npos)
            plain = false;
    }
    if (plain) return std::string(word);
    std::string out = "\"";
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lead.is_lead[static_cast<unsigned char>(word[i])] && i + 1 < word.size()) {
            out += word[i];
            out += word[++i];
            continue;
        }
        if (word[i] == '"') out += '"';
        if (word[i] == '\n') { // a quoted stretch ends with its line: the line end escaped
            out += "\"^\n\"";
            continue;
        }
        out += word[i];
    }
    out += '"';
    return out;
}

} // namespace vosku::cmdproc
