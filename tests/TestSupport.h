#pragma once
// Helpers shared by the tests of every library.

#include <string>

// A new, empty directory under the system's temporary directory.
std::string MakeTemporaryDirectory(const std::string& prefix);

// The whole content of a file, or throws.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A scratch directory for one test, removed when the object goes.
class TTemporaryDirectory
{
public:
    TTemporaryDirectory();
    ~TTemporaryDirectory();
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};
