#pragma once
// What accessibility tools see of a memo, for the memo's own sources only.
//
// The widget's own accessible object counts characters from the start of the text on every
// change and every caret move, which a large document cannot afford. Memo widgets get an
// interface of their own instead, whose offsets come from Scintilla's line character index.

#include <QString>

class QsciScintillaBase;

// Installs, once, the factory that answers for memo widgets (class name "TMemoWidget").
void InstallMemoAccessibility();

// Events for tools that listen, sent only while accessibility is active. Positions are
// bytes; the events carry UTF-16 offsets.
void NotifyMemoTextInserted(QsciScintillaBase* edit, long position, const QString& text);
void NotifyMemoTextRemoved(QsciScintillaBase* edit, long position, const QString& text);
void NotifyMemoCursorMoved(QsciScintillaBase* edit);
