/*
 * Shows a picture through the QLabel that the control wraps. The file bytes are kept beside the
 * decoded pixmap, so the "Picture" property writes back exactly what was set, while the size
 * queries ask the label. SetPicture changes both together, and Center and Stretch are passed on to
 * the label.
 */
#include "TImage.h"

#include "ClassRegistry.h"
#include "QtBridge.h"

#include <QLabel>
#include <QPixmap>

namespace
{
QLabel* LabelOf(const TControl* control)
{
    // The cast holds because the constructor hands a QLabel to TControl.
    return static_cast<QLabel*>(control->Widget());
}
} // namespace

TImage::TImage(TComponent* AOwner) : TControl(AOwner, new QLabel())
{
    // A new QLabel aligns to the left, so the default of FCenter has to be applied once here.
    ApplyAlignment();
    SetWindowPos(0, 0, 50, 50);
}

void TImage::SetPicture(const std::string& bytes)
{
    QLabel* label = LabelOf(this);
    if (bytes.empty())
    {
        FPicture.clear();
        label->setPixmap(QPixmap());
        return;
    }
    QPixmap pixmap;
    if (!pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                             static_cast<uint>(bytes.size())))
    {
        // Bytes and label are emptied before the throw, so whoever catches it finds the two in
        // agreement.
        FPicture.clear();
        label->setPixmap(QPixmap());
        throw EConvertError("The picture data is not an image");
    }
    FPicture = bytes;
    label->setPixmap(pixmap);
}

int TImage::PictureWidth() const
{
    const QPixmap pixmap = LabelOf(this)->pixmap();
    return pixmap.isNull() ? 0 : static_cast<int>(pixmap.deviceIndependentSize().width());
}

int TImage::PictureHeight() const
{
    const QPixmap pixmap = LabelOf(this)->pixmap();
    return pixmap.isNull() ? 0 : static_cast<int>(pixmap.deviceIndependentSize().height());
}

void TImage::SetCenter(bool value)
{
    FCenter = value;
    ApplyAlignment();
}

void TImage::SetStretch(bool value)
{
    FStretch = value;
    // A scaled pixmap fills the label, so the alignment no longer shows; PictureWidth and
    // PictureHeight still give the unscaled size.
    LabelOf(this)->setScaledContents(value);
}

void TImage::ApplyAlignment()
{
    LabelOf(this)->setAlignment(FCenter ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
}

const TClassInfo& TImage::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TImage>("TImage", &TControl::ClassInfo())
            .CustomProperty(
                "Picture",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    if (v.Kind != TResourceValue::TKind::Binary)
                        throw Exception("Expected image data in braces");
                    static_cast<TImage*>(c)->SetPicture(v.Text);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    const std::string& bytes = static_cast<TImage*>(c)->GetPicture();
                    if (bytes.empty())
                        return std::nullopt;
                    return TResourceValue::OfBinary(bytes);
                })
            .Property("Center", &TImage::GetCenter, &TImage::SetCenter)
            .Property("Stretch", &TImage::GetStretch, &TImage::SetStretch);
    return info;
}
