#pragma once
// Drag and drop: the states of a drag over a control, the events that report it, and the
// object that stands for something dragged in from outside the program.

#include "TObject.h"

#include <functional>
#include <string>

enum class TDragState
{
    DragEnter,
    DragLeave,
    DragMove
};

// A file dragged in from another program (a file manager, the desktop). Its path is
// ContainerName + "/" + FileName.
class TExternalDragDropObject : public TObject
{
public:
    TExternalDragDropObject(std::string containerName, std::string fileName);
    // The file of that path (split at its last "/").
    explicit TExternalDragDropObject(const std::string& path);

    // The directory, without a final "/" (empty for a file in the root directory).
    const std::string& GetContainerName() const { return FContainerName; }
    const std::string& GetFileName() const { return FFileName; }

private:
    std::string FContainerName;
    std::string FFileName;
};

// Fires while something is dragged over the control; Accept (false on entry) says whether a
// drop would be taken.
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
