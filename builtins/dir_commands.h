// The directory commands (cd, cds, chdir, pwd, pushd, popd, dirs) over the session's previous
// directory and directory stack, and the CWD variable.
#pragma once

#include <cstdio>

#include <cstddef>

namespace vosku {

class ArgList;
struct Session;

// Search flags of cd_core.
inline constexpr unsigned CD_PATH = 1;            // try the entries of CDPATH after a failure
inline constexpr unsigned CD_SHORT_SUBSTRING = 2; // abbreviated components under CDSHORT, prefix
                                                  // then substring
inline constexpr unsigned CD_SHORT_PREFIX = 4;    // as above, prefix only
inline constexpr unsigned CD_PREVIOUS = 8;        // the target is the previous directory

// Changes drive (when `path` has one, which must exist: else error 0 with prefix `path`) and
// directory; sets CWD of `session` on success. 0 on success, else the reason (ERROR_ACCESS_DENIED,
// ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE...).
[[nodiscard]] int change_dir(Session& session, const char* path);

// The cd search over the arguments of `args` (options -p -s -t -, directory words) with `flags`
// preset; reports its own errors. 0 or -1.
int cd_core(Session& session, ArgList& args, unsigned flags);

// Lists the current directory and the session's stack to open_output(args), paths under HOME in
// "~" form; verbose: one numbered line each. 0, or 1 when there is no output stream (error 13
// reported).
int print_dir_stack(Session& session, ArgList& args, bool verbose);

// The built-ins cd, cds and chdir.
int cmd_cd(Session& session, std::FILE* source, ArgList& args);
// The built-in dirs: lists the directory stack.
int cmd_dirs(Session& session, std::FILE* source, ArgList& args);
// The built-in pwd: writes the current directory.
int cmd_pwd(Session& session, std::FILE* source, ArgList& args);
// The built-in pushd.
int cmd_pushd(Session& session, std::FILE* source, ArgList& args);
// The built-in popd.
int cmd_popd(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
