// The REXX interpreter binding: Regina through its SAA interface, loaded when the first program
// runs (so that starting the shell costs nothing for it), or nothing when the build found no
// Regina.
#include "platform/rexx.h"

#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/program_search.h"
#include "platform/signal_dispositions.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"

#if VOSKU_HAVE_REXX
#include <csignal>
#include <dlfcn.h>
#define INCL_REXXSAA
#include <rexxsaa.h>
#endif

namespace vosku {

#if VOSKU_HAVE_REXX

namespace {

// The interpreter's entry points, from its shared library.
struct Regina {
    decltype(&::RexxStart) start = nullptr;
    decltype(&::RexxRegisterSubcomExe) register_environment = nullptr;
    decltype(&::RexxDeregisterSubcom) deregister_environment = nullptr;
    decltype(&::RexxRegisterFunctionExe) register_function = nullptr;
    decltype(&::RexxAllocateMemory) allocate = nullptr;
    decltype(&::RexxFreeMemory) free = nullptr;
    decltype(&::RexxRegisterExitExe) register_exit = nullptr;
    decltype(&::RexxQueryFunction) query_function = nullptr;
    decltype(&::RexxAddQueue) add_queue = nullptr;
    decltype(&::RexxQueryQueue) query_queue = nullptr;
    decltype(&::RexxPullQueue) pull_queue = nullptr;
    decltype(&::RexxVariablePool) variable_pool = nullptr;
};

// Regina installs handlers of its own for these signals when it first registers anything (Ctrl-C
// then halts the running program) and leaves them behind. Outside the interpreter the shell's
// handlers are in place: a keeper puts them back when it ends, and Regina's, taken when it
// installed them, are in place only while a program runs.
constexpr int kept_count = 3;
constexpr int kept_signals[kept_count] = {SIGHUP, SIGINT, SIGTERM};

// A subcommand handler gets no environment name from Regina, so each registered environment has
// an entry point of its own.
constexpr int environment_slots = 6;
struct EnvironmentSlot {
    std::string name;
    RexxCommandHandler handler = nullptr;
};

struct FunctionEntry {
    std::string name;
    RexxFunctionHandler handler = nullptr;
    bool os2_environment = true;
};

// The file's record: the interpreter's library and signal handlers, the handlers registered
// with it (which it keeps as long as the library is loaded), and the programs running now,
// innermost last (the OS/2 directory of each, where its external routines are looked for first).
struct RexxBindingState {
    bool load_tried = false;
    bool loaded = false;
    Regina entries;
    struct sigaction interpreter_actions[kept_count] = {};
    bool interpreter_action_known[kept_count] = {};
    EnvironmentSlot environments[environment_slots];
    std::vector<FunctionEntry> functions;
    std::vector<std::string> program_directories;
    // Programs of the process this one was forked from, which the interpreter's state still
    // holds as running: every program here starts as one started inside another.
    std::size_t inherited_programs = 0;
    bool exit_registered = false;
    RXSYSEXIT exit_list[2] = {};

    // For a child forked while programs run: they are not this process's, and the interpreter,
    // whose own state no reset puts back, keeps its registrations (the library, once loaded,
    // stays in the process with the handlers it installed, and the rest of the record tells
    // what that is) and thinks them running. The count of those only grows. The handlers are
    // the code of the program that registered them: the names stay registered with the
    // interpreter, and the program run next gives each of its own (the shell's "CMD" is not
    // cmd.exe's).
    void reset() {
        inherited_programs += program_directories.size();
        program_directories.clear();
        for (EnvironmentSlot& slot : environments)
            slot.handler = nullptr;
        for (FunctionEntry& entry : functions)
            entry.handler = nullptr;
    }
};
RexxBindingState state;

void reset_rexx() { state.reset(); }

const StateRecord rexx_record("platform/rexx", StateScope::platform, reset_rexx);

class SignalKeeper {
public:
    SignalKeeper() {
        for (int i = 0; i < kept_count; ++i)
            ::sigaction(kept_signals[i], nullptr, &saved[i]);
    }
    ~SignalKeeper() {
        take_interpreter_handlers();
        for (int i = 0; i < kept_count; ++i)
            ::sigaction(kept_signals[i], &saved[i], nullptr);
        forget_signal_dispositions();
    }
    SignalKeeper(const SignalKeeper&) = delete;
    SignalKeeper& operator=(const SignalKeeper&) = delete;

