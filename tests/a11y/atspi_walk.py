#!/usr/bin/python3
"""The studio as a screen reader meets it, over AT-SPI.

Starts the studio on the simulated hub (the program given), waits until it is
read, then on each page walks the tree as shown: every control has a role and
a name. It presses buttons through the Action interface, moves a slider
through the Value interface, checks the frames the hub received and the
events a screen reader is told (a value changed, a choice checked); then
the studio in Chinese.
"""
import os
import select
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_TABLE_CELL,
    pyatspi.ROLE_COLOR_CHOOSER,
}
failures = []


def fail(why):
    failures.append(why)
    print("FAIL: " + why, flush=True)


class Studio:
    def __init__(self, path, lang="en"):
        self.proc = subprocess.Popen([path, "--lang", lang], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.pending = b""

    def line(self, deadline):
        # Read from the pipe itself: a buffered reader would hide lines from select.
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise SystemExit("the studio did not answer in time")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                data = os.read(fd, 65536)
                if not data:
                    raise SystemExit("the studio ended early (status %s)" % self.proc.poll())
                self.pending += data
        text, self.pending = self.pending.split(b"\n", 1)
        return text.decode().strip()

    def wait_for(self, word, seconds):
        deadline = time.monotonic() + seconds
        while self.line(deadline) != word:
            pass

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def frames(self):
        self.send("frames")
        deadline = time.monotonic() + 5
        out = []
        while True:
            text = self.line(deadline)
            if text == "end":
                return out
            if text.startswith("frame "):
                out.append(tuple(int(v) for v in text.split()[1:]))

    def frame_arrives(self, want, seconds=3):
        """Whether a frame starting with `want` (command, sub, param, data0) arrives in time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            got = self.frames()
            if any(f[:len(want)] == want for f in got):
                return True
            time.sleep(0.1)
        print("frames received: %s" % got, flush=True)
        return False

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)


def application(name, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    raise SystemExit("the studio did not appear on the AT-SPI bus")


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def walk(node, visit):
    """Every shown node, depth first, through its parent's children."""
    if node is None or not showing(node):
        return
    visit(node)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), visit)


def shown(app):
    nodes = []
    walk(app, nodes.append)
    return nodes


def check_page(app, page, roles):
    nodes = shown(app)
    controls = [n for n in nodes if n.getRole() in CONTROLS]
    for n in nodes:
        if n.getRole() in (pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN):
            fail("%s: a node without a role (%r)" % (page, n.name))
    for n in controls:
        if not n.name.strip():
            e = n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            fail("%s: unnamed %s at %d,%d %dx%d" % (page, n.getRoleName(), e.x, e.y, e.width, e.height))
    seen = {n.getRole() for n in controls}
    for r in roles:
        if r not in seen:
            fail("%s: no %s" % (page, pyatspi.Role(r).value_nick if hasattr(pyatspi.Role(r), "value_nick") else r))
    if len(controls) < 20:
        fail("%s: only %d controls" % (page, len(controls)))
    print("%s: %d nodes shown, %d controls" % (page, len(nodes), len(controls)), flush=True)
    return nodes


def find(nodes, role, name):
    for n in nodes:
        if n.getRole() == role and n.name == name:
            return n
    return None


def told(event_name, act, seconds=3):
    """Whether the studio tells a listener `event_name` after `act`."""
    heard = []
    listener = heard.append
    pyatspi.Registry.registerEventListener(listener, event_name)
    try:
        act()
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while not heard and time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.02)
    finally:
        pyatspi.Registry.deregisterEventListener(listener, event_name)
    return bool(heard)


def press(node, page):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail("%s: %r has no press action" % (page, node.name))


