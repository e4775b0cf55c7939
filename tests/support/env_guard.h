// Environment variables changed for one test and put back afterwards.
#pragma once

#include <string>
#include <vector>

namespace vosku::test_support {

// Sets and removes variables through the platform's environment service, so everything that
// keeps values derived from the environment sees the change, and on restore() (or destruction)
// puts every variable back as it was. Platform state the platform works out from variables is
// worked out again after a restore that touched them: the code pages and character tables
// (VOSKU_CODEPAGES, VOSKU_CODEPAGE, the locale variables), the drive map (VOSKU_DRIVES) and the
// time zone (TZ). The text conversion reads VOSKU_TRANSCODE and the locale variables again at
// its next crossing after each change and after a restore that touched them.
class EnvGuard {
public:
    EnvGuard() = default;
    ~EnvGuard() { restore(); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    // Sets `name` to `value`; a null value removes the variable.
    void set(const char* name, const char* value);
    void unset(const char* name) { set(name, nullptr); }

    // Prepares the code pages of `pages` ("932,850"), makes the first the process code page and
    // builds the character tables for it.
    void prepare_code_pages(const char* pages);

    // Puts back every variable changed so far, newest change first.
    void restore();

private:
    struct Saved {
        std::string name;
        bool was_set;
        std::string value;
    };
    std::vector<Saved> saved_;
};

} // namespace vosku::test_support
