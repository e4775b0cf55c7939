// The process's state records. Each file that keeps state keeps it in one record (a struct of the
// file's state, its member initialisers the state a program has when it is loaded) and registers
// beside it how the record is put back, and optionally how it reads as text. Whatever must start
// from a fresh process goes through this one registry: a forked child before it runs another
// program's main, the fuzz targets between inputs, the unit tests' check that no test leaves
// state behind. Nobody keeps a list of what to reset.
//
//   namespace {
//   struct Drives { ... };          // the file's record
//   Drives drives;
//   void reset_drives() { drives = Drives(); }
//   std::string describe_drives() { ... }
//   const StateRecord drives_record("platform/drives", StateScope::platform, reset_drives,
//                                   describe_drives);
//   } // namespace
//
// Registration happens during static initialisation; the registry's list head is constant-
// initialised, so the order in which files are initialised does not matter. The registry is
// walked only once main has begun.
#pragma once

#include <string>

namespace vosku {

// Who puts a record back.
enum class StateScope : unsigned char {
    // The platform's records (this folder's): a forked child puts them back before it runs
    // another program's main, and a harness between its inputs.
    platform,
    // The records of the layers above: only a harness between its inputs puts them back. A
    // forked child never touches them (their streams and files are the parent's, and the
    // program it runs has none of that code's state to use).
    program,
};

// One registered record. Declared at namespace scope beside the record, `const`, for the life of
// the process.
//
// `reset` puts the record back as the program has it when it is loaded, before main. It runs
// only where no service of the record is in use (in a forked child before another main, between
// fuzz inputs), touches its own record only (resets run in no fixed order), and may free memory
// and close what the record alone holds; a platform record's reset runs in a forked child too, so
// it never flushes, closes or moves a stream or descriptor the parent also uses. A generation
// counter that other code compares against is advanced by a reset, never taken back: a value
// kept against its old count must not look current again.
//
// `describe` (may be null) gives what a unit test could change and must put back, as text that
// two snapshots compare by (one aspect per line where there are several): the unit tests' state
// check fails a test after which it reads differently. Caches are left out of it.
class StateRecord {
public:
    using Reset = void (*)();
    using Describe = std::string (*)();

    StateRecord(const char* name, StateScope scope, Reset reset,
                Describe describe = nullptr) noexcept;
    StateRecord(const StateRecord&) = delete;
    StateRecord& operator=(const StateRecord&) = delete;

    // "folder/file" of the record, as the state check names it.
    const char* name() const noexcept { return name_; }
    StateScope scope() const noexcept { return scope_; }
    void reset() const { reset_(); }
    bool described() const noexcept { return describe_ != nullptr; }
    std::string describe() const { return describe_ != nullptr ? describe_() : std::string(); }
    // The next registered record, null after the last.
    const StateRecord* next() const noexcept { return next_; }

private:
    const char* name_;
    StateScope scope_;
    Reset reset_;
    Describe describe_;
    const StateRecord* next_;
};

// The first registered record (walk on with next()); null when none is.
const StateRecord* first_state_record() noexcept;

// Puts back every record of `scope`.
void reset_state(StateScope scope);

// Puts back every record of every scope.
void reset_all_state();

// Storage for a record that must outlast the destructors run at exit (the standard streams still
// write while the process ends; the process environment points into the environment's index):
// made before main like any namespace-scope object (at compile time where the type allows it)
// and never destroyed.
template <class T> class Lasting {
public:
    constexpr Lasting() : value_() {}
    ~Lasting() {}
    Lasting(const Lasting&) = delete;
    Lasting& operator=(const Lasting&) = delete;

    T& operator*() noexcept { return value_; }
    T* operator->() noexcept { return &value_; }
    const T& operator*() const noexcept { return value_; }
    const T* operator->() const noexcept { return &value_; }

private:
    union {
        T value_;
    };
};

} // namespace vosku
