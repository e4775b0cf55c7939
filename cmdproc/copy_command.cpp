// COPY: files and wildcards into a directory, a new name or a name template, "+" joining files.
#include "cmdproc/file_patterns.h"
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"
#include "cmdproc/processor.h"

#include "base/text.h"
#include "base/visible_text.h"
#include "platform/files.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vosku::cmdproc {

namespace {

bool same_file(const FileStatus& a, const FileStatus& b) {
    return a.inode != 0 && a.device == b.device && a.inode == b.inode;
}

bool ends_with_separator(const std::string& name) {
    char last = name.empty() ? 0 : name.back();
    return last == '\\' || last == '/' || last == ':';
}

// Appends the bytes of one source to `out`; false after a message.
bool append_file(const std::string& source, std::FILE* out, const std::string& target) {
    std::FILE* in = sys_fopen(source.c_str(), "rb");
    if (!in) {
        report_file_error(sys_last_error(), source);
        return false;
    }
    static char buffer[65536];
    bool ok = true;
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (!out) continue; // NUL
        APIRET rc = sys_fwrite(buffer, n, out);
        if (rc != NO_ERROR) {
            report_file_error(rc, target);
            ok = false;
            break;
        }
    }
    if (ok && std::ferror(in)) {
        report_file_error(ERROR_ACCESS_DENIED, source);
        ok = false;
    }
    sys_fclose(in);
    return ok;
}

void count_line(int count, const char* what) {
    std::printf("%9d file(s) %s.\n", count, what);
}

} // namespace

bool write_copy(const std::vector<std::string>& sources, const std::string& target) {
    if (equal_ascii_nocase(target, "nul") || equal_ascii_nocase(target, "con")) {
        bool con = equal_ascii_nocase(target, "con");
        for (const std::string& s : sources) {
            if (con) std::fflush(stdout);
            if (!append_file(s, con ? stdout : nullptr, target)) return false;
        }
        return !con || std::fflush(stdout) == 0;
    }
    FileStatus target_status;
    bool existed = sys_stat(target.c_str(), target_status) == 0;
    bool append = false;
    for (std::size_t i = 0; existed && i < sources.size(); ++i) {
        FileStatus s;
        if (sys_stat(sources[i].c_str(), s) != 0 || !same_file(s, target_status)) continue;
        if (i == 0 && sources.size() > 1) {
            append = true; // COPY a+b: b is appended to a
            continue;
        }
        std::fflush(stdout);
        put_text("The file cannot be copied onto itself: " + target + "\n", stderr);
        return false;
    }
    // The first source must open before the target is cut.
    std::size_t first = append ? 1 : 0;
    std::FILE* probe = sys_fopen(sources[first].c_str(), "rb");
    if (!probe) {
        report_file_error(sys_last_error(), sources[first]);
        return false;
    }
    sys_fclose(probe);
    std::FILE* out = sys_fopen(target.c_str(), append ? "ab" : "wb");
    if (!out) {
        report_file_error(sys_last_error(), target);
        return false;
    }
    bool ok = true;
    for (std::size_t i = first; ok && i < sources.size(); ++i)
        ok = append_file(sources[i], out, target);
    if (sys_fclose(out) != 0 && ok) {
        report_file_error(sys_last_error(), target);
        ok = false;
    }
    // A target cut short is no copy: it goes, unless it held data of its own or is no file.
    if (!ok && !append && (!existed || target_status.is_regular)) {
        FileStatus now;
        if (sys_stat(target.c_str(), now) == 0 && now.is_regular) sys_remove(target.c_str());
    }
    return ok;
}

int cmd_copy(Processor&, const Command& command) {
    // The names, grouped: names joined by "+" form one group; the second group is the target.
    std::vector<std::vector<std::string>> groups;
    bool join_next = false;
    auto add_name = [&](std::string name) {
        if (join_next && !groups.empty())
            groups.back().push_back(std::move(name));
        else
            groups.push_back({std::move(name)});
        join_next = false;
    };
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        const std::string& w = command.words[i].text;
        if (w.size() == 2 && w[0] == '/') {
            char c = ascii_lower(w[1]);
            if (c == 'a' || c == 'b' || c == 'v') continue; // the bytes are copied as they are
            report_syntax_error();
            return 1;
        }
        if (command.words[i].quoted) { // a quoted name may hold "+"
            add_name(w);
            continue;
        }
        std::size_t start = 0;
        for (;;) {
            std::size_t plus = w.find('+', start);
            std::string part = w.substr(start, plus == std::string::npos ? plus : plus - start);
            if (!part.empty()) add_name(std::move(part));
            if (plus == std::string::npos) break;
            join_next = true;
            start = plus + 1;
        }
    }
    if (groups.empty() || groups.size() > 2 || (groups.size() == 2 && groups[1].size() > 1)) {
        report_syntax_error();
        return 1;
    }
    const std::vector<std::string>& names = groups[0];
    std::string target = groups.size() == 2 ? groups[1][0] : std::string();

    std::vector<FoundEntry> files;
    bool listed = names.size() > 1; // names are shown when wildcards or "+" pick the files
    bool failed = false;
    for (const std::string& name : names) {
        std::string pattern = name;
        if (!has_wildcards(name) && is_directory(name))
            pattern = ends_with_separator(name) ? name + "*" : name + "\\*";
        if (pattern != name || has_wildcards(name)) listed = true;
        APIRET rc = find_entries(pattern, false, files);
        if (rc != NO_ERROR) {
            report_file_error(rc, name);
            failed = true;
        }
    }
    if (files.empty()) {
        count_line(0, "copied");
        return 1;
    }

    bool into_directory = target.empty() || ends_with_separator(target) || is_directory(target);
    std::string prefix = target.empty() || ends_with_separator(target) ? target : target + "\\";
    SplitName templ = split_name(target);
    bool templated = !into_directory && has_wildcards(templ.name);
    auto destination = [&](const FoundEntry& f) {
        if (into_directory) return prefix + f.name;
        if (templated) return templ.directory + apply_name_template(f.name, templ.name);
        return target;
    };

    int copied = 0;
    if (names.size() > 1 || (!into_directory && !templated)) {
        // One target: the files joined, in the order named (COPY a+b c, COPY *.txt all.txt).
        std::vector<std::string> sources;
        for (const FoundEntry& f : files) {
            sources.push_back(f.path);
            if (listed) put_text(shown_on(stdout, f.path) + "\n");
        }
        std::string to = target.empty() && names.size() > 1 ? files[0].path : destination(files[0]);
        if (write_copy(sources, to))
            ++copied;
        else
            failed = true;
    } else {
        for (const FoundEntry& f : files) {
            if (listed) put_text(shown_on(stdout, f.path) + "\n");
            if (write_copy({f.path}, destination(f)))
                ++copied;
            else
                failed = true;
        }
    }
    count_line(copied, "copied");
    return failed || copied == 0 ? 1 : 0;
}

} // namespace vosku::cmdproc
