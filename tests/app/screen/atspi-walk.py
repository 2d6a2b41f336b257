#!/usr/bin/python3
"""What a screen reader finds in the wizard, read through AT-SPI from outside the program.

Usage: atspi-walk.py SUBJECT [--french]
SUBJECT is brevant-atspi-subject of one edition. Run under a11y-bus-run.sh, which gives it a
private X server (no window manager), session bus and accessibility bus. Keys are typed with
xdotool into whatever has the X focus, as a person's keyboard would. Prints the counts per
page; exits 1 listing every fault found.
"""

import os
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as missing:
    print("atspi-walk: %s; scripts/install-deps installs python3-pyatspi" % missing)
    sys.exit(77)

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
}
CHECKABLE = {pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON}
ACTIVATING = {"press", "toggle", "showmenu", "click", "activate"}
REQUIRED = {"Required", "Obligatoire"}

faults = []
events = []


def fault(text):
    faults.append(text)
    print("FAULT: " + text, flush=True)


def pump(seconds):
    """Lets the events that arrived be dispatched."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def on_event(event):
    try:
        name = event.source.name if event.source else ""
    except Exception:  # the object may be gone already
        name = ""
    events.append((event.type, name, event.detail1, str(event.any_data)))


class Subject:
    def __init__(self, program, home):
        env = dict(os.environ)
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env[key] = os.path.join(home, key.lower())
            os.makedirs(env[key], exist_ok=True)
        self.process = subprocess.Popen(
            [program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd=home, env=env
        )
        if self.read() != "ready":
            raise SystemExit("the subject did not start")

    def read(self):
        line = self.process.stdout.readline()
        if not line:
            raise SystemExit("the subject ended")
        return line.strip()

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self.read()
        pump(0.1)
        return answer

    def stop(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()


def find_application(pid, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        pump(0.1)
    raise SystemExit("the wizard never appeared on the accessibility bus")


def walk(node, depth=0):
    if node is None or depth > 25:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def states(node):
    return node.getState()


def showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def focused_in(app, seconds=5):
    """The control with the focus, waited for up to seconds; None if nothing has it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for node in walk(app):
            s = states(node)
            if s.contains(pyatspi.STATE_FOCUSED) and node.getRole() in INTERACTIVE:
                return node
        pump(0.1)
    return None


def action_names(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i).lower() for i in range(action.nActions)]


def check_page(app, label):
    counts = dict(controls=0, focusable=0, named=0, activating=0, toggles=0, checked=0,
                  checkable=0, popups=0, choices=0, required=0, focused=0)
    for node in walk(app):
        role = node.getRole()
        if role not in INTERACTIVE or not showing(node):
            continue
        s = states(node)
        what = "%s %s '%s'" % (label, node.getRoleName(), node.name)
        counts["controls"] += 1
        if s.contains(pyatspi.STATE_FOCUSABLE):
            counts["focusable"] += 1
        else:
            fault(what + " is not focusable")
        if node.name:
            counts["named"] += 1
        else:
            fault(what + " has no name")
        if s.contains(pyatspi.STATE_FOCUSED):
            counts["focused"] += 1
        if node.description.strip() in REQUIRED:
            counts["required"] += 1
        if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            if not s.contains(pyatspi.STATE_EDITABLE):
                fault(what + " is not editable")
            counts["activating"] += 1
            continue
        if ACTIVATING & set(action_names(node)):
            counts["activating"] += 1
        else:
            fault(what + " has no activating action: %s" % action_names(node))
        if role in CHECKABLE:
            counts["toggles"] += 1
            counts["checked"] += 1 if s.contains(pyatspi.STATE_CHECKED) else 0
            # Qt 6.4's bridge passes no checkable state; the role says as much to a reader.
            counts["checkable"] += 1 if s.contains(pyatspi.STATE_CHECKABLE) else 0
        if role == pyatspi.ROLE_COMBO_BOX:
            counts["popups"] += 1
            lists = [node.getChildAtIndex(i) for i in range(node.childCount)]
            items = sum(child.childCount for child in lists if child)
            if items:
                counts["choices"] += 1
            else:
                fault(what + " holds no choices")
    if counts["focused"] != 1:
        fault("%s: %d controls report the focus, not one" % (label, counts["focused"]))
    for key in ("focusable", "named", "activating"):
        if counts[key] != counts["controls"]:
            pass  # each shortfall is listed above
    print("[atspi] %s: %s" % (label, ", ".join("%s %d" % kv for kv in counts.items())), flush=True)
    return counts


def find_named(app, name, roles):
    for node in walk(app):
        if node.name == name and node.getRole() in roles and showing(node):
            return node
    return None


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
    pump(0.4)


def checked_events(name):
    return [e for e in events if e[0].startswith("object:state-changed:checked") and e[1] == name]