    // Puts the handlers that the interpreter installed earlier in place until the keeper ends.
    void use_interpreter_handlers() {
        take_interpreter_handlers();
        for (int i = 0; i < kept_count; ++i)
            if (state.interpreter_action_known[i])
                ::sigaction(kept_signals[i], &state.interpreter_actions[i], nullptr);
        // The interpreter's handlers, and whatever else it set, count until they are asked.
        forget_signal_dispositions();
    }

private:
    // Remembers a handler that differs from the shell's: the interpreter installed it.
    void take_interpreter_handlers() {
        for (int i = 0; i < kept_count; ++i) {
            struct sigaction now;
            if (::sigaction(kept_signals[i], nullptr, &now) != 0) continue;
            if (now.sa_handler == saved[i].sa_handler) continue;
            state.interpreter_actions[i] = now;
            state.interpreter_action_known[i] = true;
        }
    }

    struct sigaction saved[kept_count];
};

template <class Function> bool find_entry(void* library, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(::dlsym(library, name));
    return entry != nullptr;
}

// Loads the library once: the one the build found, else the same major version by name. Null
// when it cannot be loaded or lacks an entry point.
const Regina* regina() {
    if (!state.load_tried) {
        state.load_tried = true;
        const SignalKeeper keeper; // whatever loading the library installs
        const char* const names[] = {VOSKU_REGINA_LIBRARY, "libregina.so.3", "libregina.so"};
        void* library = nullptr;
        for (const char* name : names) {
            library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (library != nullptr) break;
        }
        Regina& entries = state.entries;
        state.loaded = library != nullptr && find_entry(library, "RexxStart", entries.start) &&
               find_entry(library, "RexxRegisterSubcomExe", entries.register_environment) &&
               find_entry(library, "RexxDeregisterSubcom", entries.deregister_environment) &&
               find_entry(library, "RexxRegisterFunctionExe", entries.register_function) &&
               find_entry(library, "RexxAllocateMemory", entries.allocate) &&
               find_entry(library, "RexxFreeMemory", entries.free) &&
               find_entry(library, "RexxRegisterExitExe", entries.register_exit) &&
               find_entry(library, "RexxQueryFunction", entries.query_function) &&
               find_entry(library, "RexxAddQueue", entries.add_queue) &&
               find_entry(library, "RexxQueryQueue", entries.query_queue) &&
               find_entry(library, "RexxPullQueue", entries.pull_queue) &&
               find_entry(library, "RexxVariablePool", entries.variable_pool);
    }
    return state.loaded ? &state.entries : nullptr;
}

// Gives a handler's result back to the interpreter: in place when it wrote into the offered
// buffer, copied into it when its own text fits, otherwise into storage the interpreter frees.
void hand_back(const RexxString& out, PRXSTRING result) {
    char* const offered = result->strptr;
    const ULONG size = offered != nullptr ? result->strlength : 0;
    if (out.pointer == offered && offered != nullptr) {
        result->strlength = out.length < size ? out.length : size;
        return;
    }
    if (out.pointer == nullptr) {
        result->strlength = 0;
        return;
    }
    if (out.length <= size) {
        std::memmove(offered, out.pointer, out.length);
        result->strlength = out.length;
        return;
    }
    auto* storage = static_cast<char*>(regina()->allocate(out.length));
    if (storage == nullptr) {
        result->strlength = 0;
        return;
    }
    std::memcpy(storage, out.pointer, out.length);
    result->strptr = storage;
    result->strlength = out.length;
}

RexxString offered_buffer(PRXSTRING result) {
    RexxString out;
    out.pointer = result->strptr;
    out.length = result->strptr != nullptr ? static_cast<std::uint32_t>(result->strlength) : 0;
    return out;
}

template <int Slot>
APIRET APIENTRY command_entry(PRXSTRING command, PUSHORT flags, PRXSTRING result) {
    RexxString text;
    text.pointer = command->strptr;
    text.length = command->strptr != nullptr ? static_cast<std::uint32_t>(command->strlength) : 0;
    RexxString out = offered_buffer(result);
    unsigned short condition = rexx_command_ok;
    environment_changed(); // the program may have set variables of the environment itself
    // The shell runs the command with its own form of the environment.
    const EnvironmentForm shell_form(false);
    const RexxCommandHandler handler = state.environments[Slot].handler;
    // A name the program running now registered no handler for (see reset) fails as unknown.
    const unsigned long code = handler != nullptr ? handler(text, &condition, &out) : 0;
    if (handler == nullptr) {
        condition = rexx_command_failure;
        out.pointer = const_cast<char*>("-3");
        out.length = 2;
    }
    *flags = condition;
    hand_back(out, result);
    return code;
}

RexxSubcomHandler* const command_entries[environment_slots] = {
    command_entry<0>, command_entry<1>, command_entry<2>,
    command_entry<3>, command_entry<4>, command_entry<5>};

bool same_name(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return a[i] == '\0' && i == b.size();
}

APIRET APIENTRY function_entry(PCSZ name, ULONG count, PRXSTRING arguments, PCSZ queue,
                               PRXSTRING result) {
    const FunctionEntry* found = nullptr;
    for (const FunctionEntry& entry : state.functions) {
        if (same_name(name, entry.name)) found = &entry;
    }
    if (found == nullptr || found->handler == nullptr) return 1;
    std::vector<RexxString> list(count);
    for (ULONG i = 0; i < count; ++i) {
        list[i].pointer = arguments[i].strptr;
        list[i].length =
            arguments[i].strptr != nullptr ? static_cast<std::uint32_t>(arguments[i].strlength) : 0;
    }
    RexxString out = offered_buffer(result);
    unsigned long code = 0;
    if (found->os2_environment) {
        environment_changed();
        const EnvironmentForm shell_form(false);
        code = found->handler(name, count, list.data(), queue, &out);
    } else {
        code = found->handler(name, count, list.data(), queue, &out);
    }
    hand_back(out, result);
    return code;
}

} // namespace

bool rexx_available() {
    return regina() != nullptr;
}

unsigned long rexx_register_environment(const char* name, RexxCommandHandler handler) {
    int slot = 0;
    while (slot < environment_slots && !state.environments[slot].name.empty() &&
           state.environments[slot].name != name) {
        ++slot;
    }
    if (regina() == nullptr) return RXSUBCOM_NOTINIT;
    if (slot == environment_slots) return RXSUBCOM_NOEMEM;
    if (!state.environments[slot].name.empty()) {
        // Registered with the interpreter before, by the program this process was forked from.
        if (state.environments[slot].handler != nullptr) return RXSUBCOM_DUP;
        state.environments[slot].handler = handler;
        return RXSUBCOM_OK;
    }
    state.environments[slot].name = name;
    state.environments[slot].handler = handler;
    const SignalKeeper keeper;
    const unsigned long code = regina()->register_environment(name, command_entries[slot], nullptr);
    if (code != RXSUBCOM_OK && code != RXSUBCOM_DUP) state.environments[slot] = EnvironmentSlot();
    return code;
}

unsigned long rexx_register_function(const char* name, RexxFunctionHandler handler,
                                     bool os2_environment) {
    if (regina() == nullptr) return RXFUNC_NOTINIT;
    for (FunctionEntry& entry : state.functions) {
        if (!same_name(name, entry.name)) continue;
        if (entry.handler != nullptr) return RXFUNC_DEFINED;
        // Registered with the interpreter before, by the program this process was forked from.
        entry.handler = handler;
        entry.os2_environment = os2_environment;
        return RXFUNC_OK;
    }
    const SignalKeeper keeper;
    const unsigned long code = regina()->register_function(name, function_entry);
    if (code == RXFUNC_OK) state.functions.push_back(FunctionEntry{name, handler, os2_environment});
    return code;
}

namespace {

// The OS/2 directory part of a program's name, with its final separator ("C:\src\"), or "".
std::string directory_of(const char* os2_name) {
    std::string name = os2_name != nullptr ? os2_name : "";
    const std::size_t end = name.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// Counts one running program, with the directory its external routines are looked for in first.
class RunningProgram {
public:
    explicit RunningProgram(const char* os2_name) {
        state.program_directories.push_back(directory_of(os2_name));
    }
    ~RunningProgram() {
        if (!state.program_directories.empty()) state.program_directories.pop_back();
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
};

LONG APIENTRY routine_exit(LONG function, LONG subfunction, PEXIT parameters);

// The exits every program runs with: the search for external routines.
PRXSYSEXIT program_exits() {
    if (!state.exit_registered) {
        const SignalKeeper keeper;
        const APIRET code = regina()->register_exit("VoskuRoutines", routine_exit, nullptr);
        state.exit_registered = code == RXEXIT_OK || code == RXEXIT_DUP;
    }
    if (!state.exit_registered) return nullptr;
    RXSYSEXIT* list = state.exit_list;
    list[0].sysexit_name = const_cast<char*>("VoskuRoutines");
    list[0].sysexit_code = RXFNC;
    list[1].sysexit_name = nullptr;
    list[1].sysexit_code = RXENDLST;
    return list;
}

// Finds the file of an external routine: the calling program's directory, the current
// directory, then PATH, letter case ignored; a name without an extension as "name.cmd", then
// with the extensions REXX programs have on Linux (".rexx", ".rex"), never as it is (a Linux
// program of that name is no routine). A name with a drive or directory part is taken where it
// stands.
bool find_routine(const std::string& name, FoundProgram& found) {
    static const char* const suffixes[] = {".cmd", ".rexx", ".rex", nullptr};
    static const char* const as_is[] = {"", nullptr};
    const bool directory_part = name.find_first_of("\\/:") != std::string::npos;
    const std::size_t base = name.find_last_of("\\/:");
    const std::size_t dot = name.rfind('.');
    const bool extension = dot != std::string::npos && (base == std::string::npos || dot > base);
    std::string list;
    if (!state.program_directories.empty() && !directory_part)
        list = state.program_directories.back();
    // The current directory, then PATH, after the caller's own directory.
    list += ";.";
    if (const char* path = sys_getenv("PATH")) {
        list += ';';
        list += path;
    }
    const ProgramRules rules{.suffixes = extension ? as_is : suffixes,
                             .current_directory_first = directory_part,
                             .letter_case = LetterCase::as_os2,
                             .test = ProgramTest::file};
    return find_program({name.c_str(), directory_part, extension, list.c_str()}, rules, found);
}

// The external-function exit: a routine that is no registered function and whose file is found
// runs here, its result handed back; anything else is left to the interpreter.
LONG APIENTRY routine_exit(LONG function, LONG subfunction, PEXIT parameters) {
    // Only the quiet program of forget_traced_line has this exit: its trace is not shown.
    if (function == RXSIO) return subfunction == RXSIOTRC ? RXEXIT_HANDLED : RXEXIT_NOT_HANDLED;
    if (function != RXFNC || subfunction != RXFNCCAL) return RXEXIT_NOT_HANDLED;
    auto* call = reinterpret_cast<RXFNCCAL_PARM*>(parameters);
    std::string name(reinterpret_cast<const char*>(call->rxfnc_name), call->rxfnc_namel);
    if (name.empty() || regina()->query_function(name.c_str()) == RXFUNC_OK)
        return RXEXIT_NOT_HANDLED;
    FoundProgram found;
    {
        environment_changed();
        const EnvironmentForm shell_form(false);
        std::string storage;
        const std::string os2_name(text_from_host(name, storage));
        if (!find_routine(os2_name, found)) return RXEXIT_NOT_HANDLED;
        // The routine is named by its full path, spelled as the directories hold it.
        char full[4200];
        if (sys_abspath(full, found.os2.c_str(), sizeof full) == NO_ERROR) found.os2 = full;
        std::string host;
        if (to_host(found.os2.c_str(), host) == NO_ERROR) {
            found.host = host;
            std::string os2;
            if (from_host(host.c_str(), os2) == NO_ERROR) found.os2 = os2;
        }
        for (char& c : found.os2)
            if (c == '/') c = '\\';
    }
    std::vector<RexxString> arguments(call->rxfnc_argc);
    for (USHORT i = 0; i < call->rxfnc_argc; ++i) {
        arguments[i].pointer = call->rxfnc_argv[i].strptr;
        arguments[i].length = static_cast<std::uint32_t>(call->rxfnc_argv[i].strlength);
    }
    RexxProgram program;
    program.name = found.os2.c_str();
    program.host_path = found.host.c_str();
    program.arguments = arguments.data();
    program.count = static_cast<int>(arguments.size());
    program.call = call->rxfnc_flags.rxffsub ? RexxCall::subroutine : RexxCall::function;
    char own[256];
    RexxString result;
    result.pointer = own;
    result.length = sizeof own;
    short code = 0;
    const long started = rexx_run(program, &code, &result);
    if (started != 0) {
        call->rxfnc_flags.rxfferr = 1;
        return RXEXIT_HANDLED;
    }
    if (result.pointer == nullptr) {
        call->rxfnc_retc.strptr = nullptr;
        call->rxfnc_retc.strlength = 0;
        return RXEXIT_HANDLED;
    }
    RexxString out = result;
    hand_back(out, &call->rxfnc_retc);
    if (result.pointer != own) rexx_free(result.pointer);
    return RXEXIT_HANDLED;
}

// Every line of the session queue of this thread's interpreter, in order; the queue is empty
// afterwards.
std::vector<std::string> take_queue() {
    std::vector<std::string> lines;
    for (;;) {
        RXSTRING data;
        data.strptr = nullptr;
        data.strlength = 0;
        DATETIME stamp;
        if (regina()->pull_queue(const_cast<char*>("SESSION"), &data, &stamp, RXQUEUE_NOWAIT) !=
            RXQUEUE_OK)
            break;
        lines.emplace_back(data.strptr != nullptr ? data.strptr : "",
                           data.strptr != nullptr ? data.strlength : 0);
        if (data.strptr != nullptr) regina()->free(data.strptr);
    }
    return lines;
}

void put_queue(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        RXSTRING data;
        data.strptr = const_cast<char*>(line.data());
        data.strlength = line.size();
        regina()->add_queue(const_cast<char*>("SESSION"), &data, RXQUEUE_FIFO);
    }
}

// The registrations of this process, made again for the interpreter of another thread (it
// keeps them for each thread).
void register_again() {
    const SignalKeeper keeper;
    for (int slot = 0; slot < environment_slots; ++slot) {
        if (!state.environments[slot].name.empty())
            regina()->register_environment(state.environments[slot].name.c_str(),
                                           command_entries[slot], nullptr);
    }
    for (const FunctionEntry& entry : state.functions)
        regina()->register_function(entry.name.c_str(), function_entry);
    if (state.exit_registered) regina()->register_exit("VoskuRoutines", routine_exit, nullptr);
}

// Runs `text` on this thread's interpreter as a program of its own whose result nobody reads:
// the small programs that put the interpreter's own state right before the user's program runs.
void run_unseen(PCSZ name, std::string text, PCSZ environment, PRXSYSEXIT exits) {
    RXSTRING instore[2];
    instore[0].strptr = text.data();
    instore[0].strlength = text.size();
    instore[1].strptr = nullptr;
    instore[1].strlength = 0;
    SHORT code = 0;
    RXSTRING out;
    out.strptr = nullptr;
    out.strlength = 0;
    regina()->start(0, nullptr, name, instore, environment, RXCOMMAND, exits, &code, &out);
    if (instore[1].strptr != nullptr) regina()->free(instore[1].strptr);
    if (out.strptr != nullptr) regina()->free(out.strptr);
}

// The interpreter serves some environments itself ("CMD" runs the command as a program found
// along PATH) and gives a handler registered under such a name only the commands of a program
// that starts with it as its environment: "ADDRESS CMD" in a program started with "VOSKU" would
// never reach ours. A program started with the name while no handler is registered for it drops
// the interpreter's own environment when it ends, for the rest of the thread. Each registered
// name is cleared so, once per thread, before the thread's first program; slots fill in order and
// stay, so those registered later are cleared before the next program.
void claim_environments() {
    thread_local int claimed = 0;
    for (; claimed < environment_slots && !state.environments[claimed].name.empty(); ++claimed) {
        const char* name = state.environments[claimed].name.c_str();
        regina()->deregister_environment(name, nullptr);
        run_unseen(name, "nop", name, nullptr);
        regina()->register_environment(name, command_entries[claimed], nullptr);
    }
}

// The interpreter gives a traced line its number only where the number differs from that of the
// line it traced last on this thread, in whichever program: the first traced line of a program
// went without its number when the program before had last traced a line of the same number. A
// program that traces one clause, quietly, on a line after all of the next program's makes the
// next one's first traced line differ.
void forget_traced_line(const RXSTRING& next_program) {
    // The exit that keeps the trace from showing, registered for this thread's interpreter (which
    // answers a repeat with RXEXIT_NOTREG).
    thread_local bool quiet_exit = false;
    if (!quiet_exit) {
        const APIRET code = regina()->register_exit("VoskuRoutines", routine_exit, nullptr);
        quiet_exit = code == RXEXIT_OK || code == RXEXIT_DUP || code == RXEXIT_NOTREG;
        if (!quiet_exit) return;
    }
    std::size_t lines = 1;
    for (ULONG i = 0; i < next_program.strlength; ++i)
        if (next_program.strptr[i] == '\n') ++lines;
    std::string text(lines, '\n');
    text += "trace a;nop";
    RXSYSEXIT exits[2];
    exits[0].sysexit_name = const_cast<char*>("VoskuRoutines");
    exits[0].sysexit_code = RXSIO;
    exits[1].sysexit_name = nullptr;
    exits[1].sysexit_code = RXENDLST;
    run_unseen("trace", std::move(text), nullptr, exits);
}

// The error of a program halted ("Program interrupted"), as RexxStart answers it, negated.
constexpr LONG halted_error = 4;

// Starts the interpreter. A program started while another runs (an external routine, a program
// a command runs) gets an interpreter of its own on a thread of its own, this one waiting for it:
// the interpreter does not keep the state of a program it is running across a start inside it
// (PARSE SOURCE in the caller then reads freed storage). The registrations are made there
// again, and the session queue goes with the program and comes back with what it left.
LONG start_interpreter(LONG count, PRXSTRING arguments, PCSZ name, PRXSTRING instore,
                       PCSZ environment, LONG call_type, PRXSYSEXIT exits, PSHORT code,
                       PRXSTRING out) {
    if (state.program_directories.size() + state.inherited_programs <= 1) {
        claim_environments();
        if (instore != nullptr) forget_traced_line(instore[0]);
        return regina()->start(count, arguments, name, instore, environment, call_type, exits,
                               code, out);
    }
    std::vector<std::string> queue = take_queue();
    LONG started = 0;
    // The interpreter's handlers halt the program of the thread a signal reaches: this one waits
    // with them blocked, so that Ctrl-C halts the program running now, not the one waiting for it.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    for (int signal_number : kept_signals)
        sigaddset(&stop_signals, signal_number);
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, &stop_signals, &mask);
    std::thread worker([&] {
        ::pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
        register_again();
        claim_environments();
        put_queue(queue);
        started = regina()->start(count, arguments, name, instore, environment, call_type, exits,
                                  code, out);
        queue = take_queue();
    });
    worker.join();
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    put_queue(queue);
    // A program halted by a signal (error 4) halts the program of this process that started it
    // too, as one Ctrl-C stops a script and the script it runs.
    if (started == -halted_error && state.program_directories.size() > 1) std::raise(SIGINT);
    return started;
}

// The program's text: the file up to a Ctrl-Z, which old editors put at the end.
bool read_program(const char* host_path, std::string& text) {
    if (!read_host_file(host_path, text, std::string::npos)) return false;
    const std::size_t eof = text.find('\x1a');
    if (eof != std::string::npos) text.resize(eof);
    return true;
}

} // namespace

long rexx_run(const RexxProgram& program, short* return_code, RexxString* result) {
    *return_code = 0;
    if (regina() == nullptr) return 1;
    std::string text;
    if (program.host_path == nullptr || !read_program(program.host_path, text)) return -3;
    RXSTRING instore[2];
    instore[0].strptr = text.data();
    instore[0].strlength = text.size();
    instore[1].strptr = nullptr;
    instore[1].strlength = 0;

    std::vector<RXSTRING> arguments(static_cast<std::size_t>(program.count > 0 ? program.count : 0));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        arguments[i].strptr = program.arguments[i].pointer;
        arguments[i].strlength = program.arguments[i].length;
    }
    const LONG call_type = program.call == RexxCall::command      ? RXCOMMAND
                           : program.call == RexxCall::subroutine ? RXSUBROUTINE
                                                                  : RXFUNCTION;
    RXSTRING out;
    out.strptr = result->pointer;
    out.strlength = result->length;
    SHORT code = 0;
    PRXSYSEXIT exits = program_exits();
    const RunningProgram running(program.name);
    SignalKeeper keeper;
    keeper.use_interpreter_handlers();
    // The programs the interpreter starts itself (ADDRESS SYSTEM, external routines found along
    // PATH) see the process environment: in host form while the program runs.
    const EnvironmentForm host_form(true);
    const auto started = static_cast<LONG>(start_interpreter(
        static_cast<LONG>(arguments.size()), arguments.empty() ? nullptr : arguments.data(),
        program.name, instore, program.environment, call_type, exits, &code, &out));
    // The program may have set variables of the process environment itself.
    environment_changed();
    if (instore[1].strptr != nullptr) regina()->free(instore[1].strptr);
    *return_code = code;
    result->pointer = out.strptr;
    result->length = out.strptr != nullptr ? static_cast<std::uint32_t>(out.strlength) : 0;
    return started;
}

