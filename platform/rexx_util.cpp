// RexxUtil's table and registration, what its functions share, and the functions about the
// system, the screen and the keyboard.
#include "platform/rexx_util.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/statvfs.h>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/rexx_util_support.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"
#include "platform/system_info.h"
#include "platform/video.h"

namespace vosku {

// Functions of the other files of the package.
namespace rexxutil {
unsigned long sys_file_tree(const char*, unsigned long, const RexxString*, const char*, RexxString*);
unsigned long sys_file_delete(const char*, unsigned long, const RexxString*, const char*, RexxString*);
unsigned long sys_mkdir(const char*, unsigned long, const RexxString*, const char*, RexxString*);
unsigned long sys_rmdir(const char*, unsigned long, const RexxString*, const char*, RexxString*);
unsigned long sys_file_search(const char*, unsigned long, const RexxString*, const char*, RexxString*);
unsigned long sys_search_path(const char*, unsigned long, const RexxString*, const char*, RexxString*);
unsigned long sys_get_file_date_time(const char*, unsigned long, const RexxString*, const char*,
                                     RexxString*);
unsigned long sys_set_file_date_time(const char*, unsigned long, const RexxString*, const char*,
                                     RexxString*);
unsigned long sys_temp_file_name(const char*, unsigned long, const RexxString*, const char*,
                                 RexxString*);
unsigned long sys_ini(const char*, unsigned long, const RexxString*, const char*, RexxString*);
unsigned long rexx_value(const char*, unsigned long, const RexxString*, const char*, RexxString*);
} // namespace rexxutil

namespace rexxutil {

namespace {

// The file's record: the text a handler hands back lives here until the interpreter has copied
// it.
struct RexxUtilState {
    std::string result;
};
RexxUtilState state;

void reset_rexx_util() {
    state = RexxUtilState();
}

const StateRecord rexx_util_record("platform/rexx_util", StateScope::platform, reset_rexx_util);

} // namespace

bool present(unsigned long count, const RexxString* arguments, unsigned long i) {
    return i < count && arguments[i].pointer != nullptr;
}

std::string bytes(unsigned long count, const RexxString* arguments, unsigned long i) {
    if (!present(count, arguments, i)) return std::string();
    return std::string(arguments[i].pointer, arguments[i].length);
}

std::string text(unsigned long count, const RexxString* arguments, unsigned long i) {
    std::string raw = bytes(count, arguments, i);
    std::string storage;
    return std::string(text_from_host(raw, storage));
}

unsigned long answer_bytes(RexxString* result, std::string_view value) {
    state.result.assign(value);
    result->pointer = state.result.data();
    result->length = static_cast<std::uint32_t>(state.result.size());
    return 0;
}

unsigned long answer(RexxString* result, std::string_view value) {
    std::string storage;
    return answer_bytes(result, text_to_host(value, storage));
}

unsigned long answer(RexxString* result, long number) {
    return answer_bytes(result, std::to_string(number));
}

bool set_stem(const std::string& stem, unsigned long index, std::string_view value) {
    std::string name = stem;
    if (name.empty() || name.back() != '.') name += '.';
    name += std::to_string(index);
    std::string storage;
    return rexx_set_variable(name.c_str(), text_to_host(value, storage));
}

bool set_stem_count(const std::string& stem, unsigned long count) {
    std::string name = stem;
    if (name.empty() || name.back() != '.') name += '.';
    name += '0';
    return rexx_set_variable(name.c_str(), std::to_string(count));
}

namespace {

unsigned long sys_load_funcs(const char*, unsigned long, const RexxString*, const char*,
                             RexxString* result) {
    return answer(result, "");
}

unsigned long sys_drop_funcs(const char*, unsigned long, const RexxString*, const char*,
                             RexxString* result) {
    // The package stays: the shell and cmd.exe keep it for every program they run.
    return answer(result, "");
}

unsigned long sys_boot_drive(const char*, unsigned long, const RexxString*, const char*,
                             RexxString* result) {
    return answer(result, "C:");
}

unsigned long sys_os2_ver(const char*, unsigned long, const RexxString*, const char*,
                          RexxString* result) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", os_major_version() / 10, os_minor_version());
    return answer(result, text);
}

unsigned long sys_version(const char*, unsigned long, const RexxString*, const char*,
                          RexxString* result) {
    char text[24];
    std::snprintf(text, sizeof text, "OS/2 %d.%02d", os_major_version() / 10, os_minor_version());
    return answer(result, text);
}

unsigned long sys_utility_version(const char*, unsigned long, const RexxString*, const char*,
                                  RexxString* result) {
    return answer(result, "2.00");
}

// SysCls: clears the screen when standard output is a terminal.
unsigned long sys_cls(const char*, unsigned long, const RexxString*, const char*,
                      RexxString* result) {
    std::fflush(stdout);
    if (sys_isatty(stdout)) {
        std::fputs("\x1b[2J\x1b[H", stdout);
        std::fflush(stdout);
    }
    return answer(result, "");
}

// SysCurPos([row, column]): the cursor's position ("row col", from 0) before any move; with
// both arguments moves it there. "0 0" when standard output is no terminal.
unsigned long sys_cur_pos(const char*, unsigned long count, const RexxString* arguments,
                          const char*, RexxString* result) {
    const bool move = present(count, arguments, 0) || present(count, arguments, 1);
    if (move && !(present(count, arguments, 0) && present(count, arguments, 1))) return bad_call;
    long row = 0;
    long column = 0;
    if (move) {
        char* end = nullptr;
        const std::string r = text(count, arguments, 0);
        const std::string c = text(count, arguments, 1);
        row = std::strtol(r.c_str(), &end, 10);
        if (end == r.c_str() || *end != '\0' || row < 0 || row > 9999) return bad_call;
        column = std::strtol(c.c_str(), &end, 10);
        if (end == c.c_str() || *end != '\0' || column < 0 || column > 9999) return bad_call;
    }
    int now_row = 0;
    int now_column = 0;
    std::fflush(stdout);
    const bool terminal = sys_isatty(stdout) && kbd_is_terminal();
    if (terminal && vio_get_cur_pos(&now_row, &now_column) != 0) now_row = now_column = 0;
    if (move && sys_isatty(stdout)) {
        std::printf("\x1b[%ld;%ldH", row + 1, column + 1);
        std::fflush(stdout);
    }
    return answer(result, std::to_string(now_row) + " " + std::to_string(now_column));
}

// SysCurState('ON' | 'OFF'): shows or hides the cursor.
unsigned long sys_cur_state(const char*, unsigned long count, const RexxString* arguments,
                            const char*, RexxString* result) {
    std::string how = text(count, arguments, 0);
    for (char& c : how)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (how != "ON" && how != "OFF") return bad_call;
    std::fflush(stdout);
    if (sys_isatty(stdout)) {
        std::fputs(how == "ON" ? "\x1b[?25h" : "\x1b[?25l", stdout);
        std::fflush(stdout);
    }
    return answer(result, "");
}

// SysTextScreenSize(): "rows columns" of the terminal (25 80 when there is none).
unsigned long sys_text_screen_size(const char*, unsigned long, const RexxString*, const char*,
                                   RexxString* result) {
    int columns = 80;
    int lines = 25;
    if (!console_size(stdout, &columns, &lines)) {
        columns = 80;
        lines = 25;
    }
    return answer(result, std::to_string(lines) + " " + std::to_string(columns));
}

// SysSleep(seconds): waits, fractions of a second too; Ctrl-C ends the wait.
unsigned long sys_sleep(const char*, unsigned long count, const RexxString* arguments,
                        const char*, RexxString* result) {
    const std::string value = text(count, arguments, 0);
    char* end = nullptr;
    const double seconds = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e9) return bad_call;
    std::fflush(stdout);
    struct timespec wait;
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
    // A signal handled meanwhile (Ctrl-C halts the program) ends the wait.
    ::nanosleep(&wait, nullptr);
    return answer(result, 0L);
}

// SysGetKey(['ECHO' | 'NOECHO']): one key from the keyboard, shown unless NOECHO; "" at the end
// of the input.
unsigned long sys_get_key(const char*, unsigned long count, const RexxString* arguments,
                          const char*, RexxString* result) {
    std::string how = text(count, arguments, 0);
    for (char& c : how)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!how.empty() && how != "ECHO" && how != "NOECHO") return bad_call;
    std::fflush(stdout);
    const int key = kbd_char_in();
    kbd_restore_mode();
    if (key < 0) return answer(result, "");
    const char c = static_cast<char>(key);
    if (how != "NOECHO" && key >= 0x20) {
        std::fputc(c, stdout);
        std::fflush(stdout);
    }
    return answer(result, std::string_view(&c, 1));
}

