/*
 * Holds a dragged file's directory and name, either taken as given or split from one path.
 */
#include "TDragDrop.h"

#include "SysUtils.h"
#include <utility>

TExternalDragDropObject::TExternalDragDropObject(std::string containerName, std::string fileName)
    : FContainerName(std::move(containerName)), FFileName(std::move(fileName))
{
}

TExternalDragDropObject::TExternalDragDropObject(const std::string& path)
{
    // The container is named without its final "/".
    FContainerName = ExtractFilePath(path);
    // A path without "/" leaves nothing to trim, and pop_back on an empty string is undefined;
    // "/a.txt" gives "/", then "".
    if (!FContainerName.empty())
        FContainerName.pop_back();
    FFileName = ExtractFileName(path);
}
