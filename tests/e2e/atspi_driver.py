#!/usr/bin/python3
"""Drives qv217r-config as a screen reader or desktop automation would: through AT-SPI only.

Usage: atspi_driver.py COMMAND [ARGS]
  press NAME          does the default action of the control named NAME
  value NAME          prints the current, minimum and maximum value of NAME
  set-value NAME V    sets the value of NAME to V through the Value interface
  names               prints every control of the main window: role and name
Exits 1 with the reason when the application or the control is not found.
"""
import sys
import time

import pyatspi

WINDOW = "QV217R KELVRA Wireless Gaming Mouse"


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "qv217r-config":
            return app
    return None


def main_window(app):
    for window in app:
        if window is not None and window.name == WINDOW:
            return window
    return None


def control(name, tries=50):
    """The control named `name`, asked afresh each try: the page in front may change."""
    for _ in range(tries):
        app = application()
        window = main_window(app) if app is not None else None
        if window is not None:
            window.clearCache()
            for child in window:
                if child is not None and child.name == name:
                    return child
        time.sleep(0.2)
    return None


def fail(reason):
    print("FAIL: " + reason)
    sys.exit(1)


def press(name):
    c = control(name)
    if c is None:
        fail("no control named %r" % name)
    action = c.queryAction()
    if action.nActions < 1:
        fail("%r has no action" % name)
    # Asked first: a page tab's action replaces the window's controls, itself included.
    action_name = action.getName(0)
    if not action.doAction(0):
        fail("%r refused its action %r" % (name, action_name))
    print("pressed %s (%s)" % (name, action_name))


def value(name):
    c = control(name)
    if c is None:
        fail("no control named %r" % name)
    v = c.queryValue()
    print("%g %g %g" % (v.currentValue, v.minimumValue, v.maximumValue))


def set_value(name, new):
    c = control(name)
    if c is None:
        fail("no control named %r" % name)
    c.queryValue().currentValue = float(new)
    print("set %s to %s" % (name, new))


def names():
    app = application()
    window = main_window(app) if app is not None else None
    if window is None:
        fail("no main window")
    for child in window:
        print("%s\t%s" % (child.getRoleName(), child.name))


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "press" and len(sys.argv) == 3:
        press(sys.argv[2])
    elif command == "value" and len(sys.argv) == 3:
        value(sys.argv[2])
    elif command == "set-value" and len(sys.argv) == 4:
        set_value(sys.argv[2], sys.argv[3])
    elif command == "names" and len(sys.argv) == 2:
        names()
    else:
        print(__doc__)
        sys.exit(2)
