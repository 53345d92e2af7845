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

// The UTF-16 offset of a byte position, for the events below; -1 while no tool has asked
// about the widget (and nothing need be told).
int MemoUtf16Offset(QsciScintillaBase* edit, long position);

// Events for tools that listen, sent only while accessibility is active.
void NotifyMemoTextChanged(QsciScintillaBase* edit, int offset, const QString& text, bool inserted);
void NotifyMemoCursorMoved(QsciScintillaBase* edit);
