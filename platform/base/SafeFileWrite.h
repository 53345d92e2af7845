#pragma once
// Replacing a file's whole content so that a failure never leaves it damaged.

#include <string>

// Writes bytes as the new content of fileName. A symbolic link is followed and its target
// replaced. An existing file must be writable by the user (else EACCES, and it stays as it
// was); the bytes then go to a new file in the same directory, flushed to disk and renamed
// over the old one, keeping its permission bits and, where allowed, its owner and group.
// Where a rename cannot keep the file what it was (several hard links, a directory the user
// may not write), the file is rewritten in place; a file that is not a regular one is not
// written (EINVAL, or EISDIR for a directory). Failures raise
// EInOutError; on the rename path the old file is then untouched.
void WriteFileSafely(const std::string& fileName, const std::string& bytes);