// SysDriveMap([drive], [USED | FREE | LOCAL | REMOTE | DETACHED | REMOVABLE]): the drives from
// `drive` (C: by default) that are mapped (USED, LOCAL) or not (FREE), "C: D:"; Linux knows no
// remote or removable drive letters.
unsigned long sys_drive_map(const char*, unsigned long count, const RexxString* arguments,
                            const char*, RexxString* result) {
    std::string first = text(count, arguments, 0);
    std::string how = text(count, arguments, 1);
    for (char& c : how)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    char start = 'C';
    if (!first.empty()) {
        start = first[0];
        if (start >= 'a' && start <= 'z') start = static_cast<char>(start - 'a' + 'A');
        if (start < 'A' || start > 'Z' || (first.size() > 1 && !(first.size() == 2 && first[1] == ':')))
            return bad_call;
    }
    bool want_mapped = true;
    if (how.empty() || how == "USED" || how == "LOCAL")
        want_mapped = true;
    else if (how == "FREE")
        want_mapped = false;
    else if (how == "REMOTE" || how == "DETACHED" || how == "REMOVABLE")
        return answer(result, "");
    else
        return bad_call;
    std::string list;
    for (char letter = start; letter <= 'Z'; ++letter) {
        if (drive_exists(letter) != want_mapped) continue;
        if (!list.empty()) list += ' ';
        list += letter;
        list += ':';
    }
    return answer(result, list);
}