def check_keys(subject, app, edition):
    """Space on a check box and the arrows in a radio group are heard."""
    subject.ask("page 0")
    first = focused_in(app)
    if first is None:
        fault("no control has the focus on the first page")
        return
    events.clear()
    key("Down")
    changed = [e for e in events if e[0].startswith("object:state-changed:checked")]
    if not changed:
        fault("Down in the radio group sent no checked-state event")
    print("[atspi] Down in the first radio group: %s" % changed, flush=True)
    subject.ask("page 3")
    events.clear()
    subject.ask("focus INF1")
    key("space")
    changed = [e for e in events if e[0].startswith("object:state-changed:checked")]
    if not changed:
        fault("Space on a check box sent no checked-state event")
    print("[atspi] Space on the first check box: %s" % changed, flush=True)
    key("space")


def check_popup_value(subject, app, edition):
    subject.ask("page 1")
    country = "Canada" if edition == "us" else "France"
    if subject.ask("choose CTRY " + country) != "ok":
        fault("the Country popup could not be set")
        return
    for node in walk(app):
        if node.getRole() == pyatspi.ROLE_COMBO_BOX and showing(node):
            for i in range(node.childCount):
                listing = node.getChildAtIndex(i)
                for j in range(listing.childCount):
                    item = listing.getChildAtIndex(j)
                    if item.getState().contains(pyatspi.STATE_SELECTED) and item.name == country:
                        print("[atspi] the Country popup reads its choice: " + country, flush=True)
                        return
    fault("no popup reads its choice " + country)


def check_dialogs(subject, app):
    subject.ask("page 1")
    before = focused_in(app)
    if before is None:
        fault("no control has the focus before the dialog")
    subject.ask("dialog-open")
    subject.ask("dialog-close")
    after = focused_in(app)
    if after is None:
        fault("no control has the focus after a message box closed")
    elif before is not None and after.name != before.name:
        fault("the focus came back on '%s', not '%s'" % (after.name, before.name))
    else:
        print("[atspi] after the message box the focus is back on '%s'" % after.name, flush=True)


def faults_since(start):
    return faults[start:]


def check_progress(subject, app):
    start = len(faults)
    events.clear()
    subject.ask("progress-open")
    texts = ["Dialing Call", "Connected"]
    for text in texts:
        subject.ask("status " + text)
    subject.ask("failure Connection failed")
    pump(0.5)
    dialog = None
    for node in walk(app):
        if node.getRole() == pyatspi.ROLE_DIALOG and showing(node) and node.name:
            if any(child.name == "Connection failed" for child in walk(node)):
                dialog = node
    if dialog is None:
        fault("the progress dialog has no name, or does not show its status")
    heard = [e for e in events if e[0].startswith("object:property-change:accessible-name")
             or e[0].startswith("object:text-changed")]
    for text in texts + ["Connection failed"]:
        if not any(text in e[1] or text in e[3] for e in heard):
            fault("the status '%s' was not announced" % text)
    if not any(e[1] == "Connection failed" and "alert" in e[0] for e in events) and not any(
        node.getRole() == pyatspi.ROLE_ALERT and node.name == "Connection failed"
        for node in walk(app)
    ):
        fault("the failure was not an alert")
    if not faults_since(start):
        print("[atspi] the progress dialog '%s' announced %s and the failure as an alert"
              % (dialog.name if dialog else "", texts + ["Connection failed"]), flush=True)
    subject.ask("progress-close")
    if focused_in(app) is None:
        fault("no control has the focus after the progress dialog closed")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    french = "--french" in sys.argv
    edition = "us" if program.endswith("-us") else "intl"
    started = time.monotonic()
    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:checked", "object:property-change:accessible-name",
        "object:text-changed", "focus:", "object:state-changed:focused")
    with tempfile.TemporaryDirectory() as home:
        subject = Subject(program, home)
        try:
            app = find_application(subject.process.pid)
            if focused_in(app, 10) is None:
                fault("no control has the focus after start")
            pages = int(subject.ask("pages"))
            languages = ["English"] + (["French"] if french else [])
            for language in languages:
                if language == "French":
                    subject.ask("page 0")
                    title = subject.ask("french")
                    print("[atspi] switched to French: " + title, flush=True)
                for page in range(pages):
                    subject.ask("page %d" % page)
                    check_page(app, "%s %s page %d" % (edition, language, page))
            check_keys(subject, app, edition)
            check_popup_value(subject, app, edition)
            check_dialogs(subject, app)
            check_progress(subject, app)
        finally:
            subject.stop()
    print("[atspi] %s walked in %.1f s" % (edition, time.monotonic() - started), flush=True)
    if faults:
        print("%d faults" % len(faults))
        sys.exit(1)


if __name__ == "__main__":
    main()
