// The REXX interpreter binding: Regina through its SAA interface, loaded when the first program
// runs (so that starting the shell costs nothing for it), or nothing when the build found no
// Regina.
#include "platform/rexx.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/signal_dispositions.h"
#include "platform/state_registry.h"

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
    decltype(&::RexxRegisterFunctionExe) register_function = nullptr;
    decltype(&::RexxAllocateMemory) allocate = nullptr;
    decltype(&::RexxFreeMemory) free = nullptr;
};

// Regina installs handlers of its own for these signals when it first registers anything (Ctrl-C
// then halts the running program) and leaves them behind. Outside the interpreter the shell's
// handlers are in place: a keeper puts them back when it ends, and Regina's, taken when it
// installed them, are in place only while a program runs.
constexpr int kept_count = 3;
constexpr int kept_signals[kept_count] = {SIGHUP, SIGINT, SIGTERM};

// A subcommand handler gets no environment name from Regina, so each registered environment has
// an entry point of its own.
constexpr int environment_slots = 4;
struct EnvironmentSlot {
    std::string name;
    RexxCommandHandler handler = nullptr;
};

struct FunctionEntry {
    std::string name;
    RexxFunctionHandler handler = nullptr;
};

// The file's record.
struct Rexx {
    bool load_tried = false;
    bool loaded = false;
    Regina entries;
    struct sigaction interpreter_actions[kept_count] = {};
    bool interpreter_action_known[kept_count] = {};
    EnvironmentSlot environments[environment_slots];
    std::vector<FunctionEntry> functions;
};
Rexx rexx;

// Nothing to put back: the interpreter's library, once loaded, stays in the process with what
// was registered in it and the handlers it installed, and this record tells what that is. A
// forked child that runs cmd.exe finds the registrations of RexxUtil made already.
void reset_rexx() {}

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
            if (rexx.interpreter_action_known[i])
                ::sigaction(kept_signals[i], &rexx.interpreter_actions[i], nullptr);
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
            rexx.interpreter_actions[i] = now;
            rexx.interpreter_action_known[i] = true;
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
    if (!rexx.load_tried) {
        rexx.load_tried = true;
        const SignalKeeper keeper; // whatever loading the library installs
        const char* const names[] = {VOSKU_REGINA_LIBRARY, "libregina.so.3", "libregina.so"};
        void* library = nullptr;
        for (const char* name : names) {
            library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (library != nullptr) break;
        }
        Regina& entries = rexx.entries;
        rexx.loaded = library != nullptr && find_entry(library, "RexxStart", entries.start) &&
                      find_entry(library, "RexxRegisterSubcomExe", entries.register_environment) &&
                      find_entry(library, "RexxRegisterFunctionExe", entries.register_function) &&
                      find_entry(library, "RexxAllocateMemory", entries.allocate) &&
                      find_entry(library, "RexxFreeMemory", entries.free);
    }
    return rexx.loaded ? &rexx.entries : nullptr;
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
    const unsigned long code = rexx.environments[Slot].handler(text, &condition, &out);
    *flags = condition;
    hand_back(out, result);
    return code;
}

RexxSubcomHandler* const command_entries[environment_slots] = {command_entry<0>, command_entry<1>,
                                                               command_entry<2>, command_entry<3>};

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
    RexxFunctionHandler handler = nullptr;
    for (const FunctionEntry& entry : rexx.functions) {
        if (same_name(name, entry.name)) handler = entry.handler;
    }
    if (handler == nullptr) return 1;
    std::vector<RexxString> list(count);
    for (ULONG i = 0; i < count; ++i) {
        list[i].pointer = arguments[i].strptr;
        list[i].length =
            arguments[i].strptr != nullptr ? static_cast<std::uint32_t>(arguments[i].strlength) : 0;
    }
    RexxString out = offered_buffer(result);
    environment_changed();
    const EnvironmentForm shell_form(false);
    const unsigned long code = handler(name, count, list.data(), queue, &out);
    hand_back(out, result);
    return code;
}

} // namespace

bool rexx_available() {
    return regina() != nullptr;
}

unsigned long rexx_register_environment(const char* name, RexxCommandHandler handler) {
    int slot = 0;
    while (slot < environment_slots && !rexx.environments[slot].name.empty() &&
           rexx.environments[slot].name != name) {
        ++slot;
    }
    if (regina() == nullptr) return RXSUBCOM_NOTINIT;
    if (slot == environment_slots) return RXSUBCOM_NOEMEM;
    if (!rexx.environments[slot].name.empty()) return RXSUBCOM_DUP;
    rexx.environments[slot].name = name;
    rexx.environments[slot].handler = handler;
    const SignalKeeper keeper;
    const unsigned long code = regina()->register_environment(name, command_entries[slot], nullptr);
    if (code != RXSUBCOM_OK && code != RXSUBCOM_DUP) rexx.environments[slot] = EnvironmentSlot();
    return code;
}

unsigned long rexx_register_function(const char* name, RexxFunctionHandler handler) {
    if (regina() == nullptr) return RXFUNC_NOTINIT;
    for (const FunctionEntry& entry : rexx.functions) {
        if (same_name(name, entry.name)) return RXFUNC_DEFINED;
    }
    const SignalKeeper keeper;
    const unsigned long code = regina()->register_function(name, function_entry);
    if (code == RXFUNC_OK) rexx.functions.push_back(FunctionEntry{name, handler});
    return code;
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
    RXSTRING argument;
    argument.strptr = joined.data();
    argument.strlength = joined.size();

    RXSTRING out;
    out.strptr = result->pointer;
    out.strlength = result->length;
    SHORT code = 0;
    SignalKeeper keeper;
    keeper.use_interpreter_handlers();
    // The programs the interpreter starts itself (ADDRESS SYSTEM, external routines found along
    // PATH) see the process environment: in host form while the program runs.
    const EnvironmentForm host_form(true);
    const auto started =
        static_cast<LONG>(regina()->start(count > 0 ? 1 : 0, &argument, host.c_str(), nullptr,
                                          environment, RXCOMMAND, nullptr, &code, &out));
    // The program may have set variables of the process environment itself.
    environment_changed();
    *return_code = code;
    result->pointer = out.strptr;
    result->length = out.strptr != nullptr ? static_cast<std::uint32_t>(out.strlength) : 0;
    return started;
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

unsigned long rexx_register_function(const char*, RexxFunctionHandler) {
    return 1;
}

long rexx_start(int, const RexxString*, const char*, const char*, short* return_code, RexxString*) {
    *return_code = 0;
    return 1;
}

void rexx_free(void*) {}

#endif

} // namespace vosku
