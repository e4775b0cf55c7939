// Finding a program by name in the current directory and along a ";" list of directories, by
// the caller's rules: the extensions tried and their order, whether the current directory comes
// first, how letter case is matched and what counts as found.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vosku {

struct FoundProgram;

enum class LetterCase {
    as_os2,      // each candidate looked up as OS/2 names are: exact, else in any letter case;
                 // in a place (not a name's own directory part) the exact and the lower-case
                 // spelling are tried first, and the place is read only when both are missing
    exact_first, // every place with the name spelled exactly first, then every place as_os2
};

enum class ProgramTest {
    file,                // any entry but a directory (a name with "*" or "?" never is)
    executable,          // a regular file the user may run
    executable_or_batch, // as executable; a name ending in ".cmd" or ".bat" need only be a
                         // regular file
};

struct ProgramRules {
    const char* const* suffixes;         // appended in turn to a name without an extension, ""
                                         // for the name itself; ends with a null pointer
    bool exe_also_bare = false;          // a name ending in ".exe" is tried without it after
    bool current_directory_first = true; // a name without a directory part is tried where it
                                         // stands (the current directory) before the list
    bool empty_entry_is_root = false;    // an empty entry of the list stands for "\" (the one
                                         // after a trailing ";" excepted); else it is skipped
    LetterCase letter_case = LetterCase::as_os2;
    ProgramTest test = ProgramTest::executable;
    std::size_t room = 0; // a candidate whose OS/2 form (with its terminator) does not fit into
                          // this many bytes is skipped; 0: no bound
    // Asked about each candidate that passes the test: one it refuses is skipped and the search
    // goes on. Empty: every candidate is taken.
    std::function<bool(const FoundProgram&)> accept = nullptr;
};

struct ProgramQuery {
    const char* name;
    bool has_directory_part; // by the caller's reading: the name is tried only where it stands
    bool has_extension;      // by the caller's reading: tried as it is, not with the suffixes
    const char* list;        // the ";" list of OS/2 directories (PATH's value), or null
};

struct FoundProgram {
    std::string os2;      // the candidate: the list entry, "\" unless it ends in one, the name
    std::string host;     // the host path tested; relative to the working directory for a name
                          // found exactly where it stands without a directory part
    int suffix = -1;      // the index of the suffix appended; -1 for the name as it is (or
                          // without its ".exe")
    bool in_list = false; // found in an entry of the list
};

// Why a program the search found is not to be started.
enum class ProgramDistrust {
    none,
    owned_by_other,           // the file belongs to another user (not the user, not root)
    writable_by_others,       // others may write the file (for the command processor: its group
                              // or others)
    directory_owned_by_other, // the directory holding it belongs to another user
    directory_writable,       // every user may write into that directory
    unchecked,                // the status of either cannot be had
};

// A program found where the name stands, in the current directory: it runs as the user only
// when neither it nor that directory belongs to another user or may be written by everyone, so
// that a file someone else put into a directory never runs in place of the system's program.
ProgramDistrust current_directory_distrust(const FoundProgram& found);

// The command processor runs every line of the session: it must belong to the user or root and
// be writable by neither its group nor others.
ProgramDistrust command_processor_distrust(const FoundProgram& found);

// True when `name` ends in ".exe", letter case ignored.
bool ends_with_exe(const char* name);

// The first candidate that passes the rules' test. In each letter-case pass (the exact one over
// every place first when the rules say so) the places come in order, where the name stands and
// then the list's entries, and in each place the forms of the name: with each suffix in turn, or
// as it is and then without its ".exe". False when no candidate passes.
[[nodiscard]] bool find_program(const ProgramQuery& query, const ProgramRules& rules,
                                FoundProgram& found);

} // namespace vosku
