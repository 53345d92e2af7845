#pragma once
// A picture from image file bytes (PNG, BMP, ICO, XPM, ...), shown at its own size in the
// middle of the control unless Center is off (then at the top left) or Stretch is on.

#include "TControl.h"

#include <string>

class TImage : public TControl
{
public:
    explicit TImage(TComponent* AOwner);
    static const class TClassInfo& ClassInfo();

    const std::string& GetPicture() const { return FPicture; }
    // Bytes that are no picture the toolkit reads: EConvertError, and the picture is empty.
    void SetPicture(const std::string& bytes);
    // The picture's own size; 0 x 0 without one.
    int PictureWidth() const;
    int PictureHeight() const;

    bool GetCenter() const { return FCenter; }
    void SetCenter(bool value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool value);

private:
    void ApplyAlignment();

    std::string FPicture;
    bool FCenter = true;
    bool FStretch = false;
};
