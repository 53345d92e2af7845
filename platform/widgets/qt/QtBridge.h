#pragma once
// The one place where the platform's own types meet Qt's: colours, fonts, geometry and the
// event filter that hands a widget's events to its control. For platform sources only.

#include "TControl.h"
#include "TFont.h"
#include "Types.h"

#include <QColor>
#include <QCursor>
#include <QDialog>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

// UTF-8 std::string <-> QString.
inline QString ToQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FromQString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// "~" marks a mnemonic in the program's captions; Qt uses "&" (and "&&" for a literal one).
QString ToQtMnemonic(const std::string& caption);

// System colours resolve from the application palette now.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

QFont ToQFont(const TFont& font);
PFont FromQFont(const QFont& font);

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
TMouseButton ButtonFromQt(Qt::MouseButton button);

// The control behind a widget, if the widget belongs to one.
TControl* ControlOfWidget(const QWidget* widget);

// Private window messages travel as this event type.
constexpr int PostedMessageEventType = 1000 + 0x1000; // QEvent::User + WM_USER

struct TControlImpl
{
    QPointer<QWidget> Widget;
    QObject* Filter = nullptr;
};

// Installs the event filter that hands the widget's events to the control.
void AttachControlFilter(TControl* control, QWidget* widget);
// A scroll area's viewport: its mouse events reach the control as the control's own, in the
// control's coordinates; the toolkit's handling runs unless a mouse virtual declines it.
void AttachViewportFilter(TControl* control, QWidget* viewport);

// The screen's cursor list: pointers added by the program, by index.
int AddScreenCursor(const QCursor& cursor);
QCursor ScreenCursorAt(TCursor cursor);
// The platform's number of a pointer shape (a bitmap pointer not in the list: crDefault).
TCursor ScreenCursorOf(const QCursor& cursor);
void PostControlMessage(QWidget* widget, const TMessage& message);

// Runs a dialog of the toolkit to its end, counted as a modal dialog of the program while it
// is open; answers exec's result.
int ExecModalDialog(QDialog& dialog);
