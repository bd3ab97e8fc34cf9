// Owner locks: a run keeps a file of its own locked (flock) for as long as it
// needs it, so that a cleaner, which takes only files nobody holds, never
// removes what a live run still uses.
#pragma once

#include <string>
#include <sys/stat.h>

namespace model {

// Holds the owner lock of the open file `fd` until the file is closed,
// waiting while a cleaner holds it for a moment. False (errno set) when the
// file system cannot lock.
bool HoldOwnerLock(int fd);

// The regular file at `path` (not reached through a link) when nobody holds
// its owner lock: open and locked until this object ends. Empty when the
// file is missing, of another kind, or held.
class UnheldOwnerFile {
public:
    explicit UnheldOwnerFile(const std::string& path);
    ~UnheldOwnerFile();
    UnheldOwnerFile(const UnheldOwnerFile&) = delete;
    UnheldOwnerFile& operator=(const UnheldOwnerFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The open file, now the caller's to close.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    const struct stat& status() const { return st_; }

private:
    int fd_ = -1;
    struct stat st_ {};
};

// The open file `fd` is still the one named `path`: nobody has removed or
// replaced that name since it was opened.
bool StillNamed(int fd, const std::string& path);

}  // namespace model
