// Inside the platform layer only: each part's state put back as a process started fresh finds
// it, for a child that runs a program linked into this one instead of starting that program's
// file (process.h, set_own_command_processor). Each is called once, in the child, before the
// program's own platform_init().
#pragma once

#include <string>

namespace vosku {

void forget_initialization();   // init.cpp: platform_init() runs again
void forget_keyboard();         // keyboard.cpp: no raw mode, handlers or keys read ahead
void forget_terminal_groups();  // console.cpp: the terminal taken by nobody
void forget_standard_streams(); // text_streams.cpp: the C library's own streams, nothing read
void forget_environment_form(); // environment.cpp: the OS/2 form, nothing saved
void forget_last_error();       // host_errors.cpp
// process.cpp: the disposition of `signal` may have been changed from the default by this
// layer, or (forget_signal_dispositions) by anything else since the dispositions were last asked.
void note_signal_disposition(int signal);
// process.cpp: `handler` installed for `signal` with `flags` and an empty mask, and noted.
void install_signal_handler(int signal, void (*handler)(int), int flags);
void forget_signal_dispositions();
// pipeline.cpp: self_path() answers `host_path` (the program's file) from now on.
void set_self_path(const std::string& host_path);

} // namespace vosku
