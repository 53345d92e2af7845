#pragma once
// Image lists: numbered images, each with an optional monochrome mask (black where the
// image shows, white where the background shows through; the image is black there).
// Holders of a list ask for its removal notice (FreeNotification).

#include "TBitmap.h"
#include "TComponent.h"

#include <memory>
#include <string>
#include <vector>

class TCanvas;

class TImageList : public TComponent
{
public:
    explicit TImageList(TComponent* AOwner);
    ~TImageList() override;

    static const class TClassInfo& ClassInfo();

    int GetCount() const { return static_cast<int>(FImages.size()); }

    // Adds an image and its mask (none: the image is drawn whole); answers its index.
    int Add(const TBitmap& image, const TBitmap* mask);
    // Adds an image whose pixels of the transparent colour become the background.
    int AddMasked(const TBitmap& image, TColor transparentColor);
    // Adds an image from image file bytes, its transparent pixels masked; -1 when the bytes
    // cannot be read.
    int AddImageBytes(const std::string& bytes);
    void Delete(int index);
    void Clear();

    // Copies of image i and of its mask; empty when i is outside the list or the image has
    // no mask.
    void GetBitmap(int index, TBitmap& bitmap) const;
    void GetMask(int index, TBitmap& mask) const;

    // Draws image i with its lower-left corner at (x, y): the mask with AND, then the image
    // with OR; an image without a mask is copied. Nothing for an index outside the list.
    void Draw(TCanvas& canvas, int x, int y, int index) const;

private:
    struct TEntry
    {
        std::unique_ptr<TBitmap> Image;
        std::unique_ptr<TBitmap> Mask;
    };
    std::vector<TEntry> FImages;
};

// Draws image with its lower-left corner at (x, y) through its mask: the mask with AND, then
// the image with OR; without a mask (or with an empty one) the image is copied. Nothing
// without an image.
void DrawMaskedBitmap(TCanvas& canvas, const TBitmap* image, const TBitmap* mask, int x, int y);
