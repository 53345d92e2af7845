/*
 * Puts a one-line Qt entry field behind the TEdit interface. Text, selection and the read-only
 * state live in the Qt widget and are read back from it, while the flags, border style and length
 * limit are fields here. Typed input passes the widget subclass first, which drops what
 * NumbersOnly forbids; a change that gets through comes back as textChanged and fires OnChange.
 * The automatic height waits until the window exists, so SetupShow and FontChanged both run
 * AdjustHeight again.
 */
#include "TEdit.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace
{
bool AllowedInNumber(QChar c)
{
    return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

bool NumberText(const QString& text)
{
    // An empty text passes, which inputMethodEvent relies on: a composition step that commits
    // nothing yet must still reach the line edit.
    for (QChar c : text)
        if (!AllowedInNumber(c))
            return false;
    return true;
}

class TEditWidget : public QLineEdit
{
public:
    TEdit* Control = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (Control && Control->GetNumbersOnly() && !(event->modifiers() & Qt::ControlModifier))
        {
            // Backspace, Enter and the like carry no printable character, so they pass on to the
            // line edit; "a" is printable and not allowed, so it stops here. Ctrl combinations
            // skip the test altogether.
            const QString text = event->text();
            bool printable = false;
            for (QChar c : text)
                if (c.isPrint())
                    printable = true;
            if (printable && !NumberText(text))
            {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (Control && Control->GetNumbersOnly() && !NumberText(event->commitString()))
        {
            event->accept();
            return;
        }
        QLineEdit::inputMethodEvent(event);
    }
};

TEditWidget* EditOf(const TControl* control)
{
    // The cast holds because the constructor always hands a TEditWidget to TControl.
    return static_cast<TEditWidget*>(control->Widget());
}
} // namespace

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner, new TEditWidget())
{
    TEditWidget* edit = EditOf(this);
    edit->Control = this;
    SetColor(clEntryField);
    SetTabStop(true);
    SetWindowPos(0, 0, 100, 22);
    // The widget is also the context object, so the connection ends with it. OnChange is looked up
    // at each change, so a handler may be assigned or replaced at any time.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [this]
                     {
                         // A text read from the form resource is no change.
                         if (!OnChange || Loading())
                             return;
                         if (Application)
                             Application->SafeCall([this] { OnChange(this); });
                         else
                             OnChange(this);
                     });
}

std::string TEdit::GetText() const
{
    return FromQString(EditOf(this)->text());
}

void TEdit::SetText(const std::string& value)
{
    EditOf(this)->setText(ToQString(value));
}

void TEdit::SetAutoSize(bool value)
{
    FAutoSize = value;
    AdjustHeight();
}

bool TEdit::GetReadOnly() const
{
    return EditOf(this)->isReadOnly();
}

void TEdit::SetReadOnly(bool value)
{
    EditOf(this)->setReadOnly(value);
}

void TEdit::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value == TBorderStyle::None ? TBorderStyle::None : TBorderStyle::Single;
    EditOf(this)->setFrame(FBorderStyle != TBorderStyle::None);
}

void TEdit::SetMaxLength(int value)
{
    // A negative limit is stored as 0, and 0 gives the widget 32767, the line edit's own default:
    // -5 reads back as 0, while 10 is passed on as 10.
    FMaxLength = value < 0 ? 0 : value;
    EditOf(this)->setMaxLength(FMaxLength == 0 ? 32767 : FMaxLength);
}

int TEdit::GetSelStart() const
{
    const QLineEdit* edit = EditOf(this);
    // Without a selection selectionStart() is -1, so the cursor position stands in for it.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TEdit::SetSelStart(int value)
{
    // Moving the cursor drops the selection, so set the start before the length: SetSelStart(2),
    // then SetSelLength(3), selects characters 2 to 4.
    EditOf(this)->setCursorPosition(value);
}

int TEdit::GetSelLength() const
{
    return static_cast<int>(EditOf(this)->selectedText().size());
}

void TEdit::SetSelLength(int value)
{
    QLineEdit* edit = EditOf(this);
    edit->setSelection(GetSelStart(), value);
}

void TEdit::SelectAll()
{
    EditOf(this)->selectAll();
}

void TEdit::AdjustHeight()
{
    // Before the window exists only the flag counts; SetupShow catches up on the height.
    if (!FAutoSize || !HandleAllocated())
        return;
    const int height = EditOf(this)->sizeHint().height();
    // Bottom stays put, so the field grows upwards: at bottom 10, going from height 22 to 26 moves
    // the upper edge from 32 to 36.
    if (height != GetHeight())
        SetWindowPos(GetLeft(), GetBottom(), GetWidth(), height);
}

void TEdit::SetupShow()
{
    TControl::SetupShow();
    AdjustHeight();
}

void TEdit::FontChanged()
{
    TControl::FontChanged();
    AdjustHeight();
}

void TEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    if (Button == TMouseButton::Left)
        FPressed = true;
}

void TEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    if (Button != TMouseButton::Left || !FPressed)
        return;
    // Cleared before the bounds test, so a release outside the field also ends the press, without
    // a click.
    FPressed = false;
    // A click is a press and a release on the field, read-only or not.
    if (X >= 0 && Y >= 0 && X < GetWidth() && Y < GetHeight())
        Click();
}

const TClassInfo& TEdit::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TEdit>("TEdit", &TControl::ClassInfo())
            .Property("Text", &TEdit::GetText, &TEdit::SetText)
            .Property("AutoSize", &TEdit::GetAutoSize, &TEdit::SetAutoSize)
            .Property("ReadOnly", &TEdit::GetReadOnly, &TEdit::SetReadOnly)
            .EnumProperty("BorderStyle", &TEdit::GetBorderStyle, &TEdit::SetBorderStyle,
                          {{"bsNone", TBorderStyle::None}, {"bsSingle", TBorderStyle::Single}})
            .Property("AutoScroll", &TEdit::GetAutoScroll, &TEdit::SetAutoScroll)
            .Property("NumbersOnly", &TEdit::GetNumbersOnly, &TEdit::SetNumbersOnly)
            .Property("MaxLength", &TEdit::GetMaxLength, &TEdit::SetMaxLength)
            .Event("OnChange", &TEdit::OnChange);
    return info;
}
