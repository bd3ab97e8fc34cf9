/*
 * Implements the flock owner lock with three calls: an exclusive lock retried across signals, a
 * probe that keeps a regular file only when nobody holds it, and a device-and-inode comparison of
 * an open file against its name.
 */
#include "model/owner_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace model {

bool HoldOwnerLock(int fd)
{
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

UnheldOwnerFile::UnheldOwnerFile(const std::string& path)
{
    // Not blocking on a pipe put in the file's place.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    // fstat runs before the lock is tried, so status() describes the very file that was locked;
    // any failed step leaves the object empty.
    if (::fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode) || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

UnheldOwnerFile::~UnheldOwnerFile()
{
    if (fd_ >= 0) ::close(fd_);
}

bool StillNamed(int fd, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace model
