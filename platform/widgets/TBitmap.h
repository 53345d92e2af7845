#pragma once
// Bitmaps: pictures in memory, with pixels counted from the lower-left corner. A
// monochrome bitmap (a mask) holds only black and white.

#include "TObject.h"
#include "Types.h"

#include <memory>
#include <string>

class QImage;
struct TBitmapImpl;

class TBitmap : public TObject
{
public:
    // An empty bitmap.
    TBitmap();
    // A bitmap of that size, black; a monochrome one white.
    TBitmap(int width, int height, bool monochrome = false);
    ~TBitmap() override;

    // From image file bytes (PNG, BMP, ICO, XPM, ...); false, and empty, when they cannot be
    // read.
    bool LoadFromBytes(const std::string& bytes);
    // The picture as PNG file bytes; empty for an empty bitmap.
    std::string SaveToBytes() const;
    // A copy of its own.
    std::unique_ptr<TBitmap> Copy() const;
    void Assign(const TBitmap& source);

    int GetWidth() const;
    int GetHeight() const;
    bool Empty() const;
    bool GetMonochrome() const;

    // A pixel outside the bitmap reads as black; writing one is ignored. Writing a colour
    // to a monochrome bitmap stores black or white, whichever is nearer.
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // For the platform's own use: the picture, top row first, 32 bits per pixel.
    const QImage& Image() const;
    void SetImage(const QImage& image, bool monochrome);

private:
    std::unique_ptr<TBitmapImpl> FImpl;
};
