#pragma once
// Accessibility of the program's windows and of the status bar, for assistive tools: a form
// is a frame (a dialog when it has a dialog frame) named by its caption, and each status-bar
// panel reads as a label. For platform sources only.

class QWidget;

// Registers the interfaces with the toolkit; safe to call again.
void InstallWindowAccessibility();

// Tells a listening tool that a panel's text changed.
void NotifyStatusPanelChanged(QWidget* bar, int panel);
