// The built-in functions a REXX program sees in OS/2 form: DIRECTORY with drive letters and "\",
// VALUE with the OS2ENVIRONMENT selector reading and setting the environment as the shell and
// cmd.exe hold it (PATH as a ";" list of OS/2 directories).
#include <cstring>
#include <string>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/rexx_util.h"
#include "platform/rexx_util_support.h"

namespace vosku {

unsigned long rexx_directory(const char*, unsigned long count, const RexxString* arguments,
                             const char*, RexxString* result) {
    using namespace rexxutil;
    if (count > 1) return bad_call;
    if (present(count, arguments, 0)) {
        const std::string wanted = text(count, arguments, 0);
        if (wanted.empty() || sys_chdir_drive(wanted.c_str()) != NO_ERROR)
            return answer(result, "");
    }
    char directory[4200];
    if (sys_getcwd(directory, sizeof directory) != NO_ERROR) return answer(result, "");
    return answer(result, directory);
}

namespace rexxutil {

namespace {

bool same_name(const char* entry, std::size_t length, const std::string& name) {
    if (length != name.size()) return false;
    for (std::size_t i = 0; i < length; ++i) {
        char a = entry[i];
        char b = name[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

// The name of the variable as the environment spells it: the exact one, else one that differs
// in letter case only (OS/2 names ignore it), else `name` itself.
std::string environment_name(const std::string& name) {
    if (sys_getenv(name.c_str()) != nullptr) return name;
    for (char* const* e = sys_environ(); e != nullptr && *e != nullptr; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq != nullptr && same_name(*e, static_cast<std::size_t>(eq - *e), name))
            return std::string(*e, static_cast<std::size_t>(eq - *e));
    }
    return name;
}

unsigned long environment_value(unsigned long count, const RexxString* arguments,
                                RexxString* result) {
    const std::string asked = text(count, arguments, 0);
    if (asked.empty() || asked.find('=') != std::string::npos) return bad_call;
    environment_changed();
    const EnvironmentForm shell_form(false);
    const std::string name = environment_name(asked);
    const char* old = sys_getenv(name.c_str());
    const std::string before = old != nullptr ? old : "";
    if (present(count, arguments, 1)) {
        const std::string value = text(count, arguments, 1);
        if (value.empty())
            sys_unsetenv(name.c_str());
        else
            sys_setenv(name.c_str(), value.c_str());
    }
    return answer(result, before);
}

} // namespace

// VALUE(name, [new value], [selector]): a variable of the program, or with the selector
// OS2ENVIRONMENT (also ENVIRONMENT and SYSTEM) a variable of the environment; the old value,
// the new one set when given (an empty one removes an environment variable).
unsigned long rexx_value(const char*, unsigned long count, const RexxString* arguments,
                         const char*, RexxString* result) {
    if (count < 1 || count > 3 || !present(count, arguments, 0)) return bad_call;
    if (present(count, arguments, 2)) {
        std::string selector = bytes(count, arguments, 2);
        for (char& c : selector)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (selector != "OS2ENVIRONMENT" && selector != "ENVIRONMENT" && selector != "SYSTEM")
            return bad_call;
        return environment_value(count, arguments, result);
    }
    const std::string name = bytes(count, arguments, 0);
    std::string value;
    if (rexx_fetch_variable(name.c_str(), value) < 0) return bad_call;
    if (present(count, arguments, 1) &&
        !rexx_set_variable(name.c_str(), std::string_view(arguments[1].pointer, arguments[1].length)))
        return bad_call;
    return answer_bytes(result, value);
}

} // namespace rexxutil

} // namespace vosku
