// Program resolution for cmd.exe: the current directory and PATH, extensions, letter case, and
// the argument vector of a host program.
#include "cmdproc/processor.h"

#include "base/text.h"
#include "base/visible_text.h"
#include "cmdproc/output.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/program_search.h"

#include <cstdio>
#include <cstring>

namespace vosku::cmdproc {

namespace {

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

std::string base_name(const std::string& host_path) {
    std::size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

const char* distrust_text(ProgramDistrust why) {
    switch (why) {
    case ProgramDistrust::owned_by_other:
        return "belongs to another user";
    case ProgramDistrust::writable_by_others:
        return "may be changed by every user";
    case ProgramDistrust::directory_owned_by_other:
        return "lies in a directory of another user";
    case ProgramDistrust::directory_writable:
        return "lies in a directory every user may write";
    default:
        return "cannot be checked";
    }
}

// One line: which file of the current directory was not run, and why.
void report_refused(const std::string& os2, ProgramDistrust why) {
    std::fflush(stdout);
    put_text("SYS0005: Access is denied: " + shown_on(stderr, os2) +
                 " in the current directory " + distrust_text(why) + ": not run.\n",
             stderr);
}

} // namespace

Program Processor::resolve(const std::string& name, ProgramDistrust* refusal_seen) const {
    if (name.empty()) return {};
    // The current directory and then PATH (a name with a directory part where it stands only),
    // with the extensions when the name has none (.bat after the others, as the build
    // scripts of the DOS world are named); exact names everywhere first, then names in
    // another letter case: a directory read is only needed when the exact name is nowhere.
    // CMD_PATHONLY=1 leaves the current directory out. A program there that belongs to another
    // user or that everyone may write, or that lies in such a directory, is passed over (named
    // once, with the reason) for the one along PATH.
    static const char* const suffixes[] = {".exe", ".cmd", ".com", ".bat", "", nullptr};
    const bool directory_part = has_directory_part(name);
    FoundProgram refused;
    ProgramDistrust refusal = ProgramDistrust::none;
    const char* path_only = sys_getenv("CMD_PATHONLY");
    const ProgramRules rules{
        .suffixes = suffixes,
        .exe_also_bare = true,
        .current_directory_first = path_only == nullptr || std::strcmp(path_only, "1") != 0,
        .letter_case = LetterCase::exact_first,
        .test = ProgramTest::executable_or_batch,
        .accept = [&](const FoundProgram& candidate) {
            if (candidate.in_list || directory_part) return true;
            const ProgramDistrust why = current_directory_distrust(candidate);
            if (why == ProgramDistrust::none) return true;
            if (refusal == ProgramDistrust::none) {
                refusal = why;
                refused = candidate;
            }
            return false;
        }};
    FoundProgram found;
    const bool any =
        find_program({name.c_str(), directory_part, has_extension(name), sys_getenv("PATH")},
                     rules, found);
    if (refusal_seen != nullptr)
        *refusal_seen = refusal;
    else if (refusal != ProgramDistrust::none)
        report_refused(refused.os2, refusal);
    if (any) {
        Program p{Program::binary, std::move(found.host)};
        if (ends_with_ascii_nocase(found.os2, ".cmd")) {
            std::string head;
            read_host_file(p.host_path.c_str(), head, 2);
            p.kind = head == "/*" ? Program::rexx : Program::batch;
        } else if (ends_with_ascii_nocase(found.os2, ".bat")) {
            p.kind = Program::batch;
        }
        // A program found in the current directory is started by its full path.
        if (!found.in_list && !directory_part && p.host_path[0] != '/') {
            std::string full;
            if (to_host_lexical(found.os2.c_str(), full) == 0) p.host_path = full;
        }
        return p;
    }
    // A path that names a file that cannot be run: let the start say why (status 126). A
    // directory cannot run either.
    if (has_directory_part(name)) {
        std::string host;
        if (to_host(name.c_str(), host) == 0) {
            HostFileKind kind = host_file_kind(host.c_str());
            if (kind == HostFileKind::regular) return Program{Program::binary, host};
            if (kind == HostFileKind::directory) return Program{Program::not_runnable, host};
        }
    }
    return {};
}

std::vector<std::string> Processor::host_arguments(const Program& program,
                                                   const std::vector<Word>& words,
                                                   ArgumentForm form) const {
    std::vector<std::string> args;
    args.reserve(words.size());
    const std::string& typed = words[0].text;
    args.push_back(has_directory_part(typed) ? program.host_path : base_name(program.host_path));
    if (form == ArgumentForm::as_given) {
        for (std::size_t i = 1; i < words.size(); ++i)
            args.push_back(to_host_text(words[i].text));
        return args;
    }
    const char* off = sys_getenv("CMD_NOARGCONV");
    bool convert = off == nullptr || std::strcmp(off, "1") != 0;
    // Both give host text: a wildcard's matches as the directory holds them.
    for (std::size_t i = 1; i < words.size(); ++i) {
        // The names a wildcard matched are names on disk, whatever quotes the pattern had.
        if (convert && words[i].wildcard && expand_wildcard_word(words[i].text.c_str(), args))
            continue;
        std::string converted;
        host_argument(words[i].text.c_str(), converted, words[i].quotes_in_it);
        args.push_back(std::move(converted));
    }
    return args;
}

} // namespace vosku::cmdproc