long rexx_start(int count, const RexxString* arguments, const char* program,
                const char* environment, short* return_code, RexxString* result) {
    *return_code = 0;
    if (regina() == nullptr) return 1;
    std::string host;
    if (to_host(program, host) != 0) host = program;
    // A program run as a command takes one argument string.
    std::string joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0) joined += ' ';
        if (arguments[i].pointer != nullptr)
            joined.append(arguments[i].pointer, arguments[i].length);
    }
    RexxString argument;
    argument.pointer = joined.data();
    argument.length = static_cast<std::uint32_t>(joined.size());
    RexxProgram run;
    run.name = program;
    run.host_path = host.c_str();
    run.arguments = &argument;
    run.count = count > 0 ? 1 : 0;
    run.environment = environment;
    return rexx_run(run, return_code, result);
}

int rexx_depth() {
    return static_cast<int>(state.program_directories.size());
}

unsigned long rexx_queue_add(const char* queue, const char* data, std::size_t length, bool lifo) {
    if (regina() == nullptr) return RXQUEUE_NOTINIT;
    RXSTRING line;
    line.strptr = const_cast<char*>(data);
    line.strlength = length;
    std::string name = queue != nullptr && *queue != '\0' ? queue : "SESSION";
    return regina()->add_queue(name.data(), &line, lifo ? RXQUEUE_LIFO : RXQUEUE_FIFO);
}