def main():
    studio = Studio(sys.argv[1])
    try:
        studio.wait_for("ready", 30)
        app = application("kelvane-a11y")

        nodes = check_page(app, "settings", [pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_COMBO_BOX])
        # A slider moved through the Value interface: the hub gets the new brightness.
        slider = find(nodes, pyatspi.ROLE_SLIDER, "LED Brightness")
        if slider is None:
            fail("settings: no slider named LED Brightness")
        else:
            value = slider.queryValue()
            if (value.minimumValue, value.maximumValue) != (50, 255):
                fail("LED Brightness: bounds %s..%s" % (value.minimumValue, value.maximumValue))
            studio.send("clear")
            def set_value():
                value.currentValue = 120.0
            if not told("object:property-change:accessible-value", set_value):
                fail("LED Brightness: no value-changed event after its value was set")
            if value.currentValue != 120:
                fail("LED Brightness reads %s after 120 was set" % value.currentValue)
            if not studio.frame_arrives((18, 3, 1, 120)):
                fail("the hub did not receive the LED brightness 120")

        # The gear's panel: a choice pressed through the Action interface is sent.
        press(find(nodes, pyatspi.ROLE_PUSH_BUTTON, "Wheel Settings"), "settings")
        time.sleep(0.3)
        nodes = check_page(app, "gear", [pyatspi.ROLE_RADIO_BUTTON])
        keep = find(nodes, pyatspi.ROLE_RADIO_BUTTON, "Keep: buttons in lock mode keep the state they had")
        if keep is None:
            fail("gear: no Keep choice")
        else:
            studio.send("clear")
            if not told("object:state-changed:checked", lambda: press(keep, "gear")):
                fail("gear: no checked event when Keep was pressed")
            if not studio.frame_arrives((18, 20)):
                fail("the hub did not receive the lock state's choice")
            if not keep.getState().contains(pyatspi.STATE_CHECKED):
                fail("gear: Keep is not checked after it was pressed")
        press(find(nodes, pyatspi.ROLE_PUSH_BUTTON, "Back"), "gear")
        time.sleep(0.3)

        # Push button 1's panel: a drop-down with its value and list.
        nodes = shown(app)
        press(find(nodes, pyatspi.ROLE_PUSH_BUTTON, "Push Button 1"), "settings")
        time.sleep(0.3)
        nodes = check_page(app, "push button", [pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_RADIO_BUTTON,
                                                  pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COLOR_CHOOSER])
        combo = find(nodes, pyatspi.ROLE_COMBO_BOX, "Output channel")
        if combo is None:
            fail("push button: no Output channel drop-down")
        else:
            press(combo, "push button")
            time.sleep(0.3)
            if not combo.getState().contains(pyatspi.STATE_EXPANDED):
                fail("push button: the drop-down did not expand")
            items = [n for n in shown(combo) if n.getRole() == pyatspi.ROLE_LIST_ITEM]
            if len(items) < 5:
                fail("push button: the open list shows %d entries" % len(items))
            press(combo, "push button")  # closed again
        wheel = find(nodes, pyatspi.ROLE_COLOR_CHOOSER, "Colour")
        if wheel is not None and not wheel.description.startswith("H "):
            fail("push button: the colour wheel's description %r has no colour" % wheel.description)

        # The RPM page: its grid's cells named, with their colours.
        press(find(nodes, pyatspi.ROLE_PUSH_BUTTON, "RPM Light Map"), "push button")
        time.sleep(0.3)
        nodes = check_page(app, "RPM", [pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_SLIDER, pyatspi.ROLE_TEXT])
        cells = [n for n in nodes if n.getRole() == pyatspi.ROLE_TABLE_CELL]
        if len(cells) != 90:
            fail("RPM: %d cells shown, not 90" % len(cells))
        if cells and not all("H " in c.description for c in cells):
            fail("RPM: a cell without its colour")
    finally:
        studio.stop()

    # In Chinese, the names a screen reader says are the Chinese texts.
    studio = Studio(sys.argv[1], "zh_CN")
    try:
        studio.wait_for("ready", 30)
        app = application("kelvane-a11y")
        nodes = check_page(app, "settings in Chinese", [pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_SLIDER])
        for role, name in ((pyatspi.ROLE_SLIDER, "LED功能灯亮度"), (pyatspi.ROLE_PUSH_BUTTON, "按钮 1")):
            if find(nodes, role, name) is None:
                fail("settings in Chinese: no %s named %s" % (pyatspi.Role(role), name))
        press(find(nodes, pyatspi.ROLE_PUSH_BUTTON, "按钮 1"), "settings in Chinese")
        time.sleep(0.3)
        nodes = check_page(app, "push button in Chinese", [pyatspi.ROLE_COMBO_BOX])
        if find(nodes, pyatspi.ROLE_COMBO_BOX, "输出通道") is None:
            fail("push button in Chinese: no drop-down named 输出通道")
    finally:
        studio.stop()
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("every page's controls have a role and a name; press, value and frames checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
