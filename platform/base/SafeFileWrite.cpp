#include "SafeFileWrite.h"

#include "Exception.h"
#include "TDocumentFile.h"

void WriteFileSafely(const std::string& fileName, const std::string& bytes)
{
    // The same write as a document's: under the file's lock, a new file renamed over the
    // old one where that keeps the file what it was, else in place.
    TDocumentWriter writer;
    TFileError error = writer.Open(fileName);
    if (!error.Failed())
        error = writer.Replace(bytes);
    if (error.Failed())
        throw EInOutError::FromErrno("Error writing file", fileName, error.Code);
}
