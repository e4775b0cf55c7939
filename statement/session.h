// The Session record: the state of one session of the shell, what its lines change and what it
// keeps between them. core/ owns the one instance of a running shell and hands it to run_line,
// which hands it to every built-in; a test or a fuzz input starts from a fresh one.
//
// It is defined here, at the lowest layer that can hold it: its parts that belong to lower
// layers are their own records (base/, session/, statement/), composed; the parts of the
// executor and of the commands that run lines inside lines are plain data below.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "base/script_lines.h"
#include "base/str_buffer.h"
#include "session/current_directory.h"
#include "session/dir_stack.h"
#include "session/directory_names.h"
#include "session/local_variables.h"
#include "session/screen_size.h"
#include "session/session_state.h"
#include "statement/arglist.h"
#include "statement/builtin_lookup.h"

namespace vosku {

struct LineTemplate; // builtins/foreach_template.h

// The texts the passes write (exec/executor.cpp), two for each line being run (a pass reads one
// and writes the other), kept for the next line at the same depth: a line run from inside a line
// (a foreach body, a sourced file, a hotkey) has its own pair.
struct PassBuffers {
    std::vector<std::unique_ptr<StrBuffer[]>> texts;     // a pair for each depth
    std::vector<std::unique_ptr<PreparedLine>> prepared; // how the alias pass's text parses
    std::size_t depth = 0;                               // lines being run now
};

// What the foreach commands running now share (builtins/foreach.cpp).
struct ForeachState {
    // Lines of a body and, for each, how far below it the end line of the foreach it starts
    // stands (-1 for a line that starts none).
    struct Body {
        const char* const* lines = nullptr;
        const long* nested_span = nullptr;
        LineTemplate* templates = nullptr; // the lines' "$" references, found once (foreach)
        std::size_t count = 0;
    };
    // The body of a loop nested in a running body, handed to the foreach that the outer loop's
    // line runs, so that it takes its lines from the outer body instead of its command source.
    struct NestedBody {
        Body body;
        const char* end_line;
    };

    int nesting = 0;    // foreach commands running now, one inside the body of another
    unsigned flags = 0; // of the foreach started last: a nested one's stay for the outer loop
    const NestedBody* pending_nested = nullptr;
    StrBuffer* printed_lines = nullptr; // where the running loop gathers the lines -n prints
};

struct Session {
    // A session whose lines know the built-ins of `builtins` (static, in its listed order).
    explicit Session(std::span<const Command> builtins = {}) : builtins(builtins) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // What its lines set and read.
    LocalVariables variables;   // `let` variables (and CWD) over the environment
    LastStatus last_status;     // of the last line run for the user ($R)
    int exit_status = 0;        // what the last `exit` asked the session to end with (0 to 255)
    DirectoryState directories; // the previous directory, the kept form of the current one
    DirStack dir_stack;         // of pushd and popd
    ScreenState screen;         // the console size
    BuiltinLookup builtins;     // the built-in table and its lookup

    // What the executor keeps for the lines it runs.
    PassBuffers pass_buffers;

    // The commands that run lines inside lines.
    ScriptChain scripts;    // the scripts and piped input being read
    int source_nesting = 0; // source commands running now (editor/source.cpp)
    ForeachState foreach;

    // What completion keeps.
    DirectoryNamesCache directory_names; // the names of the directory listed last
};

} // namespace vosku
