// The error stream of a built-in: descriptor 2 pointed where the statement's redirections send
// it for as long as the built-in runs.
#pragma once

namespace vosku {

class ArgList;

// While it lives, descriptor 2 goes where the statement sends its errors: to the file of "2>" or
// "2>>" (the null device for NUL), or where its output goes for "2>&1", ">&file" and "|&". The
// built-in's messages, and the programs it starts, write there. The destructor puts descriptor 2
// back, also when the built-in throws; it must run before the ArgList closes its streams, since
// a pipe's reader sees the end of its input only once descriptor 2 no longer holds the pipe.
class ErrorStream {
public:
    // Applies the redirection. When the target cannot be opened, error 13 is reported on the
    // unchanged error stream and ok() is false: the built-in is not to run.
    explicit ErrorStream(ArgList& args);
    ~ErrorStream();
    ErrorStream(const ErrorStream&) = delete;
    ErrorStream& operator=(const ErrorStream&) = delete;

    bool ok() const { return ok_; }

private:
    int saved_ = -1;     // copy of the descriptor 2 in place before
    bool moved_ = false; // descriptor 2 was changed
    bool ok_ = true;
};

} // namespace vosku
