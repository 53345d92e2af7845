#!/usr/bin/python3
# Reads the running editor as a screen reader does, through AT-SPI, and checks what it finds.
# Usage: atspi-read.py <check> ...   Exit 0 when every check holds; prints what failed.
#   window TITLE          the application "qe" has a frame named TITLE at window position 0,0
#   text NAME             a text control named NAME, inside the frame, positioned in the window
#   status TEXT           a status bar whose first label reads TEXT, and three more labels
#   panel N:TEXT          the status bar's label N (from 0) reads TEXT
#   dialog TITLE          a dialog named TITLE at window position 0,0
#   caret N               the text control's caret offset is N, and a caret event reported it
#   content TEXT          the text control holds TEXT
#   menu NAME             the menu of the menu-bar item NAME is open
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

failures = []
carets = []


def on_caret(event):
    carets.append(event.detail1)


def walk(node, depth=0):
    yield node
    if depth > 12:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "qe":
            return app
    return None


def find(role, name=None):
    app = application()
    if app is None:
        return None
    for node in walk(app):
        try:
            if node.get_role_name() == role and (name is None or node.get_name() == name):
                return node
        except GLib.Error:
            continue
    return None


def extents(node, kind):
    return node.get_extents(kind)


# A top-level window of that role and name whose own window position is 0,0.
def check_window(role, name):
    window = find(role, name)
    if window is None:
        failures.append(f"no {role} named {name!r}")
        return
    e = extents(window, Atspi.CoordType.WINDOW)
    if (e.x, e.y) != (0, 0):
        failures.append(f"{role} at window position {e.x},{e.y}, not 0,0")


def check(kind, value):
    if kind == "window":
        check_window("frame", value)
    elif kind == "text":
        text = find("text", value)
        if text is None:
            failures.append(f"no text control named {value!r}")
            return
        screen = extents(text, Atspi.CoordType.SCREEN)
        window = extents(text, Atspi.CoordType.WINDOW)
        frame = find("frame")
        origin = extents(frame, Atspi.CoordType.SCREEN)
        if (window.x, window.y) != (screen.x - origin.x, screen.y - origin.y):
            failures.append(
                f"text control at window position {window.x},{window.y}; screen "
                f"{screen.x},{screen.y} less the frame's {origin.x},{origin.y} expected")
    elif kind == "status":
        bar = find("status bar")
        if bar is None:
            failures.append("no status bar")
            return
        labels = [bar.get_child_at_index(i) for i in range(bar.get_child_count())]
        roles = [label.get_role_name() for label in labels]
        if roles != ["label"] * 4:
            failures.append(f"status bar children {roles}, four labels expected")
        elif labels[0].get_name() != value:
            failures.append(f"message panel reads {labels[0].get_name()!r}, not {value!r}")
    elif kind == "panel":
        index, _, text = value.partition(":")
        bar = find("status bar")
        label = bar.get_child_at_index(int(index)) if bar is not None else None
        if label is None:
            failures.append(f"no status panel {index}")
        elif label.get_name() != text:
            failures.append(f"status panel {index} reads {label.get_name()!r}, not {text!r}")
    elif kind == "dialog":
        check_window("dialog", value)
    elif kind == "caret":
        text = find("text")
        offset = text.get_caret_offset() if text is not None else None
        if offset != int(value):
            failures.append(f"caret offset {offset}, not {value}")
        if int(value) not in carets:
            failures.append(f"no caret event reported offset {value} (events: {carets})")
    elif kind == "content":
        text = find("text")
        content = Atspi.Text.get_text(text, 0, -1) if text is not None else None
        if content != value:
            failures.append(f"the text holds {content!r}, not {value!r}")
    elif kind == "menu":
        item = find("menu item", value)
        menu = item.get_child_at_index(0) if item is not None else None
        if menu is None or not menu.get_state_set().contains(Atspi.StateType.SHOWING):
            failures.append(f"the {value} menu is not open")
    else:
        failures.append(f"unknown check {kind}")


listener = Atspi.EventListener.new(on_caret)
listener.register("object:text-caret-moved")

args = sys.argv[1:]
# Events the editor sent before this reader started are not seen: a caret check waits for the
# keys that the caller sends once "listening" is printed.
if args and args[0] == "listen":
    # A screen reader reads where the caret stands when the text gets the focus.
    focused = find("text")
    if focused is not None:
        focused.get_caret_offset()
    print("listening", flush=True)
    deadline = time.monotonic() + float(args[1])
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        context.iteration(False)
        time.sleep(0.01)
    args = args[2:]

for kind, value in zip(args[0::2], args[1::2]):
    check(kind, value)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
