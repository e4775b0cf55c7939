// RexxUtil's SysIni on profiles kept as text files: "USER" and "SYSTEM" (also "BOTH" for
// reading) under the user's state directory ($XDG_STATE_HOME/vosku, else ~/.local/state/vosku),
// any other name the file it names. A profile holds applications, each with keys and values:
//   [application]
//   key=value
// with "%", "=", "[", "]" and control bytes written as "%XX", so any value (binary too) is kept.
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/rexx_util_support.h"

namespace vosku::rexxutil {

namespace {

using Profile = std::map<std::string, std::map<std::string, std::string>>;

std::string upper_text(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string encode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == '%' || c == '=' || c == '[' || c == ']' || c == 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_digit(text[i + 1]);
            const int low = hex_digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The host directory of the user's profiles, made when `make` asks for it.
std::string state_directory(bool make) {
    std::string base;
    const char* state = sys_getenv("XDG_STATE_HOME");
    if (state != nullptr && *state != '\0') {
        if (to_host(state, base) != NO_ERROR) base = state;
    } else {
        const char* home = sys_getenv("HOME");
        if (home == nullptr || *home == '\0') return std::string();
        if (to_host(home, base) != NO_ERROR) base = home;
        base += "/.local/state";
    }
    const std::string directory = base + "/vosku";
    if (make) {
        // Each level in turn; one that exists already is no failure.
        for (std::size_t pos = 1; pos <= directory.size(); ++pos) {
            if (pos == directory.size() || directory[pos] == '/')
                ::mkdir(directory.substr(0, pos).c_str(), 0700);
        }
    }
    return directory;
}

// The host file of a profile name; "" when there is none.
std::string profile_file(const std::string& name, bool make) {
    const std::string key = upper_text(name);
    if (key == "USER" || key == "BOTH") {
        const std::string dir = state_directory(make);
        return dir.empty() ? dir : dir + "/user.ini";
    }
    if (key == "SYSTEM") {
        const std::string dir = state_directory(make);
        return dir.empty() ? dir : dir + "/system.ini";
    }
    std::string host;
    if (to_host(name.c_str(), host) != NO_ERROR) return std::string();
    return host;
}

void load(const std::string& host, Profile& profile) {
    std::string content;
    if (host.empty() || !read_host_file(host.c_str(), content, std::string::npos)) return;
    std::string application;
    bool in_application = false;
    for (std::size_t pos = 0; pos < content.size();) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            application = decode(line.substr(1, line.size() - 2));
            profile[application];
            in_application = true;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!in_application || eq == std::string_view::npos) continue;
        profile[application][decode(line.substr(0, eq))] = decode(line.substr(eq + 1));
    }
}

bool save(const std::string& host, const Profile& profile) {
    if (host.empty()) return false;
    std::string content;
    for (const auto& [application, keys] : profile) {
        content += "[" + encode(application) + "]\n";
        for (const auto& [key, value] : keys)
            content += encode(key) + "=" + encode(value) + "\n";
    }
    const std::string temporary = host + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), host.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

constexpr const char* error_text = "ERROR:";

} // namespace

// SysIni([profile], application, key, [value | 'DELETE:'] ) and the forms with 'ALL:' and
// 'DELETE:': reads, sets or deletes a key, deletes an application, lists applications or keys
// into a stem. "ERROR:" when what is asked for is not there or the profile cannot be written.
unsigned long sys_ini(const char*, unsigned long count, const RexxString* arguments, const char*,
                      RexxString* result) {
    const std::string name = present(count, arguments, 0) ? text(count, arguments, 0) : "USER";
    if (!present(count, arguments, 1)) return bad_call;
    const std::string application = bytes(count, arguments, 1);
    const bool both = upper_text(name) == "BOTH";
    Profile profile;
    load(profile_file(name, false), profile);
    if (both) {
        Profile system;
        load(profile_file("SYSTEM", false), system);
        for (auto& [app, keys] : system)
            for (auto& [key, value] : keys)
                profile[app].emplace(key, value);
    }
    // SysIni(profile, 'ALL:', stem): the applications.
    if (upper_text(application) == "ALL:") {
        const std::string stem = bytes(count, arguments, 2);
        if (stem.empty()) return bad_call;
        unsigned long n = 0;
        for (const auto& entry : profile) {
            std::string variable = stem;
            if (variable.back() != '.') variable += '.';
            rexx_set_variable((variable + std::to_string(++n)).c_str(), entry.first);
        }
        set_stem_count(stem, n);
        return answer(result, "");
    }
    if (!present(count, arguments, 2)) return bad_call;
    const std::string key = bytes(count, arguments, 2);
    const std::string file = profile_file(name, true);
    if (upper_text(key) == "DELETE:") {
        if (profile.erase(application) == 0 || !save(file, profile)) return answer(result, error_text);
        return answer(result, "");
    }
    if (upper_text(key) == "ALL:") {
        const std::string stem = bytes(count, arguments, 3);
        if (stem.empty()) return bad_call;
        auto found = profile.find(application);
        if (found == profile.end()) return answer(result, error_text);
        unsigned long n = 0;
        for (const auto& entry : found->second) {
            std::string variable = stem;
            if (variable.back() != '.') variable += '.';
            rexx_set_variable((variable + std::to_string(++n)).c_str(), entry.first);
        }
        set_stem_count(stem, n);
        return answer(result, "");
    }
    if (!present(count, arguments, 3)) {
        auto app = profile.find(application);
        if (app == profile.end()) return answer(result, error_text);
        auto value = app->second.find(key);
        if (value == app->second.end()) return answer(result, error_text);
        return answer_bytes(result, value->second);
    }
    const std::string value = bytes(count, arguments, 3);
    if (upper_text(value) == "DELETE:") {
        auto app = profile.find(application);
        if (app == profile.end() || app->second.erase(key) == 0) return answer(result, error_text);
        if (app->second.empty()) profile.erase(app);
    } else {
        profile[application][key] = value;
    }
    if (!save(file, profile)) return answer(result, error_text);
    return answer(result, "");
}

} // namespace vosku::rexxutil
