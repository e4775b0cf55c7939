// The process environment in OS/2 form, and the host form handed to every child.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/os2_types.h"

namespace vosku {

// Converts the host environment into OS/2 form: PATH and CDPATH from ":"-separated host
// directories to ";"-separated OS/2 paths, HOME from a host path to an OS/2 path; every value's
// text into the process code page (transcode.h; byte for byte when nothing is converted).
// Called once by platform_init() before anything reads the environment.
void environment_init();

// Reads a variable of the OS/2-form environment (exact name); null when unset.
const char* sys_getenv(const char* name);

// Sets a variable from "NAME=value" (the text is copied); "NAME" without "=" removes it.
// ERROR_INVALID_PARAMETER for an empty name.
APIRET sys_putenv(const char* assignment);

// Sets NAME to value (overwriting only when `overwrite`); removes NAME.
// ERROR_INVALID_PARAMETER for an empty name or one containing "=".
APIRET sys_setenv(const char* name, const char* value, bool overwrite = true);
APIRET sys_unsetenv(const char* name);

// A count that changes whenever the environment is changed through the functions above, so a
// value derived from variables can be kept until it does. Code that changes the process
// environment by other means (an embedded interpreter) calls environment_changed() afterwards.
unsigned long environment_generation();
void environment_changed();

// The same for the one variable NAME (exact case): a count that changes whenever NAME is set or
// removed through the functions above, or the environment is changed as a whole or by other
// means. Meant for the few names a value is derived from (COLUMNS and LINES).
unsigned long variable_generation(const char* name);

// Every "NAME=value" of the OS/2-form environment, ended by a null pointer. Valid until the
// environment next changes.
char* const* sys_environ();

// ";"-separated OS/2 path list to ":"-separated host list and back. Entries that cannot be
// converted are kept as they are.
std::string path_list_to_host(const char* os2_list);
std::string path_list_to_os2(const char* host_list);

// The host path of `program` in the first directory of PATH where it is a regular file the user
// may execute, or empty. No extension is tried and letter case is exact: for the host's own tools
// (clipboard programs, xdg-open), which are looked for by their Linux names.
std::string host_program_on_path(const char* program);

// The environment in host form for a child: PATH, CDPATH and HOME converted back, PWD the host
// working directory and OLDPWD the one before it (the inherited values until the layer knows
// them), every other value's text into the host encoding, VOSKU_CODEPAGE set to the process code
// page, VOSKU_DRIVES kept. A variable whose host value was not ASCII and that the shell left
// unchanged goes back as it came, byte for byte (also characters the code page could not hold).
// It is made once for each state of the environment, the working directory, the drives'
// directories and the code page, and shared by every child started while they stay as they were.
class HostEnvironment {
public:
    HostEnvironment();
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;
    // Null-terminated "NAME=value" array for execve; valid while this object lives.
    char* const* envp() const { return form->pointers.data(); }

    struct Form {
        std::vector<std::string> entries;
        std::vector<char*> pointers;
    };

private:
    std::shared_ptr<const Form> form;
};

// True when a program started from here with the HostEnvironment would take back the
// environment this process holds: every value read back into the OS/2 form is the value held
// here (the drives as a start finds them, see drives.h, and the host encoding the same), so that
// the command processor started so reads what this process reads.
bool environment_as_a_start_finds_it();

// The entries of `environment` in the order a program started from here with them passes them on
// in its own HostEnvironment: the variables it makes itself (PWD and VOSKU_CODEPAGE; OLDPWD it
// has no directory before for) after the others. Valid while `environment` lives.
std::vector<char*> entries_as_a_start_passes_them_on(const HostEnvironment& environment);

// Puts the process environment itself into host form (true), as HostEnvironment gives it, or
// into the shell's OS/2 form (false) for as long as it lives, then back into the form it had.
// For an embedded interpreter that starts programs with the process environment: host form
// while it runs, the OS/2 form again while it calls back into the shell. Variables set in
// either form are kept across the switches.
class EnvironmentForm {
public:
    explicit EnvironmentForm(bool host_form);
    ~EnvironmentForm();
    EnvironmentForm(const EnvironmentForm&) = delete;
    EnvironmentForm& operator=(const EnvironmentForm&) = delete;

private:
    bool was_host_form;
};

} // namespace vosku
