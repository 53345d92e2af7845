#pragma once
// What accessibility tools see of a memo view, for the memo's own sources only: the text and
// editable-text interfaces in UTF-16 units, read from the text store in the pieces asked for.

#include <QString>

class TMemoView;

// Installs, once, the factory that answers for memo views.
void InstallMemoAccessibility();

// Whether a tool listens: accessibility is active, or a tool has asked about the view.
bool MemoToolsListen(TMemoView* view);

// The UTF-16 offset of a position, for the events below; -1 while no tool listens (and
// nothing need be told).
int MemoUtf16Offset(TMemoView* view, long position);

// Events for tools that listen, sent only while one does.
void NotifyMemoTextChanged(TMemoView* view, int offset, const QString& text, bool inserted);
void NotifyMemoCursorMoved(TMemoView* view);
