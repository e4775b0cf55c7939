// The command processor of the session: where start-up looks for it and which file it takes.
#include "core/command_processor.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/program_search.h"
#include "platform/transcode.h"
#include "session/local_variables.h"
#include "session/session_state.h"
#include "shellstate/command_search.h"
#include "statement/session.h"

namespace vosku {
namespace {

// COMSPEC names the command processor wherever the shell and its programs go later: the path
// found (relative when PATH holds "." or a relative entry) is made absolute, with "\"
// separators and the letter case of the disk. One that does not fit stays as found.
void absolute_command_path(char* buffer, std::size_t size) {
    char full[comspec_path_size];
    if (sys_fullpath(full, buffer, sizeof full) != NO_ERROR) return;
    const std::size_t length = std::strlen(full);
    if (length >= size) return;
    for (std::size_t i = 0; i < length; ++i) {
        if (is_lead_byte(full[i]) && full[i + 1] != '\0')
            ++i;
        else if (full[i] == '/')
            full[i] = '\\';
    }
    std::memcpy(buffer, full, length + 1);
}

// Every line of the session runs through this file: one that someone else could have put there
// or changed is named with the reason and not taken.
bool trusted_processor(const FoundProgram& candidate, const std::string& shown) {
    switch (command_processor_distrust(candidate)) {
    case ProgramDistrust::none:
        return true;
    case ProgramDistrust::owned_by_other:
        report(msg_script_not_owned, "vosku", shown.c_str());
        return false;
    case ProgramDistrust::writable_by_others:
        report(msg_script_writable, "vosku", shown.c_str());
        return false;
    default:
        report(msg_script_unchecked, "vosku", shown.c_str());
        return false;
    }
}

// The name of the candidate as the file found is spelled on disk. Making the path absolute then
// finds the name as written, without reading its directory again, and names the file whose trust
// was checked even where the directory also holds another spelling of it (the lookup of a path
// takes the first spelling byte-wise, the program search the lower-case one first).
void spell_as_found(FoundProgram& found, std::string_view name) {
    const std::size_t slash = found.host.rfind('/');
    const std::string_view disk =
        std::string_view(found.host).substr(slash == std::string::npos ? 0 : slash + 1);
    if (disk.size() != name.size() || !std::string_view(found.os2).ends_with(name) ||
        !is_ascii(disk.data(), disk.size()) || !equal_ascii_nocase(disk, name))
        return;
    found.os2.replace(found.os2.size() - name.size(), name.size(), disk);
}

} // namespace

bool find_command_processor(const Session& session, char* buffer, std::size_t size) {
    // Along PATH, each entry as search_command takes it, but never where the shell stands first:
    // a cmd.exe in a directory someone unpacked would run every line of the session.
    static const char* const suffixes[] = {"", nullptr};
    const ProgramRules rules{.suffixes = suffixes,
                             .current_directory_first = false,
                             .empty_entry_is_root = true,
                             .test = ProgramTest::file,
                             .room = size,
                             .accept = [](const FoundProgram& candidate) {
                                 return trusted_processor(candidate, candidate.os2);
                             }};
    FoundProgram found;
    static constexpr std::string_view name = "CMD.EXE";
    if (find_program({name.data(), false, true, session.variables.get("PATH")}, rules, found)) {
        spell_as_found(found, name);
        std::memcpy(buffer, found.os2.c_str(), found.os2.size() + 1);
        absolute_command_path(buffer, size);
        return true;
    }
    // Else the cmd.exe installed next to this program, so that a shell started by its full path
    // from an installation directory that is not on PATH still runs.
    std::string self = self_path();
    std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) return false;
    std::string os2;
    FoundProgram beside;
    beside.host = self.substr(0, slash + 1) + "cmd.exe";
    if (host_file_kind(beside.host.c_str()) != HostFileKind::executable ||
        from_host(beside.host.c_str(), os2) != NO_ERROR || os2.size() >= size ||
        !trusted_processor(beside, os2))
        return false;
    std::memcpy(buffer, os2.c_str(), os2.size() + 1);
    return true;
}

} // namespace vosku
