// The bare drive change of the executor.
#include "exec/drive_change.h"

#include "base/messages.h"
#include "base/text.h"
#include "platform/drives.h"
#include "platform/system_info.h"
#include "session/current_directory.h"
#include "statement/session.h"

namespace vosku {

bool is_bare_drive_change(const char* line) {
    return is_ascii_letter(line[0]) && line[1] == ':' && (line[2] == '\0' || is_blank(line[2]));
}

int change_drive(Session& session, const char* line) {
    char letter = ascii_upper(line[0]);
    char before[directory_buffer_size];
    bool have_before = current_directory(before) - before > 2; // more than the drive alone
    DosError(0);
    (void)set_current_drive(letter); // told by the drive that is current afterwards
    bool changed = current_drive() == letter;
    DosError(1);
    if (changed) {
        if (have_before) session.directories.set_previous(before);
        update_cwd_variable(session.variables);
    } else {
        report(msg_no_drive, line);
    }
    return 0;
}

} // namespace vosku
