#pragma once
// What the window manager adds around a top-level window: its frame's extents, read from the
// window system itself (the toolkit's own idea of them lags behind after a window is framed).
// For platform sources only.

#include <QMargins>

#include <functional>
#include <optional>

class QWidget;

// The decoration around the normal window's client area, as the window manager last
// announced it; nothing while it has not (no window manager, the window not framed yet, or a
// window system that does not tell) or while the window is maximised, minimised or full screen.
std::optional<QMargins> WindowManagerFrameExtents(const QWidget* window);

// True when the window manager shows the window maximised, minimised or full screen. The
// toolkit's own window state can lag behind it, or run ahead of it, for a moment.
bool WindowManagerShowsOtherThanNormal(const QWidget* window);

// True when a window manager runs that announces the frame extents of the windows it frames;
// otherwise the toolkit's own idea of the frame is all there is.
bool WindowManagerAnnouncesFrames();

// Calls the handler, after the current event, for a top-level window whose frame extents the
// window manager has just announced or changed, or that it has just begun to manage. One
// handler for the program.
void WatchFrameExtents(std::function<void(QWidget* window)> handler);
