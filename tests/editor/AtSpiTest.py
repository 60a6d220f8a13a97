#!/usr/bin/python3
"""The real editor as a screen reader meets it over AT-SPI, on a private X server and private
buses (AtSpiSession.py): the names and roles of its controls, the grid's headers and cells and
the questions about cells that do not exist, a key pressed by its action, the notice announced,
walks with the keyboard alone through the window and the sound dialog, and the same window in
German with Qt's German buttons.

usage: AtSpiTest.py EDITOR — exits 0 when every check holds, 1 with the failed checks, 77
(skipped) with a message when a tool is missing.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import AtSpiSession  # noqa: E402

SKIPPED = 77
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)
    return condition


class Desktop:
    """The AT-SPI client of this process and real key presses (XTest) on the private screen."""

    def __init__(self, session):
        session.use_in_this_process()
        import pyatspi
        from gi.repository import GLib
        from Xlib import X, XK, display
        from Xlib.ext import xtest

        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.X, self.XK, self.xtest = X, XK, xtest
        self.display = display.Display(session.env["DISPLAY"])
        self.events = []
        pyatspi.Registry.registerEventListener(
            self._heard, "focus:", "object:state-changed:focused",
            "object:property-change:accessible-name")

    def _heard(self, event):
        try:
            self.events.append((event.type, event.source.name, event.source.getRoleName(),
                                event.detail1))
        except Exception:  # the object may be gone already
            pass

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.context.iteration(False):
                pass
            time.sleep(0.01)

    def wait(self, condition, seconds=15):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump(0.05)
            try:
                if condition():
                    return True
            except Exception:
                pass
        return False

    def application(self, seconds=30):
        found = []

        def look():
            for app in self.pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "qmv-editor":
                    found.append(app)
                    return True
            return False

        return found[0] if self.wait(look, seconds) else None

    # Keys go to the top-level window whose title starts with title, as on a desktop where it
    # is the active window (there is no window manager to give it the focus).
    def focus_window(self, title):
        def windows(window):
            for child in window.query_tree().children:
                yield child
                yield from windows(child)

        for window in windows(self.display.screen().root):
            try:
                name = window.get_wm_name()
                mapped = window.get_attributes().map_state == self.X.IsViewable
            except Exception:
                continue
            if mapped and isinstance(name, str) and name.startswith(title):
                window.set_input_focus(self.X.RevertToParent, self.X.CurrentTime)
                self.display.sync()
                return True
        return False

    def focus_events(self):
        return sum(1 for kind, name, role, detail in self.events if kind.startswith("focus"))

    def move(self, name, *modifiers):
        """A key that moves the focus: waits for the focus event (a busy machine is slow)."""
        before = self.focus_events()
        self.key(name, *modifiers, pause=0)
        self.wait(lambda: self.focus_events() > before, 10)
        self.pump(0.15)

    def key(self, name, *modifiers, pause=0.25):
        codes = [self.display.keysym_to_keycode(self.XK.string_to_keysym(m)) for m in modifiers]
        code = self.display.keysym_to_keycode(self.XK.string_to_keysym(name))
        for c in codes:
            self.xtest.fake_input(self.display, self.X.KeyPress, c)
        self.xtest.fake_input(self.display, self.X.KeyPress, code)
        self.xtest.fake_input(self.display, self.X.KeyRelease, code)
        for c in reversed(codes):
            self.xtest.fake_input(self.display, self.X.KeyRelease, c)
        self.display.sync()
        self.pump(pause)

    def focused(self):
        """The name of the object that the latest focus event named."""
        for kind, name, role, detail in reversed(self.events):
            if kind.startswith("focus") or (kind.endswith("focused") and detail == 1):
                return name, role
        return None, None


def descendants(node, skip_tables=True):
    for child in node:
        if child is None:
            continue
        yield child
        if skip_tables and child.getRoleName() == "table":
            continue
        yield from descendants(child, skip_tables)


def find(node, role, name=None):
    for child in descendants(node):
        if child.getRoleName() == role and (name is None or child.name == name):
            return child
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            return action.doAction(i)
    return False


NOTES = ["C", "CIS", "D", "DIS", "E", "F", "FIS", "G", "GIS", "A", "AIS", "H",
         "c", "cis", "d", "dis", "e", "f", "fis", "g", "gis", "a", "ais", "h",
         "c'", "cis'", "d'", "dis'", "e'", "f'", "fis'", "g'", "gis'", "a'", "ais'", "h'",
         "c''", "cis''", "d''", "dis''", "e''"]


def ask_the_crashing_questions(table, desktop):
    """Asks table about cells that do not exist; an error answer is an answer."""
    grid = table.queryTable()
    rows, columns = grid.nRows, grid.nColumns
    questions = [
        lambda: grid.getAccessibleAt(-1, -1), lambda: grid.getAccessibleAt(rows, 0),
        lambda: grid.getAccessibleAt(0, columns), lambda: grid.getAccessibleAt(99999, 99999),
        lambda: grid.getRowHeader(-1), lambda: grid.getRowHeader(rows),
        lambda: grid.getColumnHeader(-1), lambda: grid.getColumnHeader(columns),
        lambda: grid.getColumnDescription(-1), lambda: grid.getRowDescription(99),
        lambda: grid.getIndexAt(-1, -1), lambda: grid.getRowAtIndex(-1),
        lambda: grid.getColumnAtIndex(99999), lambda: grid.getRowExtentAt(-1, -1),
        lambda: grid.getColumnExtentAt(-1, -1), lambda: grid.isSelected(-1, -1),
        lambda: grid.getRowExtentAt(rows, columns), lambda: grid.isSelected(rows, 0),
        lambda: grid.getSelectedRows(), lambda: grid.getSelectedColumns(),
        lambda: grid.nSelectedRows, lambda: table.getChildAtIndex(-1),
        lambda: table.getChildAtIndex(99999), lambda: table.getChildAtIndex(0).name,
        lambda: table.queryComponent().getAccessibleAtPoint(-10, -10, 0),
        lambda: [table.getChildAtIndex(i).name for i in range(0, table.childCount, 97)],
    ]
    for question in questions:
        try:
            question()
        except Exception:
            pass
    desktop.pump(0.5)


def english(desktop, session, editor):
    process = session.start_editor(editor, {"LC_ALL": "C.UTF-8"})
    app = desktop.application()
    if not check(app is not None, "the editor joins the accessibility bus"):
        print(session.editor_log())
        return
    frame = app[0]
    check(frame.getRoleName() == "frame" and frame.name.startswith("Q-MV Soundfile Editor"),
          f"the window is a frame named by its title, not {frame.getRoleName()} {frame.name!r}")

    # Every control by its role and name.
    for role, name in [("push button", "Pause"), ("push button", "Save to File"),
                       ("push button", "Load From File"), ("push button", "Clear Song"),
                       ("push button", "Play one Track"), ("push button", "Stop"),
                       ("radio button", "Front"), ("radio button", "Rear"),
                       ("radio button", "Left"), ("radio button", "Right"),
                       ("text", "Tone Length:"), ("spin button", "Tone Multiplier"),
                       ("table", "Song"), ("menu item", "Track Sound...")]:
        check(find(frame, role, name) is not None, f"a {role} named {name!r}")
    for note in NOTES:
        key = find(frame, "push button", note)
        if check(key is not None, f"the key {note!r} is a push button"):
            check("press" in [key.queryAction().getName(i).lower()
                              for i in range(key.queryAction().nActions)],
                  f"the key {note!r} can be pressed")
    check(find(frame, "push button", "C").description == "key Z", "C is described as key Z")
    check(find(frame, "push button", "CIS").description == "key S", "CIS is key S")
    states = desktop.pyatspi
    for node in descendants(frame):
        if node.getState().contains(states.STATE_FOCUSABLE) and \
                node.getRoleName() not in ("table cell", "label", "menu item", "menu bar"):
            check(node.name != "", f"the focusable {node.getRoleName()} has a name")

    # The grid: headers and cells in words.
    table = find(frame, "table", "Song")
    grid = table.queryTable()
    check(grid.nRows == 4 and grid.nColumns == 250,
          f"four tracks of 250 columns, not {grid.nRows} x {grid.nColumns}")
    check(grid.getColumnDescription(1) == "Step 0", "column 1 is Step 0")
    check(grid.getColumnDescription(249) == "Step 248", "column 249 is Step 248")
    check([grid.getRowDescription(r) for r in range(4)] == ["Front", "Rear", "Left", "Right"],
          "the rows are the tracks")
    check(grid.getAccessibleAt(0, 1).name == "end", "an empty step reads end")
    names = grid.getAccessibleAt(1, 0)
    check(names.name == "Rear" and names.getRoleName() == "table row header",
          "column 0 holds the track names as row headers")
    header = grid.getColumnHeader(3)
    check(header is not None and header.name == "Step 2", "the header of column 3")
    row_header = grid.getRowHeader(2)
    check(row_header is not None and row_header.name == "Left", "the header of row 2")

    # The questions that crash a table of Qt 6.4: none may end the editor.
    ask_the_crashing_questions(table, desktop)
    check(process.poll() is None, "the editor survives every question about missing cells")
    check(table.name == "Song", "and still answers")

    # A key pressed by its action enters its note, and the cell and the notice say so.
    desktop.events.clear()
    check(press(find(frame, "push button", "c'")), "the press action of c' runs")
    check(desktop.wait(lambda: grid.getAccessibleAt(0, 1).name == "c'"),
          "the cell of step 0 reads c'")
    check(desktop.wait(lambda: any(e[0].endswith("accessible-name") and e[1] == "c'" and
                                   e[2] == "table cell" for e in desktop.events)),
          "the new note is announced")
    check(desktop.wait(lambda: any(e[0].endswith("accessible-name") and
                                   e[1] == "No sound output" for e in desktop.events)),
          "the notice No sound output is announced")
    check(desktop.wait(lambda: desktop.focused() == ("end", "table cell")),
          f"the focus follows the edit point to step 1, not {desktop.focused()}")

    # The keyboard alone: Tab through the window.
    check(desktop.focus_window("Q-MV Soundfile Editor"), "the window takes the keys")
    desktop.pump(0.5)
    walk = []
    for _ in range(11):
        desktop.move("Tab")
        walk.append(desktop.focused()[0])
    expected = ["Front", "Pause", "Tone Length:", "Save to File", "Load From File", "Clear Song",
                "Tone Multiplier", "Play one Track", "Stop", "C", "end"]
    check(walk == expected, f"Tab walks the window in order and back to the grid's cell: {walk}")
    desktop.move("Tab", "Shift_L")
    check(desktop.focused()[0] == "C", "Shift+Tab goes back to the keyboard")
    desktop.move("Right")
    check(desktop.focused()[0] == "CIS", f"Right moves along it, to {desktop.focused()}")
    desktop.key("space")
    check(desktop.wait(lambda: grid.getAccessibleAt(0, 2).name == "CIS"),
          "Space presses the focused key")
    desktop.move("Tab")
    desktop.move("Right")
    check(desktop.focused() == ("end", "table cell") and
          grid.getAccessibleAt(0, 4).queryComponent() is not None,
          f"the arrows move the edit point in the grid: {desktop.focused()}")

    # The menus open from the keyboard, on the first entry.
    desktop.events.clear()
    desktop.key("e", "Alt_L")
    check(any(e[2] == "menu item" and e[1] not in ("File", "Edit", "Play", "Help")
              for e in desktop.events), f"Alt+E opens the Edit menu: {desktop.events}")
    desktop.key("Escape")
    desktop.focus_window("Q-MV Soundfile Editor")
    # The sound dialog by its key, walked and closed with the keyboard.
    desktop.key("t", "Control_L")
    dialog = []
    check(desktop.wait(lambda: dialog.append(find(app, "dialog")) or dialog[-1] is not None),
          "Ctrl+T opens the sound dialog")
    desktop.focus_window("Track Sound")
    desktop.pump(0.3)
    seen = []
    for _ in range(40):
        desktop.move("Tab")
        seen.append(desktop.focused())
    names = [name for name, role in seen]
    for name in ["Envelope", "AM frequencies are factors of the note's", "Amplitude of AM 1",
                 "Frequency of AM 1", "Frequency of AM 8", "Try", "Reset", "OK", "Cancel"]:
        check(name in names, f"Tab reaches {name!r} in the sound dialog: {seen}")
    # A combo box reads its value; its name is the label it is labelled by, or its description.
    combos = {name for name, role in seen if role == "combo box"}
    check(len([1 for name, role in seen if role == "combo box"]) >= 9,
          f"Tab reaches the waveform and the eight AM waveforms: {seen}")
    for box in descendants(dialog[-1]):
        if box.getRoleName() == "combo box":
            labelled = [r for r in box.getRelationSet()
                        if r.getRelationType() == desktop.pyatspi.RELATION_LABELLED_BY]
            check(labelled or box.description, f"the combo box {box.name!r} is labelled")
    check(combos, "the combo boxes take the focus")
    levels = find(dialog[-1], "table", "AM levels")
    if check(levels is not None, "the AM levels are a table"):
        am = levels.queryTable()
        check(am.getColumnDescription(0) == "Amplitude" and am.getRowDescription(7) == "AM 8",
              "the AM table's headers")
        check(am.getAccessibleAt(1, 2).name == "Frequency of AM 2", "its cells are named")
        ask_the_crashing_questions(levels, desktop)
        check(process.poll() is None, "the editor survives the questions about the AM table")
    desktop.focus_window("Track Sound")
    desktop.key("Escape")
    check(desktop.wait(lambda: find(app, "dialog") is None), "Escape closes the sound dialog")
    # A paste of an empty clipboard changes nothing, and the notice corner says why, aloud.
    desktop.focus_window("Q-MV Soundfile Editor")
    desktop.pump(0.3)
    desktop.events.clear()
    desktop.key("v", "Control_L")
    check(desktop.wait(lambda: any(e[0].endswith("accessible-name") and
                                   e[1].startswith("Nothing pasted") for e in desktop.events)),
          f"the refused paste is announced: {desktop.events}")
    session.stop(process)


def german(desktop, session, editor):
    # No generated locale needed: the language comes from the environment.
    process = session.start_editor(editor, {"LANGUAGE": "de", "LANG": "de_DE.UTF-8"})
    app = desktop.application()
    if not check(app is not None, "the German editor joins the bus"):
        print(session.editor_log())
        return
    frame = app[0]
    menus = [item.name for item in find(frame, "menu bar")]
    check(menus == ["Datei", "Bearbeiten", "Wiedergabe", "Hilfe"], f"German menus: {menus}")
    for role, name in [("push button", "Speichern"), ("push button", "Laden"),
                       ("push button", "Song leeren"), ("push button", "Spur spielen"),
                       ("push button", "Stopp"), ("push button", "Pause"),
                       ("radio button", "Vorne"), ("radio button", "Rechts"),
                       ("text", "Tonlänge:"), ("spin button", "Tonfaktor"),
                       ("menu item", "Spurklang...")]:
        check(find(frame, role, name) is not None, f"a German {role} named {name!r}")
    check(find(frame, "push button", "C").description == "Taste Z", "the key C is Taste Z")
    check(find(frame, "push button", "cis''") is not None, "the note names stay")
    grid = find(frame, "table").queryTable()
    check(grid.getColumnDescription(1) == "Schritt 0", "German column headers")
    check(grid.getAccessibleAt(0, 1).name == "Ende", "an empty step reads Ende")
    desktop.events.clear()
    press(find(frame, "push button", "C"))
    check(desktop.wait(lambda: any(e[1] == "Keine Tonausgabe" for e in desktop.events)),
          "the German notice is announced")

    # Qt's own buttons in German, in the sound dialog opened from the keyboard.
    check(desktop.focus_window("Q-MV Soundfile Editor"), "the German window takes the keys")
    desktop.pump(0.5)
    desktop.key("t", "Control_L")
    dialogs = []
    check(desktop.wait(lambda: dialogs.append(find(app, "dialog")) or dialogs[-1] is not None),
          f"Ctrl+T opens the German sound dialog: {desktop.events[-6:]}")
    if dialogs and dialogs[-1] is not None:
        dialog = dialogs[-1]
        check(dialog.name == "Spurklang: Vorne", f"its title: {dialog.name!r}")
        check(find(dialog, "push button", "Abbrechen") is not None, "Qt's Cancel is Abbrechen")
        check(find(dialog, "push button", "OK") is not None, "and OK")
        check(find(dialog, "push button", "Probieren") is not None, "Try is Probieren")
        desktop.focus_window("Spurklang")
        desktop.key("Escape")
    session.stop(process)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    missing = AtSpiSession.missing_tools()
    try:
        import Xlib.ext.xtest  # noqa: F401
    except ImportError:
        missing.append("python3-xlib")
    if missing:
        print("SKIPPED: missing " + ", ".join(missing))
        return SKIPPED
    session = AtSpiSession.Session()
    try:
        desktop = Desktop(session)
        english(desktop, session, sys.argv[1])
        german(desktop, session, sys.argv[1])
    finally:
        session.close()
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("every check held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
