// The current-directory services: the current directory and paths in their on-disk letter case,
// the home-relative and long-name forms, the directory that was current before the last change,
// and the CWD variable.
#pragma once

#include <cstddef>
#include <string>

#include "base/str_buffer.h"

namespace vosku {

class LocalVariables;

// Size of the buffers that hold a current-directory text (drive, ":" and path).
inline constexpr std::size_t directory_buffer_size = 260;

// Writes the current drive, ":" and its current directory in on-disk letter case with "/"
// separators ("C:/OS2/Apps", "C:/" for a root; only "C:" when the directory cannot be read) into
// `buffer` (at least directory_buffer_size bytes). Returns the terminating zero's address.
char* current_directory(char* buffer);

// Copies `path` into `buffer` (`size` bytes, cut to fit) with a leading drive kept, a leading
// separator as "\\", empty components dropped, and every component replaced by the name a
// directory search reports for it; components joined with "\\". Returns the end of the text.
char* true_case_path(const char* path, char* buffer, std::size_t size);

// Makes `path` absolute (drive, ":" and full path) in a work buffer of `size` bytes and writes it
// to `buffer` (`size` bytes) through true_case_path. Returns the end of the text.
char* full_true_case_path(char* buffer, const char* path, std::size_t size);

// "~" and the rest of `directory` when it begins with HOME (ASCII case folded, "\\" taken as
// "/"); null when HOME is unset or empty or does not match.
HeapString home_relative(const LocalVariables& variables, const char* directory);

// Writes the current directory in long-name form ("C:/OS2/Apps", "C:/" for a root, "C:" when it
// cannot be read) into `buffer` (at least directory_buffer_size bytes). Returns the end.
char* long_name_path(char* buffer);

// Size of the previous directory's buffer (the text is cut to one byte less).
inline constexpr std::size_t previous_directory_size = 260;

// What a session keeps of its directories: the one current before the last successful change
// (`cd -`), and the letter-case form of the current directory found last.
class DirectoryState {
public:
    // The directory current before the last successful change ("." at first).
    const char* previous() const { return previous_; }
    // Makes `directory` (cut to 259 bytes) the previous directory.
    void set_previous(const char* directory);

    // current_directory, the letter case looked up again only when the drive, its directory or
    // the host directory the drive stands for differ from the last call's: a directory renamed
    // meanwhile to another letter case by some other program keeps the case it was found with
    // until then. For prompts written before every line of piped input. The form is forgotten
    // when the drives' generation or the code page changes (platform/drives.h).
    char* kept_current_directory(char* buffer);

private:
    char previous_[previous_directory_size] = ".";
    // The key: the directory as the drive keeps it and the host directory the drive stands for.
    std::string kept_key_;
    std::string kept_form_;
    bool kept_ = false;
    // Nothing can have changed while the directories and the code page stay as they were.
    unsigned long kept_generation_ = 0;
    unsigned long kept_page_ = 0;
};

// Sets the local variable CWD to the current-directory text, or "(cannot get current dir)".
void update_cwd_variable(LocalVariables& variables);

} // namespace vosku
