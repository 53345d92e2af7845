/*
 * Splits a dragged file's path into container and file name at its last slash.
 */
#include "TDragDrop.h"

#include <utility>

TExternalDragDropObject::TExternalDragDropObject(std::string containerName, std::string fileName)
    : FContainerName(std::move(containerName)), FFileName(std::move(fileName))
{
}

TExternalDragDropObject::TExternalDragDropObject(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        FFileName = path;
        return;
    }
    // "/a/b.txt" gives "/a" and "b.txt"; "/b.txt" gives an empty container.
    FContainerName = path.substr(0, slash);
    FFileName = path.substr(slash + 1);
}
