/*
 * Reads the primary screen's size from Qt and keeps at most one override cursor of its own on Qt's
 * stack.
 */
#include "TScreen.h"

#include "QtBridge.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

TScreen* Screen = nullptr;

int TScreen::GetWidth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

int TScreen::GetHeight() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

void TScreen::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    // Qt stacks override cursors, so the previous one is popped before another is pushed;
    // otherwise it would resurface later.
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FCursor = value;
    if (value != crDefault)
        QApplication::setOverrideCursor(ScreenCursorAt(value));
}
