// What the session keeps between lines: the status of the last line and the command processor's
// path.
#pragma once

namespace vosku {

// Full path of CMD.EXE found on PATH at start-up (empty before).
const char* command_processor_path();

// Sets the command processor path and puts "COMSPEC=" with it into the environment.
void set_command_processor_path(const char* path);

// Says on the error stream that the command processor could not be started, and the host's
// reason (the platform's last error): "vosku: C:\bin\cmd.exe: Permission denied".
void report_command_processor_failure();

// The status of the last line run for the user, which the prompt's $R shows: a line of the
// interactive loop (0 after an empty one) or of a running foreach body. Recorded here only.
class LastStatus {
public:
    int value() const { return value_; }
    void record(int status) { value_ = status; }

private:
    int value_ = 0;
};

} // namespace vosku