unsigned long rexx_queued() {
    if (regina() == nullptr || state.program_directories.empty()) return 0;
    ULONG count = 0;
    if (regina()->query_queue(const_cast<char*>("SESSION"), &count) != RXQUEUE_OK) return 0;
    return count;
}

bool rexx_queue_pull(const char* queue, std::string& line) {
    if (regina() == nullptr) return false;
    std::string name = queue != nullptr && *queue != '\0' ? queue : "SESSION";
    RXSTRING data;
    data.strptr = nullptr;
    data.strlength = 0;
    DATETIME stamp;
    if (regina()->pull_queue(name.data(), &data, &stamp, RXQUEUE_NOWAIT) != RXQUEUE_OK) return false;
    line.assign(data.strptr != nullptr ? data.strptr : "", data.strptr != nullptr ? data.strlength : 0);
    if (data.strptr != nullptr) regina()->free(data.strptr);
    return true;
}

int rexx_fetch_variable(const char* name, std::string& value) {
    if (regina() == nullptr) return -1;
    SHVBLOCK block;
    std::memset(&block, 0, sizeof block);
    std::string symbol = name;
    block.shvname.strptr = symbol.data();
    block.shvname.strlength = symbol.size();
    block.shvnamelen = symbol.size();
    block.shvcode = RXSHV_SYFET;
    block.shvvalue.strptr = nullptr; // the interpreter allocates the value
    const ULONG code = regina()->variable_pool(&block);
    if ((block.shvret & (RXSHV_BADN | RXSHV_MEMFL)) != 0 || (code & ~ULONG(RXSHV_NEWV)) != 0) {
        if (block.shvvalue.strptr != nullptr) regina()->free(block.shvvalue.strptr);
        return -1;
    }
    value.assign(block.shvvalue.strptr != nullptr ? block.shvvalue.strptr : "",
                 block.shvvalue.strptr != nullptr ? block.shvvalue.strlength : 0);
    if (block.shvvalue.strptr != nullptr) regina()->free(block.shvvalue.strptr);
    return (block.shvret & RXSHV_NEWV) != 0 ? 1 : 0;
}

