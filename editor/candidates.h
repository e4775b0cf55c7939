// Completion candidates: finding the word before the cursor, splitting it into directory and
// prefix, and gathering the file, command and other names that may stand there.
#pragma once

#include <string>
#include <vector>

#include "session/dirscan.h"

namespace vosku {

struct Session;

constexpr int candidate_text_size = 260;

// Kinds of a candidate list.
constexpr int CANDIDATES_COMMAND_PATH = 1; // command completion of a word with a path
constexpr int CANDIDATES_FILE = 2;         // file completion
constexpr int CANDIDATES_COMMAND = 3;      // command completion of a plain name

// The candidates of one completion, owned by the list (a FileList sorted in byte order).
class CandidateList : public FileList {
public:
    char dir[candidate_text_size] = {};    // directory to scan, built from the word
    char prefix[candidate_text_size] = {}; // what candidate names must begin with
    int prefix_len = 0;
    int max_len = 0;       // length of the longest candidate name
    char separator = 0;    // "\\" or "/" as the user typed it last, or 0
    int kind = 0;          // CANDIDATES_*
    bool overlong = false; // the word did not fit dir or prefix: no candidates
};

// The start of the word that ends at pos in line (len bytes; kind tells two-column units, may be
// null). Words end at white space and, when not the last byte of the line, at the characters of
// `stop` (the NOTPATHCHAR value, may be null); a leading "<" or ">" is not part of a word; text
// between double quotes does not end a word. Never beyond pos.
int word_start(const char* line, const unsigned char* kind, int len, int pos, const char* stop);

// Splits word into list.dir and list.prefix (HOME, SYSTEM_INI, "~" and "..." rewritten);
// returns the separator found: "\\", "/", ":" or "~", or 0 for none. Sets list.separator,
// list.prefix_len and list.overlong.
char split_word(const Session& session, CandidateList& list, const char* word);

// Adds the entries of list.dir that begin with list.prefix (ignoring case): with executables
// only, directories (when with_directories) and runnable files; hidden entries only under
// complete_hidden and names ending in "~" only under complete_tilda. Returns list.count.
int scan_directory(Session& session, CandidateList& list, bool executables_only,
                   bool with_directories);

// File and directory names for word; the list is sorted and free of duplicates. Returns count.
int complete_file(Session& session, CandidateList& list, const char* word);

// Command names for word: executables and directories of its directory when it has a path, else
// the command-name cache and the runnable files and directories of the current directory.
// Sorted, free of duplicates. Returns count.
int complete_command(Session& session, CandidateList& list, const char* word);

// Adds a candidate that is no file when name begins with list.prefix (ignoring case): 0 added,
// -1 not (or memory short).
[[nodiscard]] int add_name(CandidateList& list, const char* name);

// Adds every entry matching the wildcard pattern; the number added.
int add_wildcard_matches(CandidateList& list, const char* pattern);

// Sorts in byte order and removes every entry whose text after prefix_len equals the previous
// one's.
void sort_candidates(CandidateList& list);

// The shortest candidate (among equally long ones the last directory, else the first name);
// null for an empty list.
const FileEntry* shortest_candidate(const CandidateList& list);

// One candidate name, not owned.
struct CandidateName {
    const char* name; // terminated
    int length;
    bool is_directory;
};

// The file names for word as complete_file finds them, but in the order of the directory's
// search and with duplicates: list gets its dir, prefix and separator as split_word sets them
// and no entries. The names stay valid until the next directory is read.
void file_candidate_names(Session& session, CandidateList& list, const char* word,
                          std::vector<CandidateName>& names);

// What completing a word takes of its candidates, found without sorting them.
struct CandidateSummary {
    int count = 0;           // 0, 1, or 2 for two and more
    bool needs_list = false; // a directory is among the shortest: only the sorted list tells which
    CandidateName shortest{};
    std::string common;
};

// For candidates `names` of a word whose prefix is `prefix_len` bytes long, what sort_candidates
// followed by common_continuation and shortest_candidate give: whether the sorted list without
// duplicates holds none, one or more, its shortest candidate and the common continuation; unless
// a directory is among the shortest names (`needs_list`), when only the sorted list tells.
CandidateSummary summarize_candidates(const std::vector<CandidateName>& names, int prefix_len);

// The longest text every candidate has after its first prefix_len bytes (single-byte characters
// compared without ASCII case), in the letter case of the shortest candidate, which is stored in
// *shortest when given (at most 263 bytes, never half a double-byte character); empty for an
// empty list.
std::string common_continuation(const CandidateList& list, const FileEntry** shortest = nullptr);

// The character put after a completed directory: the separator typed, else the one of the option
// complete_tail_slash.
char directory_separator(const CandidateList& list);

} // namespace vosku
