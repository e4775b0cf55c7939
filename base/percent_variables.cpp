// "%NAME%" and "%%" replaced in a command line.
#include "base/percent_variables.h"

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace vosku {

const char* variable_value(std::string_view name) {
    std::string key(name);
    if (const char* value = sys_getenv(key.c_str())) return value;
    for (char& c : key)
        c = ascii_upper(c);
    return sys_getenv(key.c_str());
}

VariableLookup command_line_variables(std::function<int()> errorlevel, std::string& storage) {
    return [errorlevel = std::move(errorlevel), &storage](std::string_view name) -> const char* {
        if (const char* value = variable_value(name)) return value;
        if (equal_ascii_nocase(name, "errorlevel")) {
            storage = std::to_string(errorlevel());
            return storage.c_str();
        }
        if (equal_ascii_nocase(name, "cd")) {
            char directory[4200];
            if (sys_getcwd(directory, sizeof directory) != NO_ERROR) return nullptr;
            storage = directory;
            return storage.c_str();
        }
        return nullptr;
    };
}

bool replace_variable_at(std::string_view line, std::size_t& at, const VariableLookup& lookup,
                         std::string& out) {
    if (at + 1 >= line.size()) return false;
    if (line[at + 1] == '%') {
        out += '%';
        ++at;
        return true;
    }
    std::size_t close = line.find('%', at + 1);
    if (close == std::string_view::npos) return false;
    std::string_view name = line.substr(at + 1, close - at - 1);
    if (name.find_first_of(" \t") != std::string_view::npos) return false;
    if (const char* value = lookup(name)) out += value;
    at = close;
    return true;
}

std::string substitute_variables(std::string_view line, const VariableLookup& lookup,
                                 std::size_t limit) {
    if (line.find('%') == std::string_view::npos) return std::string(line);
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size() && out.size() <= limit; ++i) {
        const char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (line[i] != '%') {
            out += line[i];
        } else if ((next >= '0' && next <= '9') || next == '*' || next == '~') {
            // "%1", "%*" and "%~1" mean something only in a batch file: kept as typed, their
            // second byte with them, so that "%1%PATH%" does not read "1" as a name.
            out += '%';
            out += next;
            ++i;
        } else if (!replace_variable_at(line, i, lookup, out)) {
            out += '%';
        }
    }
    return out;
}

} // namespace vosku
