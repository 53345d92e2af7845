/*
 * Keeps its own copies of images with optional masks and paints them with raster operations.
 * AddMasked and AddImageBytes work out a mask, from a colour or from the alpha channel, and both
 * end in Add, which does the copying and answers the index. Draw picks the entry and leaves the
 * painting to DrawMaskedBitmap, which also serves callers that hold an image and mask without a
 * list.
 */
#include "TImageList.h"

#include "ClassRegistry.h"
#include "TCanvas.h"

#include <QImage>

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

TImageList::~TImageList() = default;

int TImageList::Add(const TBitmap& image, const TBitmap* mask)
{
    TEntry entry;
    entry.Image = image.Copy();
    if (mask && !mask->Empty())
    {
        entry.Mask = mask->Copy();
        // A colour mask is converted in the copy; the caller's bitmap stays as it was.
        if (!entry.Mask->GetMonochrome())
            entry.Mask->SetImage(entry.Mask->Image(), true);
    }
    FImages.push_back(std::move(entry));
    return GetCount() - 1;
}

int TImageList::AddMasked(const TBitmap& image, TColor transparentColor)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    TBitmap shown(width, height);
    TBitmap mask(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const TColor pixel = image.GetPixel(x, y);
            // The top byte of the colour is ignored: 0x02FF00FF matches a pixel of 0xFF00FF.
            const bool transparent = pixel == (transparentColor & 0xFFFFFF);
            // Transparent pixels turn black because the image is later combined with OR, where
            // black adds nothing to the background.
            shown.SetPixel(x, y, transparent ? clBlack : pixel);
            mask.SetPixel(x, y, transparent ? clWhite : clBlack);
        }
    return Add(shown, &mask);
}

int TImageList::AddImageBytes(const std::string& bytes)
{
    QImage source;
    if (!source.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                             static_cast<int>(bytes.size())))
        return -1;
    TBitmap image;
    image.SetImage(source, false);
    if (!source.hasAlphaChannel())
        return Add(image, nullptr);
    QImage maskImage(source.size(), QImage::Format_RGB32);
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    // The mask knows no half tones, so alpha is split in the middle: 127 becomes white
    // (background), 128 becomes black (image).
    for (int row = 0; row < argb.height(); ++row)
        for (int column = 0; column < argb.width(); ++column)
            maskImage.setPixel(column, row,
                               qAlpha(argb.pixel(column, row)) < 128 ? qRgb(255, 255, 255)
                                                                     : qRgb(0, 0, 0));
    TBitmap mask;
    mask.SetImage(maskImage, true);
    return Add(image, &mask);
}

void TImageList::Delete(int index)
{
    // Later images move down by one: after Delete(1), the former image 2 answers to index 1.
    // Indexes kept elsewhere have to follow.
    if (index >= 0 && index < GetCount())
        FImages.erase(FImages.begin() + index);
}

void TImageList::Clear()
{
    FImages.clear();
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const
{
    if (index >= 0 && index < GetCount())
        bitmap.Assign(*FImages[static_cast<size_t>(index)].Image);
    else
        bitmap.Assign(TBitmap());
}

void TImageList::GetMask(int index, TBitmap& mask) const
{
    const TBitmap* source =
        index >= 0 && index < GetCount() ? FImages[static_cast<size_t>(index)].Mask.get() : nullptr;
    if (source)
        mask.Assign(*source);
    else
        mask.Assign(TBitmap());
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const
{
    if (index < 0 || index >= GetCount())
        return;
    const TEntry& entry = FImages[static_cast<size_t>(index)];
    DrawMaskedBitmap(canvas, entry.Image.get(), entry.Mask.get(), x, y);
}

void DrawMaskedBitmap(TCanvas& canvas, const TBitmap* image, const TBitmap* mask, int x, int y)
{
    if (!image || image->Empty())
        return;
    if (mask && !mask->Empty())
    {
        // The order matters. AND keeps the target under white and clears it to 0 under black; OR
        // then fills the cleared pixels. Over a target of 0x123456, white mask and black image
        // give 0x123456 again, while black mask and image 0x00FF00 give 0x00FF00.
        canvas.CopyBitmap(*mask, x, y, ROP_SRCAND);
        canvas.CopyBitmap(*image, x, y, ROP_SRCPAINT);
    }
    else
        canvas.CopyBitmap(*image, x, y, ROP_SRCCOPY);
}

const TClassInfo& TImageList::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TImageList>("TImageList", &ComponentClassInfo());
    return info;
}
