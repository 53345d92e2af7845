#include "TDocumentFile.h"

#include "Exception.h"
#include "SysUtils.h"
#include "TextLineReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
bool DirectoryExists(const std::string& path)
{
    const std::string directory = ExtractFilePath(path);
    struct stat info;
    return stat(directory.empty() ? "." : directory.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

// The full name with every symbolic link resolved, or empty.
std::string ResolvedName(const std::string& fileName)
{
    char* resolved = realpath(fileName.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result(resolved);
    std::free(resolved);
    return result;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TSaveStepObserver SaveStepObserver = nullptr;

void Observe(TSaveStep step)
{
    if (SaveStepObserver)
        SaveStepObserver(step);
}

// Large texts go out in pieces of this size.
constexpr size_t WritePiece = size_t(1) << 20;

// 0, or the errno value of the failure (EIO when the source gives out before its end). Each
// piece written is a step of the save.
int WriteAll(int fd, TTextSource& text, TSaveStep step)
{
    text.Restart();
    const size_t size = text.Size();
    // One piece at a time: the text is never held twice.
    std::unique_ptr<char[]> piece(new char[std::min(size, WritePiece)]);
    size_t done = 0;
    while (done < size)
    {
        const size_t length = text.Next(piece.get(), std::min(size - done, WritePiece));
        if (length == 0 || length > size - done)
            return EIO;
        size_t written = 0;
        while (written < length)
        {
            const ssize_t n = write(fd, piece.get() + written, length - written);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            // Nothing taken and no error: trying again could go on for ever.
            if (n == 0)
                return EIO;
            written += static_cast<size_t>(n);
        }
        done += length;
        Observe(step);
    }
    return 0;
}

// Bytes at hand as a source.
class TStringTextSource : public TTextSource
{
public:
    explicit TStringTextSource(const std::string& bytes) : FBytes(bytes) {}
    size_t Size() const override { return FBytes.size(); }
    void Restart() override { FDone = 0; }
    size_t Next(char* buffer, size_t room) override
    {
        const size_t n = std::min(room, FBytes.size() - FDone);
        std::memcpy(buffer, FBytes.data() + FDone, n);
        FDone += n;
        return n;
    }

private:
    const std::string& FBytes;
    size_t FDone = 0;
};

int FlushDirectory(const std::string& directory)
{
    const int fd =
        open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory the user may pass but not read cannot be flushed from here.
    if (fd < 0)
        return 0;
    const int code = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    // Some file systems cannot flush a directory; the names are then as safe as they get.
    return code == EINVAL ? 0 : code;
}

// Moves a file to a name that must be free; EEXIST when it is taken. Not through a second
// link: file systems without unnamed files mostly have no hard links either (vfat, exFAT,
// many FUSE ones). Where the file system cannot refuse to replace (ENOSYS, EINVAL), the name
// is looked at first.
int RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat taken;
    if (lstat(to.c_str(), &taken) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string RandomSuffix()
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::random_device device;
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = Letters[device() % (sizeof Letters - 1)];
    return suffix;
}

// The file of a save's new bytes: without a name (O_TMPFILE) where the file system allows
// it, so that a crash while it is written leaves nothing behind; elsewhere under a hidden
// temporary name. It is removed when it goes, unless kept.
class TNewFile
{
public:
    TNewFile() = default;
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;
    ~TNewFile() { Discard(); }

    // Makes the file in directory (empty: the current one), readable by its owner only;
    // base is part of the hidden name. 0 or the errno value.
    int Create(const std::string& directory, const std::string& base)
    {
        FDirectory = directory;
        // An unnamed file gets its name through /proc; without it the named way is taken.
        if (access("/proc/self/fd", F_OK) == 0)
        {
            FFd = open(directory.empty() ? "." : directory.c_str(),
                       O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (FFd >= 0)
                return 0;
            // Only a file system without unnamed files takes the named way.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        std::string name = directory + "." + base + ".XXXXXX";
        FFd = mkostemp(name.data(), O_CLOEXEC);
        if (FFd < 0)
            return errno;
        FName = name;
        return 0;
    }

    int Handle() const { return FFd; }
    const std::string& Name() const { return FName; }

    // Gives the file this name; EEXIST when the name is taken.
    int NameAs(const std::string& fullName)
    {
        if (FName.empty())
        {
            const std::string self = "/proc/self/fd/" + std::to_string(FFd);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, fullName.c_str(), AT_SYMLINK_FOLLOW) !=
                0)
                return errno;
        }
        else if (const int code = RenameWithoutReplacing(FName, fullName))
            return code;
        FName = fullName;
        return 0;
    }

    // Names an unnamed file under a free hidden name beside its final one.
    int NameTemporarily(const std::string& base)
    {
        if (!FName.empty())
            return 0;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const int code = NameAs(FDirectory + "." + base + "." + RandomSuffix());
            if (code != EEXIST)
                return code;
        }
        return EEXIST;
    }

    // Flushes and closes the file; 0 or the errno value.
    int Finish()
    {
        int code = fsync(FFd) == 0 ? 0 : errno;
        if (close(FFd) != 0 && code == 0)
            code = errno;
        FFd = -1;
        return code;
    }

    void Close()
    {
        if (FFd >= 0)
            close(FFd);
        FFd = -1;
    }

    // The file stays under its name when this object goes (or has another owner now).
    void Keep() { FKept = true; }

    // Closes the file and takes it away, unless it is kept.
    void Discard()
    {
        Close();
        if (!FName.empty() && !FKept)
            unlink(FName.c_str());
        FName.clear();
    }

private:
    std::string FDirectory;
    int FFd = -1;
    std::string FName;
    bool FKept = false;
};

// Where a copy goes when the file's own directory takes no new file: the user's cache
// directory (it outlives a restart), else the runtime directory.
std::vector<std::string> SpareDirectories()
{
    std::vector<std::string> result;
    const auto add = [&](const char* base, const char* below)
    {
        if (!base || !*base)
            return;
        std::string directory = std::string(base) + below;
        if (!directory.empty() && directory.back() != '/')
            directory += '/';
        directory += "qe/";
        mkdir(directory.substr(0, directory.size() - 3).c_str(), 0700);
        mkdir(directory.c_str(), 0700);
        result.push_back(directory);
    };
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/')
        add(cache, "");
    else
        add(std::getenv("HOME"), "/.cache");
    add(std::getenv("XDG_RUNTIME_DIR"), "");
    return result;
}

// Writes the whole new text to a copy, flushed, under a name that says what it is: beside
// the file (path) where its directory takes one, else in a spare directory (a copy that
// cannot be written whole in one place, on a full disk say, is tried in the next). 0 or the
// errno value of the last place tried.
int WriteNamedCopy(const std::string& path, TTextSource& text, TNewFile& copy)
{
    std::string base = ExtractFileName(path);
    const std::string tag = ".qe-new-copy";
    if (base.size() + tag.size() + 8 > NAME_MAX)
        base.resize(NAME_MAX - tag.size() - 8);
    std::vector<std::string> places{ExtractFilePath(path)};
    for (const std::string& spare : SpareDirectories())
        places.push_back(spare);
    int code = ENOENT;
    for (const std::string& directory : places)
    {
        code = copy.Create(directory, base);
        if (code != 0)
            continue;
        code = WriteAll(copy.Handle(), text, TSaveStep::NewFilePiece);
        if (code == 0)
            code = fsync(copy.Handle()) == 0 ? 0 : errno;
        if (code != 0)
        {
            copy.Discard();
            continue;
        }
        Observe(TSaveStep::NewFileFlushed);
        for (int n = 1; n <= 100; ++n)
        {
            code = copy.NameAs(directory + base + tag + (n > 1 ? "-" + std::to_string(n) : ""));
            if (code != EEXIST)
                break;
        }
        if (code == 0)
            code = copy.Finish();
        if (code == 0)
            code = FlushDirectory(directory);
        if (code == 0)
        {
            Observe(TSaveStep::CopyNamed);
            return 0;
        }
        copy.Discard();
    }
    return code;
}

// A file-size limit (SIGXFSZ) must end the write with an error, not end the program with
// the text unsaved.
class TSignalIgnored
{
public:
    explicit TSignalIgnored(int signal) : FSignal(signal)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        FRestore = sigaction(FSignal, &ignore, &FPrevious) == 0;
    }
    ~TSignalIgnored()
    {
        if (FRestore)
            sigaction(FSignal, &FPrevious, nullptr);
    }
    TSignalIgnored(const TSignalIgnored&) = delete;
    TSignalIgnored& operator=(const TSignalIgnored&) = delete;

private:
    int FSignal;
    struct sigaction FPrevious = {};
    bool FRestore = false;
};

// Takes the lock without waiting: only a lock another process holds is a failure.
// File systems without advisory locks let the file be used unlocked.
bool LockHeldElsewhere(int fd, int operation)
{
    for (;;)
    {
        if (flock(fd, operation | LOCK_NB) == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EWOULDBLOCK;
    }
}

// Gives the new file the old one's extended attributes (access control lists among them);
// false when one of them cannot be carried over.
bool CopyExtendedAttributes(int from, int to)
{
    const ssize_t listSize = flistxattr(from, nullptr, 0);
    if (listSize < 0)
        return errno == ENOTSUP;
    if (listSize == 0)
        return true;
    std::string names(static_cast<size_t>(listSize), '\0');
    const ssize_t got = flistxattr(from, names.data(), names.size());
    if (got < 0)
        return false;
    names.resize(static_cast<size_t>(got));
    for (size_t at = 0; at < names.size();)
    {
        const char* name = names.c_str() + at;
        at += std::char_traits<char>::length(name) + 1;
        const ssize_t valueSize = fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            return false;
        std::string value(static_cast<size_t>(valueSize), '\0');
        const ssize_t read = fgetxattr(from, name, value.data(), value.size());
        if (read < 0)
            return false;
        value.resize(static_cast<size_t>(read));
        // The new file may carry the same value already (a security label, say).
        std::string present(value.size(), '\0');
        const ssize_t presentSize = fgetxattr(to, name, present.data(), present.size());
        if (presentSize == read && present == value)
            continue;
        if (fsetxattr(to, name, value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

TFileError InUse()
{
    TFileError error = TFileError::FromErrno(EWOULDBLOCK);
    error.Kind = TFileErrorKind::InUse;
    return error;
}

TFileError Other(int code)
{
    TFileError error = TFileError::FromErrno(code);
    error.Kind = TFileErrorKind::Other;
    return error;
}

TFileError NoLongerAtItsName()
{
    TFileError error = Other(ESTALE);
    error.Text = "Was moved, replaced or removed while it was being saved";
    return error;
}

// A document is a regular file; anything else is refused with what it is.
TFileError NotRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return Other(EISDIR);
    TFileError error = Other(EINVAL);
    if (S_ISFIFO(mode))
        error.Text = "Is a named pipe";
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        error.Text = "Is a device";
    else if (S_ISSOCK(mode))
        error.Text = "Is a socket";
    else
        error.Text = "Is not a regular file";
    return error;
}
} // namespace

TFileError TFileError::FromErrno(int code)
{
    TFileError error;
    error.Code = code;
    error.Text = SystemErrorText(code);
    switch (code)
    {
    case 0:
        error.Kind = TFileErrorKind::None;
        break;
    case ENOENT:
        error.Kind = TFileErrorKind::NotFound;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        error.Kind = TFileErrorKind::AccessDenied;
        break;
    default:
        error.Kind = TFileErrorKind::Other;
        break;
    }
    return error;
}

bool PathExists(const std::string& name)
{
    struct stat info;
    return stat(name.c_str(), &info) == 0;
}

void SetSaveStepObserver(TSaveStepObserver observer)
{
    SaveStepObserver = observer;
}

// TDocumentReader

TDocumentReader::~TDocumentReader()
{
    Close();
}

TFileError TDocumentReader::Open(const std::string& fileName)
{
    Close();
    // Looked at before it is opened: opening a device can have effects of its own, and
    // reading a pipe or a device can wait for ever or never end.
    struct stat info;
    if (stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return NotRegular(info.st_mode);
    // Non-blocking, so that a pipe put in the file's place meanwhile cannot hang the open.
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
    {
        const int code = errno;
        // "Not found" is about the file: a directory of the path that is missing is not.
        if (code == ENOENT && !DirectoryExists(fileName))
            return Other(code);
        return TFileError::FromErrno(code);
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        const int code = errno;
        const bool known = fstat(fd, &info) == 0;
        close(fd);
        return known ? NotRegular(info.st_mode) : Other(code);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (LockHeldElsewhere(fd, LOCK_SH))
    {
        close(fd);
        return InUse();
    }
    FHandle = fd;
    return TFileError();
}

TFileError TDocumentReader::QuerySize(std::uint64_t& size)
{
    struct stat info;
    if (FHandle < 0 || fstat(FHandle, &info) != 0)
        return Other(FHandle < 0 ? EBADF : errno);
    size = static_cast<std::uint64_t>(info.st_size);
    return TFileError();
}

TFileError TDocumentReader::Read(std::uint64_t limit, TByteBlock& data)
{
    data = TByteBlock();
    if (FHandle < 0)
        return Other(EBADF);
    if (const int code = ReadToEnd(FHandle, limit, data))
        return Other(code);
    return TFileError();
}

void TDocumentReader::Close()
{
    if (FHandle >= 0)
        close(FHandle);
    FHandle = -1;
}

// TDocumentWriter

TDocumentWriter::~TDocumentWriter()
{
    Close();
}

TFileError TDocumentWriter::Open(const std::string& fileName)
{
    Close();
    // A document goes only into a regular file: a pipe or a device takes the text without
    // keeping it, and one whose reader never reads would hold the save for ever. Looked at
    // before the open, which can have effects of its own on a device, and again on what was
    // opened, in case something else was put at the name meanwhile.
    struct stat before;
    const bool existed = stat(fileName.c_str(), &before) == 0;
    if (existed && !S_ISREG(before.st_mode))
        return NotRegular(before.st_mode);
    const int fd =
        open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
    {
        const int code = errno;
        // With O_CREAT only a missing directory gives ENOENT.
        if (code == ENOENT)
            return Other(code);
        return TFileError::FromErrno(code);
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
    {
        const int code = errno;
        const bool known = fstat(fd, &opened) == 0;
        close(fd);
        return known ? NotRegular(opened.st_mode) : Other(code);
    }
    // Non-blocking only so that opening a pipe put at the name cannot hang.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FHandle = fd;
    FFileName = fileName;
    FCreated = !existed;
    FReplaced = false;
    if (LockHeldElsewhere(fd, LOCK_EX))
    {
        Close();
        return InUse();
    }
    return TFileError();
}

TFileError TDocumentWriter::Replace(const std::string& bytes)
{
    TStringTextSource text(bytes);
    return Replace(text);
}

TFileError TDocumentWriter::Replace(TTextSource& text)
{
    if (FHandle < 0)
        return Other(EBADF);
    TSignalIgnored fileSizeSignal(SIGXFSZ);

    struct stat old;
    if (fstat(FHandle, &old) != 0)
        return Other(errno);
    if (!S_ISREG(old.st_mode))
        return NotRegular(old.st_mode);

    // The file we hold, by its real name: a symbolic link's target is replaced, not the link.
    const std::string path = ResolvedName(FFileName);
    struct stat atPath;
    // Moved, replaced or removed since it was opened: the text written now would not be
    // under the name, yet the save would look done.
    if (path.empty() || stat(path.c_str(), &atPath) != 0 || !SameFile(atPath, old))
        return NoLongerAtItsName();
    if (old.st_nlink > 1)
        return ReplaceInPlace(text);

    std::string name = ExtractFileName(path);
    if (name.size() + 8 > NAME_MAX)
        name = "qe-save";
    TNewFile fresh;
    if (fresh.Create(ExtractFilePath(path), name) != 0)
        return ReplaceInPlace(text);
    const int fd = fresh.Handle();

    // A new file that could not be given the old one's owner, group or extended attributes
    // would not be the same file any more.
    struct stat made;
    if (fstat(fd, &made) != 0 ||
        ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
         fchown(fd, old.st_uid, old.st_gid) != 0) ||
        !CopyExtendedAttributes(FHandle, fd))
    {
        fresh.Discard();
        return ReplaceInPlace(text);
    }

    // The mode after the owner: changing the owner may clear set-id bits.
    int code = fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
    if (code == 0)
        code = WriteAll(fd, text, TSaveStep::NewFilePiece);
    if (code == 0 && fsync(fd) != 0)
        code = errno;
    if (code == 0)
    {
        Observe(TSaveStep::NewFileFlushed);
        // The name comes only now, right before the rename: a crash before this point
        // leaves nothing behind.
        code = fresh.NameTemporarily(name);
    }
    if (code == 0)
        code = fresh.Finish();
    if (code == 0 && rename(fresh.Name().c_str(), path.c_str()) != 0)
        code = errno;
    if (code == EBUSY)
    {
        // A file mounted over its name (a bind mount) cannot be renamed over; the old
        // file is still untouched, so it is written in place.
        fresh.Discard();
        return ReplaceInPlace(text);
    }
    if (code != 0)
        return TFileError::FromErrno(code);
    fresh.Keep();
    FReplaced = true;
    // The new content is on disk already; its name must get there too, or a crash could
    // bring the old file back while the document looks saved.
    if (const int flushed = FlushDirectory(ExtractFilePath(path)))
    {
        TFileError error = Other(flushed);
        error.Text += " (the new text is in the file, but a crash could still bring back the "
                      "old one)";
        return error;
    }
    return TFileError();
}

TFileError TDocumentWriter::ReplaceInPlace(TTextSource& text)
{
    // A full disk is found here, before a byte of the old content is overwritten.
    if (text.Size() > 0 &&
        fallocate(FHandle, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.Size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return TFileError::FromErrno(errno);

    // The whole new text goes to a copy first: whatever stops the overwrite half-way, a
    // crash included, one whole text is left, the old file's or the copy's.
    const std::string resolved = ResolvedName(FFileName);
    TNewFile copy;
    if (const int code = WriteNamedCopy(resolved.empty() ? FFileName : resolved, text, copy))
        return TFileError::FromErrno(code);

    int code = lseek(FHandle, 0, SEEK_SET) < 0 ? errno : 0;
    if (code == 0)
        code = WriteAll(FHandle, text, TSaveStep::InPlacePiece);
    if (code == 0 && ftruncate(FHandle, static_cast<off_t>(text.Size())) != 0)
        code = errno;
    if (code == 0 && fsync(FHandle) != 0)
        code = errno;
    if (code != 0)
    {
        // The file may be damaged now; the copy holds the text the user wanted saved.
        copy.Keep();
        TFileError error = TFileError::FromErrno(code);
        error.Text += " (the new text is kept in " + copy.Name() + ")";
        return error;
    }
    Observe(TSaveStep::InPlaceFlushed);
    FReplaced = true;
    return TFileError();
}

void TDocumentWriter::Close()
{
    if (FHandle < 0)
        return;
    struct stat held;
    const bool known = fstat(FHandle, &held) == 0;
    if (FCreated && !FReplaced && known)
    {
        // A file made only for a save that failed is taken away again, unless it has been
        // replaced by someone else meanwhile.
        const std::string path = ResolvedName(FFileName);
        struct stat atPath;
        if (!path.empty() && stat(path.c_str(), &atPath) == 0 && SameFile(atPath, held))
            unlink(path.c_str());
    }
    close(FHandle);
    FHandle = -1;
    FCreated = false;
    FReplaced = false;
}
