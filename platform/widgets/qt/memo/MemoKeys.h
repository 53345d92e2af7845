#pragma once
// Key events and the memo's character messages, for the memo's own sources only.

#include "TMemo.h"

#include <QKeyEvent>

// The character message of a key event.
TMessage CharMessageOf(const QKeyEvent* event);
// A key event for a character message that a handler has rewritten.
QKeyEvent KeyEventOf(const TMessage& message);
