// Program resolution for cmd.exe: the current directory and PATH, extensions, letter case, and
// the argument vector of a host program.
#include "base/text.h"
#include "cmdproc/output.h"
#include "cmdproc/processor.h"

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/pipeline.h"

#include <cstring>

namespace vosku::cmdproc {

namespace {

const char* const extensions[] = {".exe", ".cmd", ".com", ""};

bool has_directory_part(const std::string& name) {
    return name.find_first_of("\\/") != std::string::npos || (name.size() >= 2 && name[1] == ':');
}

// The file-name part has an extension: a "." after its first byte.
bool has_extension(const std::string& name) {
    std::size_t base = name.find_last_of("\\/:");
    base = base == std::string::npos ? 0 : base + 1;
    std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > base;
}

// Classifies a host file found for a command word; not_found when it cannot run.
Program classify(std::string host_path, bool batch_name) {
    Program p;
    HostFileKind kind = host_file_kind(host_path.c_str());
    if (batch_name) {
        if (kind != HostFileKind::regular && kind != HostFileKind::executable) return p;
        std::string head;
        read_host_file(host_path.c_str(), head, 2);
        p.kind = head == "/*" ? Program::rexx : Program::batch;
    } else {
        if (kind != HostFileKind::executable) return p;
        p.kind = Program::binary;
    }
    p.host_path = std::move(host_path);
    return p;
}

std::string base_name(const std::string& host_path) {
    std::size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

} // namespace

Program Processor::resolve(const std::string& name) const {
    if (name.empty()) return {};
    std::vector<std::string> names;
    if (has_extension(name)) {
        names.push_back(name);
        if (ends_with_ascii_nocase(name, ".exe")) names.push_back(name.substr(0, name.size() - 4));
    } else {
        for (const char* ext : extensions)
            names.push_back(name + ext);
    }

    // Directories searched, in OS/2 form; an empty entry is the current directory.
    std::vector<std::string> dirs;
    if (has_directory_part(name)) {
        dirs.push_back("");
    } else {
        dirs.push_back("");
        if (const char* path = sys_getenv("PATH")) {
            std::string_view list = path;
            while (!list.empty()) {
                std::size_t semi = list.find(';');
                std::string_view entry = list.substr(0, semi);
                if (!entry.empty()) dirs.emplace_back(entry);
                if (semi == std::string_view::npos) break;
                list.remove_prefix(semi + 1);
            }
        }
    }

    // Exact names everywhere first, then names in another letter case: a directory read is
    // only needed when the exact name is nowhere.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& dir : dirs) {
            std::string host_dir;
            if (!dir.empty() && to_host(dir.c_str(), host_dir) != 0) continue;
            for (const std::string& n : names) {
                std::string host;
                if (pass == 0) {
                    if (dir.empty()) {
                        if (has_directory_part(n)) {
                            if (to_host_lexical(n.c_str(), host) != 0) continue;
                        } else {
                            host = n;
                        }
                    } else {
                        host = host_dir == "/" ? "/" + n : host_dir + "/" + n;
                    }
                } else {
                    std::string os2 = dir.empty() ? n : dir + "\\" + n;
                    if (to_host(os2.c_str(), host) != 0) continue;
                }
                Program p = classify(host, ends_with_ascii_nocase(n, ".cmd"));
                if (p.kind == Program::not_found) continue;
                // A program found in the current directory is started by its full path.
                if (dir.empty() && !has_directory_part(n) && p.host_path[0] != '/') {
                    std::string full;
                    if (to_host_lexical(n.c_str(), full) == 0) p.host_path = full;
                }
                return p;
            }
        }
    }
    // A path that names a file that cannot be run: let the start say why.
    if (has_directory_part(name)) {
        std::string host;
        if (to_host(name.c_str(), host) == 0 &&
            host_file_kind(host.c_str()) == HostFileKind::regular)
            return Program{Program::binary, host};
    }
    return {};
}

std::vector<std::string> Processor::host_arguments(const Program& program,
                                                   const std::vector<Word>& words) const {
    std::vector<std::string> args;
    args.reserve(words.size());
    const std::string& typed = words[0].text;
    args.push_back(has_directory_part(typed) ? program.host_path : base_name(program.host_path));
    const char* off = sys_getenv("CMD_NOARGCONV");
    bool convert = off == nullptr || std::strcmp(off, "1") != 0;
    std::vector<std::string> matches;
    for (std::size_t i = 1; i < words.size(); ++i) {
        matches.clear();
        if (!convert || !words[i].wildcard || !expand_wildcard_word(words[i].text.c_str(), matches))
            matches.push_back(words[i].text);
        for (const std::string& word : matches) {
            std::string converted;
            host_argument(word.c_str(), converted);
            args.push_back(to_host_text(std::move(converted)));
        }
    }
    return args;
}

} // namespace vosku::cmdproc
