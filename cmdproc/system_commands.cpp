// VOL (a drive's label), PATH (the program search path), DATE and TIME (shown, never set: the
// clock is the host's).
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"
#include "cmdproc/processor.h"

#include "base/text.h"
#include "platform/drives.h"
#include "platform/environment.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace vosku::cmdproc {

namespace {

std::string_view arguments_of(const Command& command) {
    return trim_blanks(std::string_view(command.text).substr(command.name_end));
}

struct LocalNow {
    std::tm tm = {};
    int hundredths = 0;
};

LocalNow local_now() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    LocalNow out;
    if (const std::tm* t = std::localtime(&seconds)) out.tm = *t;
    auto since = now.time_since_epoch();
    out.hundredths = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000 / 10);
    return out;
}

int refuse_clock(const char* what) {
    std::fflush(stdout);
    std::fprintf(stderr, "The system %s cannot be set from cmd.exe: the clock is the host's.\n",
                 what);
    return 1;
}

} // namespace

// VOL [X:]...: the label of the current drive or of each drive named (VOSKU_LABELS).
int cmd_vol(Processor&, const Command& command) {
    std::vector<char> drives;
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        const std::string& w = command.words[i].text;
        if (w.size() != 2 || w[1] != ':') {
            report_syntax_error();
            return 1;
        }
        drives.push_back(ascii_upper(w[0]));
    }
    if (drives.empty()) drives.push_back(current_drive());
    int status = 0;
    for (char drive : drives) {
        char label[256];
        if (query_volume_label(drive, label, sizeof label) != 0) {
            std::fflush(stdout);
            std::fputs("SYS0015: The system cannot find the drive specified.\n", stderr);
            status = 1;
            continue;
        }
        if (label[0])
            put_text(std::string("The volume label in drive ") + drive + " is " + label + ".\n");
        else
            std::printf("The volume in drive %c has no label.\n", drive);
    }
    return status;
}

// PATH shows the search path; PATH dirs sets it ("PATH ;" empties it) for this processor and
// the programs it starts.
int cmd_path(Processor&, const Command& command) {
    std::string_view rest =
        trim_blanks(std::string_view(command.text).substr(4)); // also "PATH=dirs"
    if (!rest.empty() && rest.front() == '=') rest = trim_blanks(rest.substr(1));
    if (rest.empty()) {
        const char* path = sys_getenv("PATH");
        if (path && *path)
            put_text(std::string("PATH=") + path + "\n");
        else
            std::fputs("No Path\n", stdout);
        return 0;
    }
    if (rest == ";") {
        sys_unsetenv("PATH");
        return 0;
    }
    if (sys_setenv("PATH", std::string(rest).c_str()) != 0) {
        report_syntax_error();
        return 1;
    }
    return 0;
}

int cmd_date(Processor&, const Command& command) {
    if (!arguments_of(command).empty()) return refuse_clock("date");
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    LocalNow now = local_now();
    std::printf("The current date is: %s %02d-%02d-%04d\n", days[now.tm.tm_wday % 7],
                now.tm.tm_mon + 1, now.tm.tm_mday, now.tm.tm_year + 1900);
    return 0;
}

int cmd_time(Processor&, const Command& command) {
    if (!arguments_of(command).empty()) return refuse_clock("time");
    LocalNow now = local_now();
    std::printf("The current time is: %02d:%02d:%02d.%02d\n", now.tm.tm_hour, now.tm.tm_min,
                now.tm.tm_sec, now.hundredths);
    return 0;
}

} // namespace vosku::cmdproc
