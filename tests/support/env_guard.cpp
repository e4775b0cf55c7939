// Environment variables changed for one test and put back afterwards.
#include "tests/support/env_guard.h"

#include <gtest/gtest.h>

#include <ctime>

#include "base/char_tables.h"
#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/transcode.h"

namespace vosku::test_support {
namespace {

// restore() uses these names to decide whether the code pages and character tables must be worked
// out again.
bool is_code_page_variable(const std::string& name) {
    return name == "VOSKU_CODEPAGES" || name == "VOSKU_CODEPAGE" || name == "LC_ALL" ||
           name == "LC_CTYPE" || name == "LANG";
}

// Variables the text conversion reads: a change takes effect at the next crossing.
bool is_conversion_variable(const std::string& name) {
    return name == "VOSKU_TRANSCODE" || name == "LC_ALL" || name == "LC_CTYPE" || name == "LANG";
}

} // namespace

void EnvGuard::set(const char* name, const char* value) {
    // Only the first change of a name is recorded, so however often a test sets it, restore()
    // returns to the value from before the guard.
    bool known = false;
    for (const Saved& s : saved_)
        known = known || s.name == name;
    if (!known) {
        const char* old = sys_getenv(name);
        // The flag keeps a variable that was unset apart from one set to an empty text, since both
        // are stored with an empty value.
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    }
    if (value != nullptr)
        sys_setenv(name, value);
    else
        sys_unsetenv(name);
    if (is_conversion_variable(name)) transcoding_reset();
}

void EnvGuard::prepare_code_pages(const char* pages) {
    set("VOSKU_CODEPAGES", pages);
    unset("VOSKU_CODEPAGE");
    // Both variables must be in place before this call, and the character tables are built after
    // it because they follow the code page it chooses.
    codepage_init();
    if (build_char_tables() != 0) ADD_FAILURE() << "no character tables for " << pages;
}

void EnvGuard::restore() {
    bool code_pages = false, drives = false, zone = false, conversion = false;
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->was_set)
            sys_setenv(it->name.c_str(), it->value.c_str());
        else
            sys_unsetenv(it->name.c_str());
        // The flags gather what was touched, so each rebuild runs once, after the last variable is
        // back, and never sees a half-restored environment.
        code_pages = code_pages || is_code_page_variable(it->name);
        conversion = conversion || is_conversion_variable(it->name);
        drives = drives || it->name == "VOSKU_DRIVES";
        zone = zone || it->name == "TZ";
    }
    // Emptying the list makes a second restore(), such as the destructor's after an explicit call,
    // do nothing.
    saved_.clear();
    if (conversion) transcoding_reset();
    if (code_pages) {
        codepage_init();
        if (build_char_tables() != 0) ADD_FAILURE() << "the character tables could not be rebuilt";
    }
    if (drives) drives_init();
    if (zone) tzset();
}

} // namespace vosku::test_support
