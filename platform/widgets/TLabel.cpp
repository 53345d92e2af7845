/*
 * Shows a caption in a Qt label and turns its mnemonic key into a focus change on another control.
 * FCaption keeps the caption as it was set; the text handed to Qt is derived from it again when
 * the caption or the focus control changes, because a mnemonic is shown with a focus control set.
 * Changes of text, wrapping, font or the auto-size flag end in AdjustSize, which does nothing
 * while auto-size is off. The widget points back to its control from the constructor until the
 * destructor.
 */
#include "TLabel.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"

#include <QEvent>
#include <QLabel>

namespace
{
// The mnemonic goes to the focus control through the platform, which may redirect it.
class TLabelWidget : public QLabel
{
public:
    TLabel* Control = nullptr;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut && Control && Control->GetFocusControl())
        {
            TControl* target = Control->GetFocusControl();
            if (Application)
                Application->SafeCall([target] { target->SetFocus(); });
            else
                target->SetFocus();
            // Passing the event on as well would let QLabel focus its buddy itself, past SetFocus.
            return true;
        }
        return QLabel::event(event);
    }
};

TLabelWidget* LabelOf(const TControl* control)
{
    return static_cast<TLabelWidget*>(control->Widget());
}

// Without a focus control there is no mnemonic to show: the tildes go, "&" stays literal.
QString WithoutMnemonic(const std::string& caption)
{
    QString text = ToQString(caption);
    text.remove(QLatin1Char('~'));
    return text;
}
} // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new TLabelWidget())
{
    LabelOf(this)->Control = this;
    // Keeps Qt from detecting markup: a caption such as "<b>x</b>" is shown as typed.
    LabelOf(this)->setTextFormat(Qt::PlainText);
    SetWindowPos(0, 0, 100, 20);
    SetAlignment(TAlignment::LeftJustify);
}

TLabel::~TLabel()
{
    LabelOf(this)->Control = nullptr;
}

void TLabel::SetCaption(const std::string& value)
{
    FCaption = value;
    ApplyText();
    AdjustSize();
}

void TLabel::ApplyText()
{
    TLabelWidget* label = LabelOf(this);
    if (FFocusControl)
        label->setText(ToQtMnemonic(FCaption));
    else
        label->setText(WithoutMnemonic(FCaption));
}

void TLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    AdjustSize();
}

void TLabel::SetWordWrap(bool value)
{
    FWordWrap = value;
    LabelOf(this)->setWordWrap(value);
    // The vertical half of the alignment depends on FWordWrap, so it has to be set again.
    SetAlignment(FAlignment);
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (value == TAlignment::RightJustify)
        horizontal = Qt::AlignRight;
    else if (value == TAlignment::Center)
        horizontal = Qt::AlignHCenter;
    // Wrapped text starts at the top; a single line sits in the middle of its box.
    LabelOf(this)->setAlignment(horizontal | (FWordWrap ? Qt::AlignTop : Qt::AlignVCenter));
}

void TLabel::SetFocusControl(TControl* control)
{
    if (FFocusControl)
        RemoveFreeNotification(FFocusControl);
    FFocusControl = control;
    if (control)
        FreeNotification(control);
    // QLabel reads "&" as a mnemonic when it has a buddy, so buddy and text must change together.
    LabelOf(this)->setBuddy(control ? control->Widget() : nullptr);
    ApplyText();
}

void TLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    if (Operation == TOperation::Remove && AComponent == FFocusControl)
    {
        // The focus control is being removed: drop it before another mnemonic can reach it, and
        // show the caption without its mark.
        FFocusControl = nullptr;
        LabelOf(this)->setBuddy(nullptr);
        ApplyText();
    }
}

void TLabel::AdjustSize()
{
    if (!FAutoSize)
        return;
    TLabelWidget* label = LabelOf(this);
    const QFontMetrics metrics = label->fontMetrics();
    int width = GetWidth();
    int height = 0;
    const QString shown = WithoutMnemonic(FCaption);
    if (FWordWrap)
        height = label->heightForWidth(width);
    else
    {
        // Measured without the tilde, which is not shown. A caption 60 pixels wide in a font 15
        // high, with margin 0, gives a label of 61 by 15.
        width = metrics.horizontalAdvance(shown) + 2 * label->margin() + 1;
        height = metrics.height() + 2 * label->margin();
    }
    // heightForWidth may give no usable height; one line of the font is the least the label takes.
    if (height <= 0)
        height = metrics.height();
    SetWindowPos(GetLeft(), GetBottom(), width, height);
}

void TLabel::FontChanged()
{
    TControl::FontChanged();
    AdjustSize();
}

void TLabel::SetupShow()
{
    TControl::SetupShow();
    // The font the label shows with is final now.
    AdjustSize();
}

const TClassInfo& TLabel::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TLabel>("TLabel", &TControl::ClassInfo())
            .Property("Caption", &TLabel::GetCaption, &TLabel::SetCaption)
            .Property("AutoSize", &TLabel::GetAutoSize, &TLabel::SetAutoSize)
            .Property("WordWrap", &TLabel::GetWordWrap, &TLabel::SetWordWrap)
            .EnumProperty("Alignment", &TLabel::GetAlignment, &TLabel::SetAlignment,
                          {{"taLeftJustify", TAlignment::LeftJustify},
                           {"taRightJustify", TAlignment::RightJustify},
                           {"taCenter", TAlignment::Center}})
            .ReferenceProperty("FocusControl", &TLabel::GetFocusControl, &TLabel::SetFocusControl);
    return info;
}