// SysDriveInfo(drive): "X:  free total label" of a mapped drive's file system, "" otherwise.
unsigned long sys_drive_info(const char*, unsigned long count, const RexxString* arguments,
                             const char*, RexxString* result) {
    const std::string drive = text(count, arguments, 0);
    if (drive.empty()) return bad_call;
    char letter = drive[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const char* root = letter >= 'A' && letter <= 'Z' ? drive_root(letter) : nullptr;
    if (root == nullptr) return answer(result, "");
    struct statvfs info;
    if (::statvfs(root, &info) != 0) return answer(result, "");
    char label[64] = {};
    if (query_volume_label(letter, label, sizeof label) != NO_ERROR) label[0] = '\0';
    const unsigned long long unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    char line[160];
    std::snprintf(line, sizeof line, "%c:  %llu  %llu  %s", letter,
                  static_cast<unsigned long long>(info.f_bavail) * unit,
                  static_cast<unsigned long long>(info.f_blocks) * unit, label);
    return answer(result, line);
}

// The Workplace Shell's functions: Linux has no such objects, so each answers as OS/2 does
// when the object or class is not there.
unsigned long wps_false(const char*, unsigned long, const RexxString*, const char*,
                        RexxString* result) {
    return answer(result, 0L);
}

// SysQueryClassList(stem): no classes.
unsigned long sys_query_class_list(const char*, unsigned long count, const RexxString* arguments,
                                   const char*, RexxString* result) {
    const std::string stem = bytes(count, arguments, 0);
    if (stem.empty()) return bad_call;
    set_stem_count(stem, 0);
    return answer(result, "");
}

struct UtilFunction {
    const char* name;
    RexxFunctionHandler handler;
};

// The package, as RexxUtil names its functions.
constexpr UtilFunction functions[] = {
    {"SysLoadFuncs", sys_load_funcs},
    {"SysDropFuncs", sys_drop_funcs},
    {"SysFileTree", sys_file_tree},
    {"SysFileDelete", sys_file_delete},
    {"SysMkDir", sys_mkdir},
    {"SysRmDir", sys_rmdir},
    {"SysFileSearch", sys_file_search},
    {"SysSearchPath", sys_search_path},
    {"SysGetFileDateTime", sys_get_file_date_time},
    {"SysSetFileDateTime", sys_set_file_date_time},
    {"SysTempFileName", sys_temp_file_name},
    {"SysDriveMap", sys_drive_map},
    {"SysDriveInfo", sys_drive_info},
    {"SysIni", sys_ini},
    {"SysCls", sys_cls},
    {"SysCurPos", sys_cur_pos},
    {"SysCurState", sys_cur_state},
    {"SysTextScreenSize", sys_text_screen_size},
    {"SysSleep", sys_sleep},
    {"SysGetKey", sys_get_key},
    {"SysBootDrive", sys_boot_drive},
    {"SysOS2Ver", sys_os2_ver},
    {"SysVersion", sys_version},
    {"SysUtilVersion", sys_utility_version},
    {"SysQueryClassList", sys_query_class_list},
    {"SysRegisterObjectClass", wps_false},
    {"SysDeregisterObjectClass", wps_false},
    {"SysCreateObject", wps_false},
    {"SysDestroyObject", wps_false},
    {"SysSetObjectData", wps_false},
    {"SysSetIcon", wps_false},
    {"SysOpenObject", wps_false},
    {"SysMoveObject", wps_false},
    {"SysCopyObject", wps_false},
    {"SysCreateShadow", wps_false},
    {"SysSaveObject", wps_false},
};
constexpr std::size_t function_count = sizeof functions / sizeof functions[0];

struct NameList {
    const char* names[function_count + 1];
    constexpr NameList() : names() {
        for (std::size_t i = 0; i < function_count; ++i)
            names[i] = functions[i].name;
        names[function_count] = nullptr;
    }
};
constexpr NameList name_list;

} // namespace

} // namespace rexxutil

void register_rexx_util() {
    for (const rexxutil::UtilFunction& f : rexxutil::functions)
        rexx_register_function(f.name, f.handler);
    rexx_register_function("DIRECTORY", rexx_directory);
    // VALUE reads and sets the program's variables too: only its environment selector needs the
    // OS/2 form, which it puts in place itself.
    rexx_register_function("VALUE", rexxutil::rexx_value, false);
}

const char* const* rexx_util_names() {
    return rexxutil::name_list.names;
}

} // namespace vosku
