#pragma once
// A document's file, read or written whole, with the error classes the document commands
// report: not found, access denied, in use by another process, and anything else with the
// system's text. "In use" means another process holds an advisory lock (flock) on the file:
// a reader takes a shared lock and a writer an exclusive one, both without waiting, and keep
// it while the file is open.

#include "TByteBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class TFileErrorKind
{
    None,
    // The file does not exist (its directory does).
    NotFound,
    // EACCES, EPERM or EROFS.
    AccessDenied,
    // Another process holds a lock on the file that excludes ours.
    InUse,
    // Anything else, a missing directory in the path included.
    Other
};

struct TFileError
{
    TFileErrorKind Kind = TFileErrorKind::None;
    // The errno value.
    int Code = 0;
    // The system's message text for Code.
    std::string Text;

    bool Failed() const { return Kind != TFileErrorKind::None; }
    static TFileError FromErrno(int code);
};

// The steps of a replacement, in the order they happen, for a watcher of saves.
enum class TSaveStep
{
    // A piece (a megabyte) of the new file, or of the copy, has been written.
    NewFilePiece,
    // The new file or the copy holds the whole text, flushed, and has no name yet.
    NewFileFlushed,
    // The copy of an in-place write is flushed under its own name.
    CopyNamed,
    // A piece of the file itself has been overwritten.
    InPlacePiece,
    // The file itself holds the whole new text, flushed; the copy is removed next.
    InPlaceFlushed
};
using TSaveStepObserver = void (*)(TSaveStep step);
// Called at each step of every replacement (nullptr: no one).
void SetSaveStepObserver(TSaveStepObserver observer);

// A file or a directory of this name exists (a symbolic link counts by its target).
bool PathExists(const std::string& name);

// A file open for reading under a shared lock.
class TDocumentReader
{
public:
    TDocumentReader() = default;
    TDocumentReader(const TDocumentReader&) = delete;
    TDocumentReader& operator=(const TDocumentReader&) = delete;
    ~TDocumentReader();

    // Opens an existing regular file, without waiting; a directory, a pipe, a device or a
    // socket is refused (Other, with a text that says what it is) without being read.
    TFileError Open(const std::string& fileName);
    TFileError QuerySize(std::uint64_t& size);
    // Reads the file from its start to its end, whatever size the system reports for it;
    // EFBIG ("File too large"), and no data, when it holds more than limit bytes. A file
    // that keeps the size it reported fills the block exactly, with no room to spare.
    TFileError Read(std::uint64_t limit, TByteBlock& data);
    void Close();

private:
    int FHandle = -1;
};

// The bytes a replacement writes, given in order, one piece after the other, from their
// start as often as the replacement asks (a write in place reads them twice).
class TTextSource
{
public:
    virtual ~TTextSource() = default;
    virtual size_t Size() const = 0;
    // Back to the first byte.
    virtual void Restart() = 0;
    // Puts the next bytes into buffer, at most room of them (and at most what is left), and
    // answers how many; 0 before the end means the bytes cannot be had, and the replacement
    // fails (EIO).
    virtual size_t Next(char* buffer, size_t room) = 0;
};

// A file open for writing under an exclusive lock, whose content is then replaced whole.
//
// Replace writes a new file in the same directory, without a name where the file system
// allows it (else under a hidden temporary one), flushes it, names it and renames it over
// the old one, which keeps its permission bits, owner and group; a symbolic link is
// followed and its target replaced. Where a rename cannot keep the file what it was
// (several hard links, an owner or group the user may not give the new file, a directory
// the user cannot create a file in, a file mounted over its name), the file is rewritten in
// place: the whole new text
// goes first to a flushed copy named after the file with ".qe-new-copy" (beside it, or in
// the user's cache directory under "qe/"), which is removed once the file itself holds the
// new text and is flushed. So a failure or a crash leaves the old file whole, the new file
// whole, or a damaged file beside a whole copy. A failed Replace on the rename path leaves the old
// file byte for byte as it was; a file that Open created is removed again when no Replace
// succeeded. A regular file that is no longer at its name when Replace runs (moved, replaced
// or removed by someone else since Open) is not written: Replace fails (Other).
// When the directory cannot be flushed after the rename, Replace fails (Other) although the
// file holds the new text: its name may not survive a crash.
class TDocumentWriter
{
public:
    TDocumentWriter() = default;
    TDocumentWriter(const TDocumentWriter&) = delete;
    TDocumentWriter& operator=(const TDocumentWriter&) = delete;
    ~TDocumentWriter();

    // Opens the file for writing, creating it when it does not exist and leaving an
    // existing one as it is. A directory, a pipe, a device or a socket is refused (Other,
    // with a text that says what it is) before anything is written to it.
    TFileError Open(const std::string& fileName);
    TFileError Replace(const std::string& bytes);
    // The same with bytes that come piece by piece: the text need not be held whole.
    TFileError Replace(TTextSource& text);
    void Close();

private:
    TFileError ReplaceInPlace(TTextSource& text);

    int FHandle = -1;
    std::string FFileName;
    bool FCreated = false;
    bool FReplaced = false;
};
