#pragma once
// The system's standard pointer and icon images, by the numbers the system icon control
// uses. The images belong to the system: nobody copies or frees them.

#include "TCanvas.h"

class QImage;

enum TSystemPointer : int
{
    spArrow = 0,
    spText = 1,
    spWait = 2,
    spSize = 3,
    spMove = 4,
    spSizeNWSE = 5,
    spSizeNESW = 6,
    spSizeWE = 7,
    spSizeNS = 8,
    spAppIcon = 9,
    spInformation = 10,
    spQuestion = 11,
    spError = 12,
    spWarning = 13,
    spIllegal = 14,
    spFile = 15,
    spMultipleFiles = 16,
    spFolder = 17,
    spProgram = 18
};
constexpr int SystemPointerCount = 19;

inline bool IsSystemPointer(int id)
{
    return id >= 0 && id < SystemPointerCount;
}

// The size of the pointer's image; 0 x 0 for a number outside 0..18.
void GetSystemPointerSize(int id, int& width, int& height);
// Draws the image at its own size with its lower-left corner at (x, y); nothing for a
// number outside 0..18.
void DrawSystemPointer(TCanvas& canvas, int id, int x, int y);

// For the platform's own use: the image at a device pixel ratio (null outside 0..18).
QImage SystemPointerImage(int id, double pixelRatio);