bool rexx_set_variable(const char* name, std::string_view value) {
    if (regina() == nullptr) return false;
    SHVBLOCK block;
    std::memset(&block, 0, sizeof block);
    std::string symbol = name;
    std::string text(value);
    block.shvname.strptr = symbol.data();
    block.shvname.strlength = symbol.size();
    block.shvvalue.strptr = text.data();
    block.shvvalue.strlength = text.size();
    block.shvcode = RXSHV_SYSET;
    regina()->variable_pool(&block);
    return (block.shvret & (RXSHV_BADN | RXSHV_MEMFL)) == 0;
}

bool rexx_function_registered(const char* name) {
    return regina() != nullptr && regina()->query_function(name) == RXFUNC_OK;
}

void rexx_free(void* memory) {
    if (memory != nullptr && regina() != nullptr) regina()->free(memory);
}

#else // no interpreter in this build

bool rexx_available() {
    return false;
}

unsigned long rexx_register_environment(const char*, RexxCommandHandler) {
    return 1;
}

unsigned long rexx_register_function(const char*, RexxFunctionHandler, bool) {
    return 1;
}

long rexx_run(const RexxProgram&, short* return_code, RexxString*) {
    *return_code = 0;
    return 1;
}

int rexx_depth() {
    return 0;
}

