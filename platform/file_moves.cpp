// Moving and renaming a file or directory as OS/2 does: never over an existing entry, and with
// the new name as typed.
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/host_errors.h"
#include "platform/path_resolve.h"

namespace vosku {
namespace {

bool same_entry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string parent_of(const std::string& host) {
    std::size_t slash = host.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : host.substr(0, slash);
}

std::string last_component(const std::string& host) {
    std::size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

// Renames without replacing: the kernel checks and renames in one step where the file system
// can; elsewhere the check comes just before the rename.
int rename_no_replace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    struct stat info;
    if (::lstat(to, &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from, to);
}

} // namespace

APIRET sys_move(const char* old_path, const char* new_path) {
    ResolvedPath from, to, typed;
    APIRET rc = resolve_path(old_path, true, from);
    if (rc == NO_ERROR) rc = resolve_path(new_path, true, to);
    if (rc == NO_ERROR) rc = resolve_path(new_path, false, typed);
    if (rc != NO_ERROR) return rc;
    if (from.at_root || to.at_root) return ERROR_ACCESS_DENIED;
    struct stat source, existing;
    if (::lstat(from.host.c_str(), &source) != 0) return api_from_errno(errno);
    std::string target = to.host;
    if (::lstat(to.host.c_str(), &existing) == 0) {
        if (!same_entry(source, existing)) return ERROR_FILE_EXISTS;
        // The same entry under another spelling: the new spelling as typed.
        target = parent_of(to.host) + '/' + last_component(typed.host);
        if (target == from.host) return NO_ERROR;
        if (::rename(from.host.c_str(), target.c_str()) != 0) return api_from_errno(errno);
        return NO_ERROR;
    }
    if (rename_no_replace(from.host.c_str(), target.c_str()) != 0)
        return api_from_errno(errno, ERROR_PATH_NOT_FOUND);
    return NO_ERROR;
}

} // namespace vosku
