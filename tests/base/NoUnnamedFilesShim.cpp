// Preloaded (LD_PRELOAD) under the save tests, it makes every file system look like one
// without unnamed temporary files: an open with O_TMPFILE fails with EOPNOTSUPP, as on vfat,
// exFAT and many FUSE and network file systems. Built in three kinds (QE_SHIM_KIND):
//   0  only that;
//   1  like vfat as well: no hard links (link, linkat: EPERM) and no owner but the one
//      there is (fchown to another owner or group: EPERM);
//   2  like a FUSE file system that has neither, nor renames with flags (renameat2 with
//      any flag: EINVAL).
// Everything else goes on to the C library.

#undef _FORTIFY_SOURCE
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QE_SHIM_KIND
#error "QE_SHIM_KIND must be 0, 1 or 2"
#endif

namespace
{
template <typename TFunction> TFunction Next(const char* name)
{
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, name));
}

bool Unnamed(int flags)
{
    return (flags & O_TMPFILE) == O_TMPFILE;
}

int Refused(int code)
{
    errno = code;
    return -1;
}

// The mode argument is there only when the flags ask for one.
mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || Unnamed(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}
} // namespace

// Each open function as the C library has it; the mode comes only with flags that ask for
// one.
#define QE_REFUSE_UNNAMED(function, parameters, arguments)                                         \
    int function parameters                                                                        \
    {                                                                                              \
        va_list rest;                                                                              \
        va_start(rest, flags);                                                                     \
        const mode_t mode = ModeOf(flags, rest);                                                   \
        va_end(rest);                                                                              \
        if (Unnamed(flags))                                                                        \
            return Refused(EOPNOTSUPP);                                                            \
        static const auto next = Next<int(*) parameters>(#function);                               \
        return next arguments;                                                                     \
    }

extern "C"
{
    QE_REFUSE_UNNAMED(open, (const char* path, int flags, ...), (path, flags, mode))
    QE_REFUSE_UNNAMED(open64, (const char* path, int flags, ...), (path, flags, mode))
    QE_REFUSE_UNNAMED(openat, (int directory, const char* path, int flags, ...),
                      (directory, path, flags, mode))
    QE_REFUSE_UNNAMED(openat64, (int directory, const char* path, int flags, ...),
                      (directory, path, flags, mode))

#if QE_SHIM_KIND >= 1
    int link(const char*, const char*)
    {
        return Refused(EPERM);
    }

    int linkat(int, const char*, int, const char*, int)
    {
        return Refused(EPERM);
    }

    // vfat lets the owner and group be "changed" to what they are, and to nothing else.
    int fchown(int fd, uid_t owner, gid_t group)
    {
        struct stat info;
        if (fstat(fd, &info) != 0)
            return -1;
        if ((owner != static_cast<uid_t>(-1) && owner != info.st_uid) ||
            (group != static_cast<gid_t>(-1) && group != info.st_gid))
            return Refused(EPERM);
        return 0;
    }
#endif

#if QE_SHIM_KIND >= 2
    int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
                  unsigned int flags)
    {
        if (flags != 0)
            return Refused(EINVAL);
        return renameat(fromDirectory, from, toDirectory, to);
    }
#endif
}

// Which kind is loaded, for the tests that check the stand-in itself.
extern "C" int QeShimKind()
{
    return QE_SHIM_KIND;
}