unsigned long rexx_queue_add(const char*, const char*, std::size_t, bool) {
    return 1;
}

unsigned long rexx_queued() {
    return 0;
}

bool rexx_queue_pull(const char*, std::string&) {
    return false;
}

int rexx_fetch_variable(const char*, std::string&) {
    return -1;
}

bool rexx_set_variable(const char*, std::string_view) {
    return false;
}

bool rexx_function_registered(const char*) {
    return false;
}

long rexx_start(int, const RexxString*, const char*, const char*, short* return_code, RexxString*) {
    *return_code = 0;
    return 1;
}

void rexx_free(void*) {}

#endif

// Each line of `input` (a trailing CR dropped) onto the queue, through whichever
// rexx_queue_add the build has.
unsigned long rexx_queue_lines(const char* queue, std::string_view input, bool lifo) {
    for (std::size_t pos = 0; pos < input.size();) {
        std::size_t end = input.find('\n', pos);
        if (end == std::string_view::npos) end = input.size();
        std::size_t length = end - pos;
        if (length > 0 && input[pos + length - 1] == '\r') --length;
        const unsigned long code = rexx_queue_add(queue, input.data() + pos, length, lifo);
        if (code != 0) return code;
        pos = end + 1;
    }
    return 0;
}

} // namespace vosku
