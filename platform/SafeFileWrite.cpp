#include "SafeFileWrite.h"

#include "Exception.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
[[noreturn]] void RaiseWriteError(const std::string& fileName, int errorCode)
{
    throw EInOutError::FromErrno("Error writing file", fileName, errorCode);
}

std::string DirectoryPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends at (which need not exist yet).
std::string FollowLinks(const std::string& fileName)
{
    std::string path = fileName;
    for (int depth = 0; depth < 40; ++depth)
    {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            RaiseWriteError(fileName, errno);
        target.resize(static_cast<size_t>(length));
        path = (!target.empty() && target[0] == '/') ? target : DirectoryPart(path) + target;
    }
    RaiseWriteError(fileName, ELOOP);
}

// 0 or the errno value of the failure.
int WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(written);
    }
    return 0;
}

void WriteInPlace(const std::string& fileName, const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        RaiseWriteError(fileName, errno);
    int error = WriteAll(fd, bytes);
    // Devices and pipes cannot be synced; that is no failure of the write.
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        RaiseWriteError(fileName, error);
}

// A new file next to path that no one else has, created with mode 0666 less the umask.
int CreateNeighbour(const std::string& path, std::string& neighbour)
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string directory = DirectoryPart(path);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        neighbour = directory + "." + base + ".new-" + std::to_string(getpid()) + "-" +
                    std::to_string(counter++);
        const int fd =
            open(neighbour.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void SyncDirectory(const std::string& path)
{
    const std::string directory = DirectoryPart(path);
    const int fd = open(directory.empty() ? "." : directory.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        // The data is safe already; this only hurries the new name to disk.
        (void)fsync(fd);
        close(fd);
    }
}
} // namespace

void WriteFileSafely(const std::string& fileName, const std::string& bytes)
{
    const std::string path = FollowLinks(fileName);

    struct stat old;
    const bool exists = stat(path.c_str(), &old) == 0;
    if (exists)
    {
        if (!S_ISREG(old.st_mode) || old.st_nlink > 1)
        {
            WriteInPlace(fileName, path, bytes);
            return;
        }
        // A file the user may not write is refused as an in-place rewrite would be.
        const int probe = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0)
            RaiseWriteError(fileName, errno);
        close(probe);
    }

    std::string neighbour;
    const int fd = CreateNeighbour(path, neighbour);
    if (fd < 0)
    {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM))
        {
            WriteInPlace(fileName, path, bytes);
            return;
        }
        RaiseWriteError(fileName, error);
    }

    int error = WriteAll(fd, bytes);
    if (error == 0 && exists)
    {
        // The owner first: changing it may clear set-id bits that the mode then restores.
        if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
            fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(neighbour.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        unlink(neighbour.c_str());
        RaiseWriteError(fileName, error);
    }
    SyncDirectory(path);
}
