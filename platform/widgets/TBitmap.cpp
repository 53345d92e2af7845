/*
 * Keeps a picture as a QImage together with a flag that limits it to black and white. Pictures
 * from files or from the platform pass through SetImage, which makes every pixel opaque in a
 * 32-bit format, so the pixel methods deal with one layout. Callers count rows from the bottom and
 * the image from the top, so the pixel methods flip y.
 */
#include "TBitmap.h"

#include "QtBridge.h"

#include <QBuffer>
#include <QImage>

struct TBitmapImpl
{
    QImage Image;
    bool Monochrome = false;
};

namespace
{
QRgb MonochromeOf(QRgb rgb)
{
    // The grey value is weighted: pure green gives 255 * 16 / 32 = 127, just under the limit, and
    // becomes black.
    return qGray(rgb) >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}
} // namespace

TBitmap::TBitmap() : FImpl(std::make_unique<TBitmapImpl>()) {}

// A size of zero or less leaves the bitmap empty and not monochrome, even when a mask was asked
// for.
TBitmap::TBitmap(int width, int height, bool monochrome) : TBitmap()
{
    if (width <= 0 || height <= 0)
        return;
    FImpl->Image = QImage(width, height, QImage::Format_RGB32);
    FImpl->Image.fill(monochrome ? Qt::white : Qt::black);
    FImpl->Monochrome = monochrome;
}

TBitmap::~TBitmap() = default;

bool TBitmap::LoadFromBytes(const std::string& bytes)
{
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size())))
    {
        // A failed load also drops the picture held before.
        SetImage(QImage(), false);
        return false;
    }
    SetImage(image, image.depth() == 1);
    return true;
}

std::string TBitmap::SaveToBytes() const
{
    if (FImpl->Image.isNull())
        return std::string();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FImpl->Image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::unique_ptr<TBitmap> TBitmap::Copy() const
{
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*this);
    return copy;
}

void TBitmap::Assign(const TBitmap& source)
{
    if (&source == this)
        return;
    // QImage shares its pixels until one side is written to, so this is cheap and later changes
    // stay separate.
    FImpl->Image = source.FImpl->Image;
    FImpl->Monochrome = source.FImpl->Monochrome;
}

int TBitmap::GetWidth() const
{
    return FImpl->Image.width();
}

int TBitmap::GetHeight() const
{
    return FImpl->Image.height();
}

bool TBitmap::Empty() const
{
    return FImpl->Image.isNull();
}

bool TBitmap::GetMonochrome() const
{
    return FImpl->Monochrome;
}

TColor TBitmap::GetPixel(int x, int y) const
{
    const QImage& image = FImpl->Image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return clBlack;
    // In a height of 10, y = 0 reads image row 9. The mask drops the alpha byte.
    return image.pixel(x, image.height() - 1 - y) & 0xFFFFFF;
}

void TBitmap::SetPixel(int x, int y, TColor color)
{
    QImage& image = FImpl->Image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    QRgb rgb = ToQColor(color).rgb();
    if (FImpl->Monochrome)
        rgb = MonochromeOf(rgb);
    image.setPixel(x, image.height() - 1 - y, rgb | 0xFF000000u);
}

const QImage& TBitmap::Image() const
{
    return FImpl->Image;
}

void TBitmap::SetImage(const QImage& image, bool monochrome)
{
    FImpl->Monochrome = monochrome;
    if (image.isNull())
    {
        FImpl->Image = QImage();
        return;
    }
    // Transparent pixels come out black, as a masked image needs them for its OR copy.
    QImage converted = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < converted.height(); ++row)
    {
        auto* line = reinterpret_cast<QRgb*>(converted.scanLine(row));
        for (int column = 0; column < converted.width(); ++column)
        {
            // Alpha below 128 becomes black before the monochrome step, so a transparent pixel of
            // a mask is black whatever colour it carried.
            QRgb rgb = qAlpha(line[column]) < 128 ? qRgb(0, 0, 0) : line[column];
            if (monochrome)
                rgb = MonochromeOf(rgb);
            line[column] = rgb | 0xFF000000u;
        }
    }
    FImpl->Image = converted.convertToFormat(QImage::Format_RGB32);
}
