"""A new user's road through the installed demo, driven only through the X server.

The suite runs under Xvfb with a window manager (openbox); the test moves the pointer and
types through the XTEST extension, as a person's mouse and keyboard would, and finds the
places to click in the programs' own layout: with SUITE_FORM_PLACES set, every framework
window keeps a file of its visible controls' places on the screen (ui/formseam.h), which
the test reads; nothing is handed to a control. Every step is photographed, and the
results are read back from the tables.

Used by demo_test.py on the installation it made (one installation for every step).
"""

import contextlib
import ctypes
import datetime
import fcntl
import hashlib
import os
import shutil
import subprocess
import tempfile
import threading
import time
import types

import dbfread

LIMIT = 240.0  # seconds: the upper bound of every wait (a loaded sanitizer build)


def scratch(prefix):
    """A scratch folder of the test (mkdtemp with the prefix), removed with all it holds
    when the test ends, failed or passed (remove_scratch)."""
    import atexit
    tmp = tempfile.mkdtemp(prefix=prefix)
    atexit.register(remove_scratch, tmp)
    _WATCHED.add(os.path.realpath(tmp))
    return tmp


# The folders whose programs a vain wait reports on (post_mortem).
_WATCHED = set()


def programs_in(tmp):
    """The live processes whose executables lie inside the folder (not the zombies)."""
    prefix = os.path.realpath(tmp) + os.sep
    found = []
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and os.readlink("/proc/%s/exe" % pid).startswith(prefix):
                with open("/proc/%s/stat" % pid) as f:
                    if f.read().rsplit(")", 1)[1].split()[0] != "Z":
                        found.append(int(pid))
        except OSError:
            pass
    return found


def post_mortem():
    """What the programs of the test's folders are doing, to the test's output: for each, its
    state, the kernel call it sleeps in and the stacks of its threads (gdb in batch mode,
    when installed). Called when a wait is given up, while the programs still run, so a hang
    shows where it hangs."""
    import sys
    gdb = shutil.which("gdb")
    for tmp in sorted(_WATCHED):
        for pid in programs_in(tmp):
            try:
                exe = os.readlink("/proc/%d/exe" % pid)
                with open("/proc/%d/wchan" % pid) as f:
                    wchan = f.read()
                with open("/proc/%d/stat" % pid) as f:
                    state = f.read().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue
            print("post mortem: %d %s state %s in %s" % (pid, exe, state, wchan or "-"), file=sys.stderr, flush=True)
            if gdb:
                r = subprocess.run([gdb, "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True, errors="replace",
                                   timeout=120)
                print("\n".join(l for l in r.stdout.splitlines() if l.startswith(("#", "Thread"))), file=sys.stderr,
                      flush=True)


def remove_scratch(tmp):
    """Removes a scratch folder once no program started from it runs: a program of the
    suite that outlives its suite manager ends by itself and writes its settings on the way
    out, which would make the folder anew. Those programs (their executables inside the
    folder) are killed and waited for first."""
    import signal
    _WATCHED.discard(os.path.realpath(tmp))

    def running():
        return programs_in(tmp)
    for pid in running():
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    end = time.monotonic() + 30
    while running() and time.monotonic() < end:
        time.sleep(0.05)
    shutil.rmtree(tmp, ignore_errors=True)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def forget(path):
    """A file removed if it is there: the places file of a program that has ended."""
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def wait_for(what, condition, limit=LIMIT):
    """Waits until the condition holds; a test failure after `limit` seconds."""
    end = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            post_mortem()
            raise AssertionError("waited in vain for " + what)
        time.sleep(0.05)


_ignore_x_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)


class Pointer:
    """The X server's pointer through XTEST, as a person's mouse moves and clicks; its
    connection is also the one Keys types through."""

    def __init__(self, display):
        import ctypes
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        check(self.display, "no connection to the X server " + display)
        # A window asked about may be gone by the time the request arrives (a program's window
        # just closed or made anew): the request then fails, where Xlib's default would end the test.
        self.x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        self.x11.XSetErrorHandler(_ignore_x_error)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def glide(self, x, y, frm):
        """Moves there in a few steps, as a hand does (each step an event of its own)."""
        for i in range(1, 6):
            self.move(frm[0] + (x - frm[0]) * i // 5, frm[1] + (y - frm[1]) * i // 5)
            time.sleep(0.03)

    def click(self, x, y):
        """A left click there; returns when the button went down."""
        self.move(x, y)
        time.sleep(0.1)
        start = time.monotonic()
        for down in (1, 0):
            self.xtst.XTestFakeButtonEvent(self.display, 1, down, 0)
            self.x11.XSync(self.display, 0)
            time.sleep(0.05)
        return start

    def quick_click(self, x, y):
        """A left click there whose press and release reach the X server together (a
        touchpad's tap, xdotool's click)."""
        self.move(x, y)
        time.sleep(0.1)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XSync(self.display, 0)


class Keys:
    """The keyboard of the X server through XTEST: keys by their keysym names, texts
    character by character (Shift for capitals)."""

    NAMES = {" ": "space", ",": "comma", ".": "period", "-": "minus", "/": "slash", ":": "colon",
             "\n": "Return", "\t": "Tab"}
    SHIFTED = {"_": "minus", "+": "equal"}  # characters of a shifted key (the US layout of the X server)

    def __init__(self, x):
        self.x = x
        x11, xtst = x.x11, x.xtst
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    def code(self, name):
        sym = self.x.x11.XStringToKeysym(name.encode())
        check(sym, "no keysym " + name)
        code = self.x.x11.XKeysymToKeycode(self.x.display, sym)
        check(code, "no key for " + name)
        return code

    def _event(self, code, down):
        self.x.xtst.XTestFakeKeyEvent(self.x.display, code, 1 if down else 0, 0)
        self.x.x11.XSync(self.x.display, 0)

    def press(self, name, shift=False, ctrl=False):
        mods = ([self.code("Shift_L")] if shift else []) + ([self.code("Control_L")] if ctrl else [])
        for m in mods:
            self._event(m, True)
        c = self.code(name)
        self._event(c, True)
        time.sleep(0.02)
        self._event(c, False)
        for m in reversed(mods):
            self._event(m, False)
        time.sleep(0.03)

    def _spare_code(self, sym):
        """A key of the X server's keyboard without symbols, given the one symbol sym for
        the time of a press: how a Polish keyboard gives its letters, here one key per
        letter instead of AltGr."""
        x11 = self.x.x11
        if not hasattr(self, "_spare"):
            x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
            x11.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
            x11.XKeycodeToKeysym.restype = ctypes.c_ulong
            x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
            lo, hi = ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(self.x.display, ctypes.byref(lo), ctypes.byref(hi))
            self._spare = next(k for k in range(hi.value, lo.value, -1)
                               if x11.XKeycodeToKeysym(self.x.display, k, 0) == 0)
        syms = (ctypes.c_ulong * 2)(sym, sym)
        x11.XChangeKeyboardMapping(self.x.display, self._spare, 2, syms, 1)
        x11.XSync(self.x.display, 0)
        time.sleep(0.1)  # the programs read the changed keyboard before the press
        return self._spare

    def type(self, text):
        for ch in text:
            if ord(ch) > 0x7e:
                # A letter of no key of the US layout: its Unicode keysym on a spare key.
                c = self._spare_code(ord(ch) if ord(ch) <= 0xff else 0x1000000 + ord(ch))
                self._event(c, True)
                time.sleep(0.02)
                self._event(c, False)
                time.sleep(0.03)
            elif ch in self.NAMES:
                self.press(self.NAMES[ch])
            elif ch in self.SHIFTED:
                self.press(self.SHIFTED[ch], shift=True)
            elif ch.isalpha() and ch.isupper():
                self.press(ch.lower(), shift=True)
            else:
                self.press(ch)


def alive(pid):
    """Whether the process runs (one that has ended but is not yet reaped does not)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (OSError, IndexError):
        return False


class Places:
    """The programs' windows and controls on the screen, as the programs keep them in the
    places files (one per program)."""

    def __init__(self, paths):
        self.paths = paths

    def lines(self):
        """The lines of every places file, split at their tabs. A file whose writer has ended
        counts as empty: it keeps what the program last showed, a box just answered too."""
        for path in self.paths:
            try:
                with open(path, encoding="utf-8") as f:
                    lines = f.read().splitlines()
            except FileNotFoundError:
                continue
            if lines and lines[0].startswith("pid\t") and not alive(int(lines[0][4:])):
                continue
            for line in lines:
                yield line.split("\t")

    def read(self):
        forms, controls, grids = [], [], []
        for p in self.lines():
            if p[0] == "form" and len(p) >= 8:
                forms.append({"form": p[1], "caption": p[2], "x": int(p[3]), "y": int(p[4]), "w": int(p[5]),
                              "h": int(p[6]), "active": p[7] == "1", "xid": int(p[8]) if len(p) > 8 else 0})
            elif p[0] == "control" and len(p) >= 11:
                controls.append({"form": p[1], "name": p[2], "index": int(p[3]), "command": p[4],
                                 "enabled": p[5] == "1", "x": int(p[6]), "y": int(p[7]), "w": int(p[8]),
                                 "h": int(p[9]), "text": p[10]})
            elif p[0] == "grid" and len(p) >= 9:
                grids.append({"form": p[1], "name": p[2], "index": int(p[3]), "top": int(p[4]),
                              "fixed": int(p[5]), "rows": int(p[6]),
                              "tops": [int(v) for v in p[7].split(",") if v],
                              "lefts": [int(v) for v in p[8].split(",") if v], "cells": {}})
            elif p[0] == "cells" and len(p) >= 5 and grids and grids[-1]["form"] == p[1] \
                    and grids[-1]["name"] == p[2] and grids[-1]["index"] == int(p[3]):
                grids[-1]["cells"][int(p[4])] = p[5:]
        return forms, controls, grids

    def form(self, name):
        for f in self.read()[0]:
            if f["form"].lower() == name.lower():
                return f
        return None

    def control(self, form, name=None, index=-1, command=None):
        for c in self.read()[1]:
            if c["form"].lower() != form.lower():
                continue
            if command is not None and c["command"] != command:
                continue
            if name is not None and (c["name"].lower() != name.lower() or c["index"] != index):
                continue
            if c["w"] > 0 and c["h"] > 0:
                return c
        return None

    def controls(self, form):
        return [c for c in self.read()[1] if c["form"].lower() == form.lower()]

    def tab(self, form, caption):
        """The place of the tab of that caption on a tab row of the form (None when none shows)."""
        for p in self.lines():
            if p[0] == "tab" and len(p) >= 11 and p[1].lower() == form.lower() and p[10] == caption:
                return {"form": p[1], "name": p[2], "index": int(p[3]), "tab": int(p[4]), "enabled": p[5] == "1",
                        "x": int(p[6]), "y": int(p[7]), "w": int(p[8]), "h": int(p[9]), "text": p[10]}
        return None

    def grid(self, form, name, index):
        for g in self.read()[2]:
            if g["form"].lower() == form.lower() and g["name"].lower() == name.lower() and g["index"] == index:
                return g
        return None


def centre(c):
    return c["x"] + c["w"] // 2, c["y"] + c["h"] // 2


class Road:
    """The steps of the road with their photographs and times."""

    def __init__(self, x, shots, places):
        self.x = x
        self.keys = Keys(x)
        self.shots = shots
        self.places = places
        self.times = []
        self.photos = []

    def shot(self, name, env):
        path = os.path.join(self.shots, name)
        subprocess.run(["import", "-window", "root", path], env=env, check=True)
        self.photos.append(path)
        return path

    def click(self, c):
        check(c is not None, "nothing to click")
        return self.x.click(*centre(c))

    def click_at(self, x, y):
        return self.x.click(x, y)

    def timed(self, what, start):
        self.times.append((what, time.monotonic() - start))

    def settle(self, quiet=0.6):
        """Waits until the places files have not changed for a while (a window the window
        manager is still placing, a layout being arranged)."""
        def stamp():
            out = []
            for p in self.places.paths:
                try:
                    out.append(os.stat(p).st_mtime_ns)
                except FileNotFoundError:
                    out.append(0)
            return out
        last, since = stamp(), time.monotonic()
        end = since + LIMIT
        while time.monotonic() - since < quiet:
            time.sleep(0.05)
            now = stamp()
            if now != last:
                last, since = now, time.monotonic()
            check(time.monotonic() < end, "the windows never settled")

    def control(self, what, form, **kw):
        wait_for(what, lambda: self.places.control(form, **kw))
        self.settle()
        return wait_for(what, lambda: self.places.control(form, **kw))


def table(data, name):
    import os.path
    return list(dbfread.DBF(os.path.join(data, name + ".DBF"), encoding="cp1250", char_decode_errors="strict"))


def boxes_until(road, done, allowed, seen):
    """Waits through a run's boxes until the one titled `done`: the titles seen in turn go
    into `seen`; a box with buttons whose title is not among `allowed` fails the road (the
    progress boxes, which have none, come and go)."""
    def ended():
        t = text_of(road, "InfoBoxFrm", "iTitle", 1)
        if t and (not seen or seen[-1] != t):
            seen.append(t)
        buttons = [c for c in road.places.controls("InfoBoxFrm") if c["name"] == "iBut"]
        check(t in tuple(allowed) + (done, None) or not buttons, "an unexpected box: %r" % t)
        return t == done
    wait_for("the run's end", ended)


def report_lines(data, name):
    """The lines of a diagnostics report of the data folder after its column head."""
    with open(os.path.join(data, name), "rb") as f:
        lines = f.read().decode("cp1250").split("\r\n")
    dashes = [i for i, l in enumerate(lines) if l and set(l) == {"-"}]
    check(len(dashes) >= 2, "%s: its head: %r" % (name, lines))
    # The stock reports close with a line of dashes, the corrections' list does not.
    return [l for l in lines[dashes[1] + 1:] if l and set(l) != {"-"}]


def raw_table(data, name):
    """A table whose character fields may hold packed numbers (ids of seven bytes): every
    byte read as one character (latin1); cp1250() gives such a field's text."""
    import os.path
    return list(dbfread.DBF(os.path.join(data, name + ".DBF"), encoding="latin1"))


def cp1250(raw):
    return raw.encode("latin1").decode("cp1250")


# --- The steps ------------------------------------------------------------------------------

# What the places file shows of a password box that holds text (never the text itself).
SECRET_MASK = "********"


def type_into(road, form, name, index, text, tries=3, secret=False):
    """A text typed into a field after a click on it, once its window has the focus. A person
    who sees the field not showing what was typed (the keys of a window that the window
    manager was still giving the focus to go elsewhere) clears it and types it again. A
    password box (secret) shows only the mask once it holds text."""
    for attempt in range(tries):
        road.click(road.places.control(form, name, index))
        wait_for("the window %s active" % form, lambda: (road.places.form(form) or {}).get("active"))
        shown = (road.places.control(form, name, index) or {}).get("text", "")
        if shown:
            road.keys.press("End")
            # A password box's text is not shown: as many as were ever typed into it.
            for _ in range(len(text) * attempt if secret else len(shown)):
                road.keys.press("BackSpace")
        road.keys.type(text)
        road.settle(0.3)
        if (road.places.control(form, name, index) or {}).get("text") == (SECRET_MASK if secret else text):
            return
    check(False, "the field %s %s %d never showed what was typed" % (form, name, index))


def login(road, env, user, password, photo):
    """The login window: the identifier and the password typed, Enter on OK."""
    start = time.monotonic()
    road.control("the login window", "PassFrm", name="Input", index=0)
    road.shot(photo, env)
    check(splash_unframed(road), "the splash is a frameless splash window")
    type_into(road, "PassFrm", "Input", 0, user)
    type_into(road, "PassFrm", "Input", 1, password, secret=True)
    ok = road.places.control("PassFrm", command="=OK")
    road.click(ok)
    bar = road.control("the bar", "QuickFrm", command="RUN,DOKUMENT")
    check(bar_framed(road), "the bar's title bar at the screen's top edge")
    road.timed("login to the bar (" + user + ")", start)
    return bar


def splash_unframed(road):
    """The suite manager's splash, which stands with the login window (the suite manager's
    window without a caption of its own, WM_NAME), is a splash window of the desktop (_NET_WM_WINDOW_TYPE_SPLASH)
    that the window manager shows without a frame."""
    root = _x_root(road.x)
    splashes = [w for w in _x_prop(road.x, root, "_NET_CLIENT_LIST") or ()
                if b"Solvshell" in (_x_prop(road.x, w, "WM_CLASS") or b"") and not _x_prop(road.x, w, "WM_NAME")]
    check(splashes, "the splash standing with the login window")
    kinds = [_x_prop(road.x, w, "_NET_WM_WINDOW_TYPE") or [] for w in splashes]
    frames = [_x_prop(road.x, w, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0] for w in splashes]
    print("road: the splash's window types %r, its frame %r" % (kinds, frames))
    splash = _x_atom(road.x, "_NET_WM_WINDOW_TYPE_SPLASH")
    return all(splash in k for k in kinds) and not any(any(f) for f in frames)


def bar_framed(road):
    """The bar stands in the window manager's frame with its title bar on the screen: the
    frame's top at the screen's top edge, the bar's own area right below the title bar."""
    def placed():
        bar = road.places.form("QuickFrm")
        frame = bar and bar["xid"] and _x_prop(road.x, bar["xid"], "_NET_FRAME_EXTENTS")
        return (bar, frame) if frame and frame[2] > 0 else None
    bar, frame = wait_for("the bar's frame", placed)
    road.settle()
    bar = road.places.form("QuickFrm")
    print("road: the bar's frame %r, its own area's top %d" % (frame, bar["y"]))
    return bar["y"] == frame[2]


def open_documents(road, env, bar, trace, photo):
    """The bar's documents icon: the documents window, its start done."""
    start = road.click(bar)
    wait_for("the documents window", lambda: "running" in trace() and road.places.form("MVTblFrm"))
    road.control("the documents window's buttons", "MVTblFrm", command="=NOWY")
    road.timed("bar icon to the documents window", start)
    road.shot(photo, env)


def open_documents_from_menu(road, env, trace, menu_photo, photo):
    """The bar's menu "&Aplikacje" opened by its title's place, its item "&Dokumenty" clicked
    at its place in the open menu: the documents window, its start done."""
    title = road.control("the bar's menu title", "QuickFrm", name="mTitle", index=1)
    check(title["text"] == "&Aplikacje", "the bar's second menu: %r" % title["text"])
    road.click(title)

    def item():
        return next((c for c in road.places.controls("QuickFrm")
                     if c["name"] == "mT1Item" and c["text"] == "&Dokumenty" and c["w"] > 0), None)
    entry = wait_for("the menu's item Dokumenty", item)
    road.shot(menu_photo, env)
    start = road.click(entry)
    wait_for("the documents window", lambda: "running" in trace() and road.places.form("MVTblFrm"))
    road.control("the documents window's buttons", "MVTblFrm", command="=NOWY")
    road.timed("bar menu to the documents window", start)
    road.shot(photo, env)


def open_kind(road, pocket, tab):
    """A pocket (its command "=S<n>") and a tab ("=Z<n>") by their places."""
    p = road.control("the pocket", "MVTblFrm", command="=S%d" % pocket)
    road.click(p)
    time.sleep(0.3)
    t = road.control("the tab", "MVTblFrm", command="=Z%d" % tab)
    road.click(t)


def close_new_windows(road, before):
    """Escape on every window a click opened (a message box, a small window), until only
    the windows from before are left; at most a few presses."""
    for _ in range(6):
        now = {f["form"] for f in road.places.read()[0]}
        if now <= before:
            return
        # A message box with its one button (OK) answers Enter only; others Escape.
        buttons = [c for c in road.places.controls("InfoBoxFrm") if c["name"] == "iBut"]
        road.keys.press("Return" if "InfoBoxFrm" in now and len(buttons) == 1 else "Escape")
        road.settle(0.4)


def click_table(road, env, trace, form="MVTblFrm", last="=CLOSE"):
    """Every visible, enabled button, icon, tab and pocket of the window clicked at its
    place: the status-row buttons, the icons and the right-hand buttons first, then each
    pocket followed by each of its tabs, the command named last (the close icon) at the
    end. Each row: control, index, the command of its Tag, what the click raised: the
    commands the program noted, the windows it opened, the print panel it showed, "end"
    when the program ended."""
    rows = []
    photographed = set()

    def shown():
        return {f["form"] for f in road.places.read()[0]}

    def panel():
        return road.places.control(form, "PrintPanel", -1) is not None

    def one(c):
        before, had_panel = shown(), panel()
        mark = len(trace())
        road.click(c)
        try:
            wait_for("the command of " + c["name"], lambda: len(trace()) > mark or shown() - before
                     or panel() != had_panel, limit=3)
        except AssertionError:
            pass
        road.settle(0.4)
        lines = trace()[mark:]
        raised = [l.split(" ", 1)[1] for l in lines if l.startswith(("command ", "menu "))]
        raised += ["window " + f for f in sorted(shown() - before)]
        # Each window a click opens photographed once (its look, its labels clear of its buttons).
        for f in sorted(shown() - before - {"InfoBoxFrm"} - photographed):
            photographed.add(f)
            road.shot("road_click_%s.png" % f, env)
        raised += ["print panel"] if panel() and not had_panel else []
        raised += ["end"] if "end" in lines else []
        rows.append((c["name"], c["index"], c["command"], raised))
        close_new_windows(road, before)
        if panel() and not had_panel:
            road.keys.press("Escape")
            road.settle(0.3)

    def of(*names):
        return [c for c in road.places.controls(form)
                if c["name"] in names and c["command"] and c["enabled"] and c["command"] != last]

    # "Zapisz", "Skasuj" and "Nowy" end the open document (and with it the buttons that
    # only a document in its edit shows), the list icon and the finder leave it: after
    # the document's other controls. A control gone when its turn comes raised nothing.
    ending, leaving = ("=ZAPISZ", "=SKASUJ", "=NOWY"), ("=DOKTABLE", "=FIND")
    first = of("InfoButton", "FastButton", "FastIcon")
    # Approving first: a goods issue asked of the new document may leave it unable to approve.
    first.sort(key=lambda c: c["command"] != "=ZATWIERDZ")
    for group in ([c for c in first if c["command"] not in ending + leaving],
                  [c for c in first if c["command"] in ending], [c for c in first if c["command"] in leaving]):
        for c in group:
            now = road.places.control(form, c["name"], c["index"])
            if now and now["command"] == c["command"] and now["enabled"]:
                one(now)
            else:
                rows.append((c["name"], c["index"], c["command"], []))
    # A press on the first pocket opens the second (the first only leads to it): the second
    # pocket clicked next is then already open and raises nothing anew.
    previous = []
    for p in of("FunPocket"):
        one(road.places.control(form, p["name"], p["index"]))
        name, index, command, raised = rows[-1]
        if not raised and command in previous:
            rows[-1] = (name, index, command, ["already open"])
        previous = raised
        road.settle(0.4)
        for t in of("funSel"):
            one(t)
    closing = road.places.control(form, command=last)
    if closing:
        one(closing)
    return rows


# --- The documents road ----------------------------------------------------------------------

def text_of(road, form, name, index):
    c = road.places.control(form, name, index)
    return c["text"] if c else None


def lists_shown(road, form="MVTblFrm"):
    return [c for c in road.places.controls(form) if c["name"] == "LibList"]


def steady_list(road, quiet=0.6, form="MVTblFrm"):
    """The lookup list once it holds rows and its place has stayed the same for a while: a
    list the program is still filling or moving beside its field is not clicked yet."""
    def state():
        shown = lists_shown(road, form)
        if not shown:
            return None
        g = road.places.grid(form, shown[0]["name"], shown[0]["index"])
        if not g or not g["tops"]:
            return None
        return shown, (shown[0]["x"], shown[0]["y"], shown[0]["w"], shown[0]["h"], tuple(g["tops"]))
    first = state()
    if not first:
        return None
    since = time.monotonic()
    while time.monotonic() - since < quiet:
        time.sleep(0.1)
        now = state()
        if not now or now[1] != first[1]:
            return None
    return first[0]


def list_entries(road, shown, form="MVTblFrm", column=1):
    """A column's texts of a shown lookup list (a row's cells: its key, then the columns)."""
    g = road.places.grid(form, shown[0]["name"], shown[0]["index"])
    return g, [c[column].strip() for n, c in sorted(g["cells"].items()) if len(c) > column]


def payment_field(road):
    """The document header's payment field: the text field that shows a payment kind."""
    c = next((c for c in road.places.controls("MVTblFrm") if c["name"] == "DBText"
              and c["text"].strip() in ("Gotówka", "Przelew") and c["w"] > 0), None)
    check(c, "the payment field with its kind")
    return road.control("the payment field", "MVTblFrm", name="DBText", index=c["index"])


def pick_from_list(road, env, form, field, letters, entry, photo, column=1):
    """A field emptied and letters typed: the lookup list that opens offers entry in that
    column; photographed, a click on its row (Enter where the click only marks it) takes it
    into the field. Returns the column's texts the list showed."""
    road.click(field)
    wait_for("the window active", lambda: (road.places.form(form) or {}).get("active"))
    road.keys.press("End")
    for _ in field["text"]:
        road.keys.press("BackSpace")
    road.keys.type(letters)
    shown = wait_for("the list for " + letters, lambda: steady_list(road, form=form))
    g, texts = list_entries(road, shown, form, column)
    check(entry in texts, "the list for %r offers %r: %r" % (letters, entry, texts))
    road.shot(photo, env)
    road.click_at(shown[0]["x"] + shown[0]["w"] // 3, shown[0]["y"] + g["tops"][texts.index(entry)] + 7)
    road.settle(0.3)
    if lists_shown(road, form):
        road.keys.press("Return")
    wait_for("the list closed", lambda: not lists_shown(road, form))
    wait_for(entry + " in the field", lambda: (text_of(road, form, field["name"], field["index"]) or "").strip()
             == entry)
    road.settle(0.3)
    return texts


def answer_boxes(road, answers, until, limit=LIMIT, seen=None, photos=None):
    """The message boxes a step raises, answered by keys: the first entry of answers whose
    text is in the box's title decides (Return or Escape); until() ends the wait. A box whose
    title holds a text of photos ({text: (file name, env)}) is photographed before its
    answer. Returns the boxes' titles in order."""
    seen = [] if seen is None else seen
    photos = dict(photos or {})
    end = time.monotonic() + limit
    while not until():
        check(time.monotonic() < end, "waited in vain after the boxes " + " | ".join(seen))
        box = road.places.form("InfoBoxFrm")
        title = text_of(road, "InfoBoxFrm", "iTitle", 1) if box else None
        if not title:
            time.sleep(0.05)
            continue
        key = next((k for part, k in answers if part in title), None)
        check(key is not None, "an unexpected box: " + title)
        seen.append(title)
        road.settle(0.3)
        shot = next((part for part in photos if part in title), None)
        if shot is not None:
            road.shot(*photos.pop(shot))
        road.keys.press(key)
        # The box closes, or the next one comes in its place (the same window, a new text).
        wait_for("the box answered", lambda: road.places.form("InfoBoxFrm") is None
                 or text_of(road, "InfoBoxFrm", "iTitle", 1) != title)
    return seen


def cell(road, grid_control, grid, row, col):
    """The screen point of a cell of a grid (the grid's control place and its row and column
    edges in the places file)."""
    tops, lefts = grid["tops"], grid["lefts"]
    y = grid_control["y"] + tops[row - grid["top"] + grid["fixed"]] + 7
    x = grid_control["x"] + lefts[col] + 12
    return x, y


def type_in_cell(road, row, col, text):
    """A click on a cell of the lines grid, the text typed over what it holds, Enter."""
    g = road.places.control("MVTblFrm", "DTable", 1)
    grid = road.places.grid("MVTblFrm", "DTable", 1)
    road.click_at(*cell(road, g, grid, row, col))
    time.sleep(0.3)
    road.keys.type(text)
    road.keys.press("Return")
    road.settle(0.3)


def type_line(road, env, row, name, quantity, trace, price=None):
    """One goods line typed into the lines grid: part of the goods' name in the name column,
    Enter on the list that opens, the quantity in its column (and a purchase price in the
    column after the unit)."""
    g = road.places.control("MVTblFrm", "DTable", 1)
    grid = road.places.grid("MVTblFrm", "DTable", 1)
    total = text_of(road, "MVTblFrm", "SumaB", 0)
    road.click_at(*cell(road, g, grid, row, 4))
    time.sleep(0.3)
    road.keys.type(name)
    wait_for("the goods list for " + name, lambda: steady_list(road))
    road.keys.press("Return")
    wait_for("the goods list closed", lambda: not lists_shown(road))
    road.settle(0.4)
    for col, text in ((5, quantity), (7, price)):
        if text is not None:
            type_in_cell(road, row, col, text)
    wait_for("the totals after line %d" % row, lambda: text_of(road, "MVTblFrm", "SumaB", 0) != total)


def pick_contractor(road, part, key="Tab"):
    """Part of the contractor's name typed into the buyer's or supplier's field, the first
    row of the list that opens clicked, then the key (Tab or Enter): the contractor's record
    fills the header."""
    buyer = road.control("the contractor field", "MVTblFrm", name="DBText", index=1)
    road.click(buyer)
    # The keys go where the X server's focus is: the window must have it before typing.
    wait_for("the documents window active", lambda: (road.places.form("MVTblFrm") or {}).get("active"))
    road.keys.type(part)
    shown = wait_for("the contractors list", lambda: steady_list(road))
    grid = road.places.grid("MVTblFrm", shown[0]["name"], shown[0]["index"])
    road.click_at(shown[0]["x"] + shown[0]["w"] // 3, shown[0]["y"] + grid["tops"][0] + 7)
    wait_for("the contractors list closed", lambda: not lists_shown(road))
    road.keys.press(key)
    wait_for("the contractor's record", lambda: (text_of(road, "MVTblFrm", "DBText", 0) or "") != "")
    return text_of(road, "MVTblFrm", "DBText", 1)


def command_click(road, trace, command, note, form="MVTblFrm"):
    """A button, tab or icon clicked by its place; waits for the program's note of it."""
    c = road.control("the control " + command, form, command=command)
    mark = len(trace())
    start = road.click(c)
    wait_for(note + " after " + command, lambda: note in trace()[mark:])
    return start


def new_document(road, env, trace, tab, kind, photo, ask=None):
    """A tab, then "Nowy": the new document of the kind; ask names the small window of the
    kind's parameters that comes first (OK by its place)."""
    command_click(road, trace, tab, "command " + tab)
    if ask:
        start = command_click(road, trace, "=NOWY", "command =NOWY")
        ok = road.control("the window " + ask, ask, command="=OK")
        road.shot(photo.replace(".png", "_params.png"), env)
        road.click(ok)
        wait_for("new " + kind, lambda: "new " + kind in trace())
    else:
        start = command_click(road, trace, "=NOWY", "new " + kind)
    road.settle()
    road.shot(photo, env)
    return start


def save(road, trace):
    """"Zapisz" by its place: the document saved, its window out of the edit."""
    mark = len(trace())
    start = road.click(road.places.control("MVTblFrm", command="=ZAPISZ"))
    wait_for("the saved document", lambda: "edycja" not in (road.places.form("MVTblFrm") or {}).get("caption", "edycja")
             and "command =ZAPISZ" in trace()[mark:])
    road.settle()
    return start


def approve(road, trace, photo=None):
    """"Zatwierdź" clicked and its questions answered; photo (file name, env): the print
    question photographed."""
    start = road.click(road.places.control("MVTblFrm", command="=ZATWIERDZ"))
    # The last question of an approval is whether to print: "Nie" by Escape.
    seen = []
    boxes = answer_boxes(road, [("dzisiejszą datę", "Return"), ("dokumentu kasowego", "Return"),
                                ("na drukarkę", "Escape")],
                         lambda: seen and "na drukarkę" in seen[-1] and road.places.form("InfoBoxFrm") is None,
                         seen=seen, photos={"na drukarkę": photo} if photo else None)
    road.settle()
    return start, boxes


def cash_document(road, name, total):
    """A new KP or KW in the payments program's window (Ctrl+N on its table, the kind asked
    when it is: KP/KW): the contractor by the first letters of his name from the list,
    Enter on to his default account, the total typed, Ctrl+Z saves it and the print
    question is declined."""
    g, grid = road.places.control("MVTblFrm", "DTable", 1), road.places.grid("MVTblFrm", "DTable", 1)
    road.click_at(*cell(road, g, grid, grid["top"], 3))
    road.settle(0.3)
    road.keys.press("n", ctrl=True)
    wait_for("the new document", lambda: road.places.form("DokAsk") or road.places.form("KasEdit"))
    road.settle()
    if road.places.form("DokAsk"):
        road.click(road.places.control("DokAsk", command="NEW_KPKW"))
    box = road.control("the contractor's name", "KasEdit", name="c7Edit", index=0)
    wait_for("the editor active", lambda: (road.places.form("KasEdit") or {}).get("active"))
    road.click(box)
    road.keys.type(name[:8])
    wait_for("the contractors list", lambda: [c for c in road.places.controls("KasEdit") if c["name"] == "LibList"])
    road.settle()
    road.keys.press("Return")
    wait_for("the contractor taken", lambda: text_of(road, "KasEdit", "c7Edit", 0) == name)
    road.settle()
    road.keys.press("Return")
    wait_for("the default account", lambda: (text_of(road, "KasEdit", "c7Edit", 3) or "").startswith("Sprzeda"))
    road.settle()
    road.click(road.places.control("KasEdit", "c7Edit", 5))
    road.keys.type(total)
    road.keys.press("Tab")
    road.settle()
    road.keys.press("z", ctrl=True)
    wait_for("the print question", lambda: "wydrukowa" in (text_of(road, "InfoBoxFrm", "iTitle", 1) or ""))
    road.click(road.places.control("InfoBoxFrm", "iBut", 2))  # "Nie"
    wait_for("the editor closed", lambda: not road.places.form("KasEdit"))


def stock(data, warehouse="001"):
    return {r["IDT"]: r["ILOSC"] for r in table(data, "TOW_MAG") if r["IDM"] == warehouse}


def goods_names(data):
    return {r["IDT"]: r["NAZWA"] for r in table(data, "TOW_HURT")}


def document(data, number):
    found = [r for r in table(data, "DOKUMENT") if r["NUMER"].strip() == number]
    check(len(found) == 1, "one document %s in DOKUMENT: %d" % (number, len(found)))
    return found[0]


def lines_of(data, idf):
    return sorted((r for r in table(data, "TOW_DOK") if r["IDF"] == idf), key=lambda r: r["POZ"])


def totals(road):
    """The totals panel: net, VAT and gross per rate row and the sum row, as shown."""
    out = {}
    for name in ("SumaN", "WarVat", "SumaB"):
        for c in road.places.controls("MVTblFrm"):
            if c["name"] == name:
                out[(name, c["index"])] = c["text"]
    return out


def amount(text):
    return float((text or "0").replace(" ", "").replace(",", "."))


def check_lines(data, idf, expected, names):
    """The document's lines in TOW_DOK: the goods whose names begin with the typed parts,
    with their quantities, in order."""
    rows = lines_of(data, idf)
    got = [(names.get(r["IDT"], "?"), r["ILOSC"]) for r in rows]
    check(len(rows) == len(expected), "the document's lines: %r" % got)
    for (name, quantity), (part, want) in zip(got, expected):
        check(name.startswith(part) and quantity == float(want), "a line %r, expected %r" % ((name, quantity),
                                                                                             (part, want)))
    return rows


def invoice(road, env, trace, data):
    """ANNA's invoice: the VAT tab, "Nowy", a contractor by part of its name, three goods
    lines, the totals per rate, "Zapisz" and "Zatwierdź"; the tables and the stock after."""
    before = stock(data)
    start = new_document(road, env, trace, "ZAK_V", "V", "road_03_new_invoice.png")
    road.timed("VAT tab and Nowy to the new invoice", start)
    start = time.monotonic()
    pick_contractor(road, "Kancel")
    road.shot("road_04_contractor.png", env)
    lines = [("Papier ksero A4 80 g bia", "5"), ("Atlas szkolny geog", "2"), ("Zakre", "10")]
    for row, (part, quantity) in enumerate(lines, 1):
        type_line(road, env, row, part, quantity, trace)
    road.settle()
    road.timed("contractor and three lines typed", start)
    road.shot("road_05_three_lines.png", env)
    t = totals(road)
    # The rows of the rates 22 % (2) and 7 % (3) both carry amounts; their sum is the total.
    check(amount(t[("SumaN", 2)]) > 0 and amount(t[("SumaN", 3)]) > 0, "totals per rate: %r" % t)
    check(abs(amount(t[("SumaB", 2)]) + amount(t[("SumaB", 3)]) - amount(t[("SumaB", 0)])) < 0.005,
          "the rates' gross amounts add up: %r" % t)
    start = save(road, trace)
    road.timed("Zapisz", start)
    road.shot("road_06_saved.png", env)
    start, boxes = approve(road, trace, photo=("road_06b_print_question.png", env))
    road.timed("Zatwierdź with its questions", start)
    number = text_of(road, "MVTblFrm", "DBLabel", 4).strip()
    road.shot("road_07_approved.png", env)
    check(number.startswith("FV "), "the invoice's number: " + number)
    # The person icon: the buyer's settlement window, photographed, Escape hides it.
    command_click(road, trace, "=PERSONINFO", "command =PERSONINFO")
    settlement = wait_for("the settlement window", lambda: road.places.form("PaqFrm"))
    road.settle()
    road.shot("road_07_settlement.png", env)
    check(settlement["caption"].startswith("Rozliczenie"), "the settlement window: %r" % settlement)
    road.keys.press("Escape")
    wait_for("the settlement window hidden", lambda: road.places.form("PaqFrm") is None)
    # The list of the kind shows the approved invoice.
    command_click(road, trace, "=DOKTABLE", "command =DOKTABLE")
    road.settle()
    road.shot("road_08_list.png", env)
    doc = document(data, number)
    check(doc["RDOK"] == "V" and abs(doc["SBRUTTO"] - amount(t[("SumaB", 0)])) < 0.005,
          "the invoice's record: %r" % dict(doc))
    rows = check_lines(data, doc["IDF"], lines, goods_names(data))
    after = stock(data)
    for r in rows:
        check(abs(before[r["IDT"]] - r["ILOSC"] - after[r["IDT"]]) < 1e-6,
              "the stock of %s lowered by %s: %s -> %s" % (r["IDT"], r["ILOSC"], before[r["IDT"]], after[r["IDT"]]))
    return {"number": number, "boxes": boxes, "gross": doc["SBRUTTO"]}


def supplier_document(road, number, day, balloon=None, photo=None):
    """The supplier's own document: its number typed into its field, its date typed after a
    click into the masked date field, Tab. balloon (the tip server's places, with balloons
    on): the pointer first rests on the number's field until its balloon stands beside it,
    over the lower half of the date field (photo: (file name, env)); the number typed takes
    it away, and the click into the date lands in the lower half of the date field, where
    the balloon stood: the number stays as typed, the date goes into the date field."""
    road.click(road.places.control("MVTblFrm", "DBText", 12))
    date = road.places.control("MVTblFrm", "DBMEdit", 2)
    at = centre(date)
    if balloon:
        wait_for("the number's balloon", lambda: balloon.form("FlyFrm"))
        if photo:
            road.shot(*photo)
        at = (at[0], date["y"] + date["h"] - 4)
    road.keys.type(number)
    if balloon:
        # Gone by the keys, well before the tip server's own end of a balloon the pointer
        # rests beside (20 s after it came up).
        wait_for("the number's balloon gone once typed", lambda: balloon.form("FlyFrm") is None, limit=10)
    road.click_at(*at)
    road.keys.type(day.strftime("%d%m%Y"))
    road.keys.press("Tab")
    shown = day.strftime("%d.%m.%Y")
    wait_for("the supplier's date " + shown, lambda: text_of(road, "MVTblFrm", "DBMEdit", 2) == shown)
    check(text_of(road, "MVTblFrm", "DBText", 12) == number,
          "the supplier's number as typed: %r" % text_of(road, "MVTblFrm", "DBText", 12))


def receipt(road, env, trace, data):
    """MAREK's goods receipt (PZ): the purchases pocket, its PZ tab, "Nowy", a supplier by
    Enter on the list, the supplier's document, three lines, "Zapisz"; then, the receipt
    not yet approved, a line's quantity changed and another line deleted, "Zapisz" again,
    and "Zatwierdź": the tables hold each state, the stock rises by the two lines left."""
    before = stock(data)
    command_click(road, trace, "=S4", "command =S4")
    start = new_document(road, env, trace, "ZAK_P", "P", "road_13_new_receipt.png", ask="AskPz")
    road.timed("PZ pocket and Nowy to the new receipt", start)
    start = time.monotonic()
    supplier = pick_contractor(road, "Zak", key="Return")
    check(supplier.startswith("Zak"), "the supplier: %r" % supplier)
    theirs, day = "FA 77/12/2026", datetime.date.today() - datetime.timedelta(days=3)
    supplier_document(road, theirs, day)
    lines = [("Koperta C6", "100", "0,12"), ("Papier ksero A3 80 g bia", "20", "25,50"), ("Zakre", "5", "3,10")]
    for row, (part, quantity, price) in enumerate(lines, 1):
        type_line(road, env, row, part, quantity, trace, price)
    road.settle()
    road.timed("supplier, its document and three lines typed", start)
    road.shot("road_14_receipt_lines.png", env)
    start = save(road, trace)
    road.timed("Zapisz (PZ)", start)
    found = [r for r in table(data, "DOKUMENT") if r["RDOK"] == "P" and r["NUMER2"].strip() == theirs]
    check(len(found) == 1 and found[0]["DATA2"] == day and not found[0]["TYP"].startswith("Z"),
          "the saved receipt, not approved, with the supplier's number and date: %r" % [dict(r) for r in found])
    idf, names = found[0]["IDF"], goods_names(data)
    check_lines(data, idf, [l[:2] for l in lines], names)
    # The first line's quantity changed, the third line deleted (its row, then the icon).
    start = time.monotonic()
    total = text_of(road, "MVTblFrm", "SumaB", 0)
    type_in_cell(road, 1, 5, "120")
    wait_for("the totals after the change", lambda: text_of(road, "MVTblFrm", "SumaB", 0) != total)
    total = text_of(road, "MVTblFrm", "SumaB", 0)
    g, grid = road.places.control("MVTblFrm", "DTable", 1), road.places.grid("MVTblFrm", "DTable", 1)
    road.click_at(*cell(road, g, grid, 3, 4))
    road.settle(0.3)
    command_click(road, trace, "=DELTOW", "command =DELTOW")
    wait_for("the totals after the delete", lambda: text_of(road, "MVTblFrm", "SumaB", 0) != total)
    road.settle()
    road.shot("road_15_receipt_changed.png", env)
    save(road, trace)
    road.timed("a line changed, another deleted, Zapisz", start)
    kept = [("Koperta C6", "120"), ("Papier ksero A3 80 g bia", "20")]
    check_lines(data, idf, kept, names)
    check(stock(data) == before, "an unapproved receipt leaves the stock as it was")
    start, boxes = approve(road, trace)
    road.timed("Zatwierdź (PZ)", start)
    number = text_of(road, "MVTblFrm", "DBLabel", 4).strip()
    road.shot("road_16_receipt_approved.png", env)
    check(number.startswith("PZ "), "the receipt's number: " + number)
    doc = document(data, number)
    check(doc["IDF"] == idf and doc["TYP"].startswith("Z"), "the approved receipt: %r" % dict(doc))
    rows = check_lines(data, idf, kept, names)
    after = stock(data)
    for r in rows:
        check(abs(before[r["IDT"]] + r["ILOSC"] - after[r["IDT"]]) < 1e-6,
              "the stock of %s raised by %s: %s -> %s" % (r["IDT"], r["ILOSC"], before[r["IDT"]], after[r["IDT"]]))
    return {"number": number, "boxes": boxes}


def purchase_receipt(road, env, trace, data):
    """MAREK's purchase document (Zakupy): the supplier, the supplier's document, two lines,
    "Zatwierdź"; then "PZ" by its place: the receipt made from it opens for him to edit (his
    own document, no refusal as another user's), and "Zatwierdź" on it: the receipt holds the
    purchase document's lines under its id, the stock rises by them; the supplier's date stands
    in both documents and the goods keep their retail prices."""
    before = stock(data)
    retail = {r["IDT"]: (r["CENADET"], r["CENADETB"]) for r in table(data, "TOW_HURT")}
    command_click(road, trace, "=S2", "command =S2")
    start = new_document(road, env, trace, "ZAK_D", "D", "road_16a_new_purchase.png")
    road.timed("Zakupy pocket and Nowy to the new purchase document", start)
    supplier = pick_contractor(road, "Zak", key="Return")
    check(supplier.startswith("Zak"), "the supplier: %r" % supplier)
    theirs, day = "FZ 31/12/2026", datetime.date.today() - datetime.timedelta(days=2)
    # Balloons are on in the demo: the tip server's places beside the documents program's;
    # the number's balloon stands over the date field's lower half.
    tips = Places([p[:-len("Dokument")] + "tipserver" for p in road.places.paths if p.endswith(".Dokument")])
    supplier_document(road, theirs, day, balloon=tips, photo=("road_16a_number_balloon.png", env))
    lines = [("Koperta C6", "40", "0,12"), ("Zakre", "6", "3,10")]
    for row, (part, quantity, price) in enumerate(lines, 1):
        type_line(road, env, row, part, quantity, trace, price)
    road.settle()
    road.shot("road_16b_purchase_lines.png", env)
    # No print question here: the approval ends with the document approved in its table.
    start = road.click(road.places.control("MVTblFrm", command="=ZATWIERDZ"))

    def approved():
        found = [r for r in table(data, "DOKUMENT") if r["RDOK"] == "D" and r["NUMER2"].strip() == theirs]
        return found and found[0]["TYP"].startswith("Z") and road.places.form("InfoBoxFrm") is None and found[0]
    boxes = answer_boxes(road, [("dzisiejszą datę", "Return"), ("dokumentu kasowego", "Return"),
                                ("na drukarkę", "Escape")], approved)
    doc = wait_for("the approved purchase document", approved)
    road.settle()
    road.timed("Zatwierdź (purchase document)", start)
    road.shot("road_16c_purchase_approved.png", env)
    # Its number is the supplier's.
    check(doc["NUMER"].strip() == theirs, "the approved purchase document: %r" % dict(doc))
    number = theirs
    idf, names = doc["IDF"], goods_names(data)
    check_lines(data, idf, [l[:2] for l in lines], names)
    check(stock(data) == before, "a purchase document leaves the stock as it was")

    # Its receipt: made by "PZ", the storekeeper's own new document, in its edit at once.
    start = road.click(road.places.control("MVTblFrm", command="=PZ"))

    def receipt_open():
        box = road.places.form("InfoBoxFrm") and text_of(road, "InfoBoxFrm", "iTitle", 1)
        check(not box, "a box over the new receipt: %r" % box)
        caption = (road.places.form("MVTblFrm") or {}).get("caption", "")
        return "nowy, edycja" in caption and caption
    caption = wait_for("the receipt made from the purchase document", receipt_open)
    road.settle()
    check(not (road.places.form("InfoBoxFrm")), "no box over the new receipt")
    road.timed("PZ to the receipt of the purchase document", start)
    road.shot("road_16d_receipt_of_purchase.png", env)
    start, more = approve(road, trace)
    road.timed("Zatwierdź (PZ of the purchase document)", start)
    receipt = text_of(road, "MVTblFrm", "DBLabel", 4).strip()
    road.shot("road_16e_receipt_of_purchase_approved.png", env)
    check(receipt.startswith("PZ "), "the receipt's number: %r (window %r)" % (receipt, caption))
    pz = document(data, receipt)
    check(pz["RDOK"] == "P" and pz["IDF"] == idf and pz["TYP"].startswith("Z"),
          "the approved receipt of the purchase document: %r" % dict(pz))
    rows = check_lines(data, idf, [l[:2] for l in lines], names)
    after = stock(data)
    for r in rows:
        check(abs(before[r["IDT"]] + r["ILOSC"] - after[r["IDT"]]) < 1e-6,
              "the stock of %s raised by %s: %s -> %s" % (r["IDT"], r["ILOSC"], before[r["IDT"]], after[r["IDT"]]))
    purchase = document(data, number)
    check(pz["DATA2"] == day and purchase["DATA2"] == day,
          "the supplier's date %s in the receipt (%s) and the purchase document (%s)"
          % (day, pz["DATA2"], purchase["DATA2"]))
    cards = {r["IDT"]: (r["CENADET"], r["CENADETB"]) for r in table(data, "TOW_HURT")}
    for r in rows:
        check(cards[r["IDT"]] == retail[r["IDT"]],
              "the retail prices of %s: %s -> %s" % (r["IDT"], retail[r["IDT"]], cards[r["IDT"]]))
    return {"number": number, "receipt": receipt, "boxes": boxes + more}


def balloon_title(tips):
    """The title the tip server's balloon shows, None while none stands."""
    if not tips.form("FlyFrm"):
        return None
    c = tips.control("FlyFrm", "flyHText")
    return c["text"] if c else None


def glide(x_server, x, y, frm):
    """The pointer moved there in a few steps, as a hand moves it (either connection to the X
    server: the road's pointer or the demo test's own)."""
    for i in range(1, 6):
        x_server.xtst.XTestFakeMotionEvent(x_server.display, -1, frm[0] + (x - frm[0]) * i // 5,
                                           frm[1] + (y - frm[1]) * i // 5, 0)
        x_server.x11.XSync(x_server.display, 0)
        time.sleep(0.03)


def goods_search_and_payments(road, env, places):
    """From the documents window (the places files named places.<program>): the menu "Da&ne" >
    "&Przeszukiwanie towarów...": the goods text search opens beside it; F12 ends it. Then the
    bar's "Płatności" icon: the payments program opens at a place of its own, away from the
    documents window; the pointer rests on its search icon: the Polish balloon beside it; a
    press on the balloon's body reaches the list under it and takes the balloon away."""
    documents = road.places.form("MVTblFrm")
    search = Places([places + ".goodsfind"])
    road.click(road.control("the menu Dane", "MVTblFrm", name="mnuDane"))
    item = road.control("the menu's goods search", "MVTblFrm", name="mnuGoodsFind")
    start = road.click(item)
    seek = wait_for("the goods search window", lambda: search.form("SeekForm"))
    wait_for("its table open", lambda: "pozycji)" in (search.form("SeekForm") or {}).get("caption", ""))
    road.timed("the menu's goods search to its window", start)
    road.settle()
    seek = search.form("SeekForm")
    road.shot("road_22_goods_search.png", env)
    # Beside its caller: its left edge in the right half of the screen, below the bar, over
    # the documents window's right part rather than the bar.
    check(seek["x"] >= SCREEN[0] // 2 - 8 and seek["y"] >= documents["y"] - 40 and seek["y"] > 80,
          "the goods search beside the documents window: %r, %r" % (seek, documents))
    road.click(search.control("SeekForm", "Text1"))
    road.keys.press("F12")
    wait_for("the goods search ended", lambda: not running("goodsfind", env))

    payments = Places([places + ".Kasa"])
    tips = Places([places + ".tipserver"])
    icon = road.control("the bar's Płatności icon", "QuickFrm", command="RUN,KASA")
    start = road.click(icon)
    window = wait_for("the payments window", lambda: payments.form("MVTblFrm"))
    seek_icon = wait_for("the payments window's search icon", lambda: next(
        (c for c in payments.controls("MVTblFrm") if c["command"].startswith("=SEEK") and c["w"] > 0), None))
    road.timed("the bar's Płatności icon to the payments window", start)
    road.settle()
    window = payments.form("MVTblFrm")
    documents = road.places.form("MVTblFrm")
    road.shot("road_23_two_programs.png", env)
    # Each at the first place of its own settings section, not on top of one another: the
    # payments window's title bar below the documents window's (a window as wide as the
    # screen keeps to its left edge).
    check(window["y"] - documents["y"] >= 40 and (window["x"] > documents["x"] or window["x"] + window["w"] >= SCREEN[0] - 8),
          "the payments window at a place of its own: %r, the documents window %r" % (window, documents))
    # The pointer rests on the search icon: its balloon in Polish.
    x, y = centre(seek_icon)
    glide(road.x, x, y, (x + 200, y + 200))
    title = wait_for("the search icon's balloon", lambda: balloon_title(tips))
    check(title == "Szukaj (F2)", "the payments program's balloon: %r" % title)
    road.settle(0.3)
    road.shot("road_24_payments_balloon.png", env)
    # A press on the balloon's body, away from its arrow, reaches the list under it: the
    # balloon goes and is not extended.
    b = tips.form("FlyFrm")
    seen = []

    def gone():
        f = tips.form("FlyFrm")
        if f:
            seen.append(f["h"])
        return not f
    road.click_at(b["x"] + b["w"] * 3 // 4, b["y"] + b["h"] // 2)
    wait_for("the balloon gone by the press", gone, limit=10)
    check(all(h <= b["h"] for h in seen), "the balloon never extended by the press: %r" % seen)
    glide(road.x, x + 300, y + 300, (b["x"] + b["w"] * 3 // 4, b["y"] + b["h"] // 2))
    check(not tips.form("FlyFrm"), "no balloon once the pointer left")
    return title


def discounts(road, env, data):
    """ADMIN's discount table from the bar's menu "&Aplikacje" -> "Ra&baty": 5 typed into
    the first cell, Enter, F6: every pair of the matrix stored, the first one with 5 %."""
    start = time.monotonic()
    menu_item(road, "QuickFrm", "&Aplikacje", "Ra&baty")
    g = road.control("the discount matrix", "MVTblFrm", name="DTable", index=1)
    road.timed("bar menu to the discount table", start)
    grid = wait_for("the matrix's rows", lambda: road.places.grid("MVTblFrm", "DTable", 1))
    road.click_at(*cell(road, g, grid, 1, 1))
    road.settle(0.3)
    road.keys.type("5")
    road.settle(0.3)
    road.shot("road_18_discount_editor.png", env)
    road.keys.press("Return")
    road.settle(0.3)
    start = time.monotonic()
    road.keys.press("F6")
    def saved():
        try:
            rows = table(data, "RABATY")
        except Exception:  # read while being written
            return None
        return rows if any(r["GTOW"] == 1 and r["GOS"] == 1 and r["RABAT"] == 5 for r in rows) else None
    rows = wait_for("the saved discounts", saved)
    road.timed("F6 to the discounts saved", start)
    # The demo's 8 goods groups by its 4 contractor groups, every pair written.
    check(len(rows) == 32, "every pair of the matrix written: %d records" % len(rows))
    road.shot("road_19_discounts_saved.png", env)
    road.keys.press("F12")


def session_pids(env, name=None):
    """The processes of this test's X server (those whose environment names its display;
    another test's programs on another display are not ours), or only those of that program
    name."""
    mark = ("DISPLAY=" + env["DISPLAY"]).encode()
    out = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if name is not None:
                with open("/proc/%s/comm" % pid) as f:
                    if f.read().strip() != name:
                        continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                if mark in f.read().split(b"\0"):
                    out.append(int(pid))
        except OSError:
            continue
    return out


def running(name, env):
    """Whether a program of that name runs on this test's X server (a program the bar
    started)."""
    return bool(session_pids(env, name))


class PathTime:
    """The time of a step split by what its programs did meanwhile, sampled every few
    milliseconds from the kernel's account of every thread of theirs: the time each spent on
    a processor (/proc/<pid>/task/<tid>/schedstat) and whether it is running or ready to run
    (state R in its stat). Between two samples the time counts as `work` for as long as they
    ran, and the rest as `ready` when one of them stands ready to run at the sample (it waits
    for a processor that other programs of the machine hold), else as `waits`: the step's
    timed waits (timers, delayed actions, pauses) and its waits for something outside. A busy
    machine lengthens `ready` (and `work` a little), never `waits`. The test's own process,
    which looks, counts only while it stands ready: a look that comes late on a busy machine
    is the machine's, the looking itself is not the step's work."""

    def __init__(self, pids):
        self.own = os.getpid()
        self.pids = [p for p in pids if p != self.own]
        self.work = self.ready = self.waits = 0.0
        self.last, _ = self._threads()
        self.start = self.at = time.monotonic()

    def _threads(self):
        """The run time of every thread (the test's own as 0), and whether one of them is
        running or ready to run."""
        times, runnable = {}, False
        for pid in self.pids + [self.own]:
            try:
                tids = os.listdir("/proc/%d/task" % pid)
            except OSError:
                continue
            for tid in tids:
                base = "/proc/%d/task/%s/" % (pid, tid)
                try:
                    with open(base + "stat") as f:
                        state = f.read().rsplit(")", 1)[1].split()[0]
                    with open(base + "schedstat") as f:
                        run = int(f.read().split()[0])
                except (OSError, ValueError, IndexError):
                    continue
                if pid == self.own:
                    # The looking thread itself is running now; its other threads count.
                    runnable = runnable or (state == "R" and int(tid) != threading.get_native_id())
                    continue
                times[(pid, tid)] = run
                runnable = runnable or state == "R"
        return times, runnable

    def sample(self):
        now = time.monotonic()
        times, runnable = self._threads()
        span = now - self.at
        ran = sum(max(0, r - self.last.get(t, 0)) for t, r in times.items()) / 1e9
        work = min(span, ran)
        self.work += work
        if runnable:
            self.ready += span - work
        else:
            self.waits += span - work
        self.at, self.last = now, times

    def until(self, what, condition, limit=LIMIT, every=0.02):
        """Samples until the condition holds (a failure after `limit` seconds), asking it
        every `every` seconds (a look at the X server is work of the X server); returns the
        condition's value."""
        end = self.start + limit
        asked = 0.0
        while True:
            self.sample()
            if self.at - asked >= every:
                value = condition()
                asked = time.monotonic()
                if value:
                    return value
            check(time.monotonic() < end, "waited in vain for " + what)
            time.sleep(0.004)

    def text(self):
        return "%.2f s: work %.2f s, waits %.2f s, ready for a processor %.2f s" % (
            self.at - self.start, self.work, self.waits, self.ready)


def discounts_refused(road, env, data):
    """The salesperson's discount table from the bar's menu "&Aplikacje" -> "Ra&baty": she
    may look at it (right 97) but not change it (98): a digit typed into a cell gets the
    refusal, Enter closes it, and nothing is written; F12 ends the program."""
    before = open(os.path.join(data, "RABATY.DBF"), "rb").read()
    menu_item(road, "QuickFrm", "&Aplikacje", "Ra&baty")
    g = road.control("the discount matrix", "MVTblFrm", name="DTable", index=1)
    grid = wait_for("the matrix's rows", lambda: road.places.grid("MVTblFrm", "DTable", 1))
    wait_for("the discount window active", lambda: (road.places.form("MVTblFrm") or {}).get("active"))
    road.click_at(*cell(road, g, grid, 1, 1))
    road.settle(0.3)
    road.keys.type("7")
    title = wait_for("the refusal", lambda: road.places.form("InfoBoxFrm") and text_of(road, "InfoBoxFrm", "iTitle", 1))
    road.settle()
    road.shot("road_09a_discount_refused.png", env)
    check(title == "Operacja zmiany danych w tabeli rabatów wstrzymana - niewystarczające uprawnienia dostępu dla "
          "użytkownika!", "the refusal's title: %r" % title)
    road.keys.press("Return")
    wait_for("the refusal closed", lambda: road.places.form("InfoBoxFrm") is None)
    road.settle()
    check(road.places.control("MVTblFrm", "TEdit", 1) is None, "no cell editor after the refusal")
    wait_for("the discount window active again", lambda: (road.places.form("MVTblFrm") or {}).get("active"))
    road.keys.press("F12")
    wait_for("the discount program's end", lambda: not running("Rabaty", env))
    check(open(os.path.join(data, "RABATY.DBF"), "rb").read() == before, "the refused key wrote nothing")


def company_item_withheld(road, env):
    """The salesperson's menu "&Specjalne": the Administrator's items, "Dane &firmy" among
    them, are not offered to her (the bar hides them); Escape closes the menu."""
    _, shown = menu_item(road, "QuickFrm", "&Specjalne", None, "road_09b_menu_specjalne.png", env)
    check("&Ustawienia..." in shown and "Dane &firmy" not in shown and "&Reindeksacja baz danych" not in shown,
          "the salesperson's menu Specjalne: %r" % shown)
    road.keys.press("Escape")
    wait_for("the menu closed", lambda: not any(c["text"] == "&Ustawienia..." for c in road.places.controls("QuickFrm")))


def company(road, env, data):
    """ADMIN's company data from the bar's menu "&Specjalne" -> "Dane &firmy": a new phone
    and "&Zapisz"; "&Opisy wydruków", a VAT comment and "&Zapisz": it reads back."""
    start = time.monotonic()
    menu_item(road, "QuickFrm", "&Specjalne", "Dane &firmy")
    phone = road.control("the company form", "FirmyC7", name="FTEL_F", index=-1)
    road.timed("bar menu to the company form", start)
    road.click(phone)
    road.settle(0.3)
    road.keys.press("End")
    road.keys.type(" w. 22")
    road.settle(0.3)
    road.click(road.control("the company form's save", "FirmyC7", name="Zapisz", index=-1))
    firm = wait_for("the saved phone", lambda: [r for r in table(data, "FIRMY") if r["TEL_F"].strip().endswith(" w. 22")])
    check(len(firm) == 1, "the company's new phone: %r" % firm)
    road.shot("road_20_company.png", env)
    road.click(road.control("the comments button", "FirmyC7", name="Opisy", index=-1))
    road.click(road.control("the VAT comment", "Firmowa", name="Tekst", index=0))
    road.keys.press("End", ctrl=True)
    road.keys.type(" Zapraszamy ponownie.")
    road.settle(0.3)
    road.shot("road_21_comments.png", env)
    road.click(road.control("the comments' save", "Firmowa", name="Zapisz", index=-1))
    import os.path
    comments = os.path.join(data, "RAP_TXT.ZNT")
    wait_for("the comment saved", lambda: b"Zapraszamy ponownie." in open(comments, "rb").read())
    road.click(road.control("the comments button", "FirmyC7", name="Opisy", index=-1))
    box = road.control("the VAT comment again", "Firmowa", name="Tekst", index=0)
    check("Zapraszamy ponownie." in box["text"], "the VAT comment read back: %r" % box["text"])
    road.click(road.control("the comments' cancel", "Firmowa", name="Anuluj", index=-1))
    road.settle(0.3)
    road.keys.press("F12")

# --- A demo installation of its own and an X server with its window manager --------------------

SCREEN = (1280, 800)


def install_demo(bin_dir, tmp, programs):
    """A program folder in tmp with the programs (hard links into the build, else copies),
    the pictures, a settings file naming the data, index and local folders beside it, the
    Administrator ADMIN / admin123 and the demo data (ANNA / anna123, MAREK / marek123,
    the bookkeeper EWA / ewa12345).
    The installation is a copy of the build's prepared one (demo_template), made by the
    build's own set-up and demo data builder as a road's own installation would be.
    Returns the program folder and the environment of the programs (its own runtime and
    configuration folders)."""
    template = demo_template(bin_dir)
    prog = os.path.join(tmp, "program")
    run = os.path.join(tmp, "run")
    with open(template + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_SH)
        for d in ("DANE", "INDEKSY", "TEMP"):
            shutil.copytree(os.path.join(template, d), os.path.join(tmp, d))
        os.makedirs(prog)
        for name in os.listdir(os.path.join(template, "program")):
            path = os.path.join(template, "program", name)
            if name in _TEMPLATE_PROGRAMS or name == "pictures":
                continue
            if os.path.isdir(path):
                shutil.copytree(path, os.path.join(prog, name))
            else:
                shutil.copy2(path, os.path.join(prog, name))
        with open(os.path.join(template, "program", "Solvshell.ini"), "rb") as f:
            ini = f.read()
    os.mkdir(run, 0o700)
    _WATCHED.add(os.path.realpath(tmp))
    put_programs(bin_dir, prog, programs)
    # The settings name the folders of the installation: the template's become this one's.
    with open(os.path.join(prog, "Solvshell.ini"), "wb") as f:
        f.write(ini.replace(os.fsencode(template), os.fsencode(tmp)))
    # The suite manager's second for a program it starts is a second of a person's machine;
    # here many programs start at once under the sanitizer, and it waits while the program runs.
    env = dict(os.environ, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
               SUITE_LAUNCH_WAIT=str(int(LIMIT * 1000)))
    return prog, env


_TEMPLATE_PROGRAMS = ("Solvsetup",)


def write_ini(path, lines):
    """A settings file of these lines as the suite keeps it (CP1250, CR LF lines)."""
    with open(path, "wb") as f:
        f.write("\r\n".join(lines + [""]).encode("cp1250"))


def set_key(path, section, key, value):
    """A key of a section of the settings file set (the section added when missing)."""
    with open(path, "rb") as f:
        lines = [l for l in f.read().decode("cp1250").split("\r\n") if l]
    head = "[" + section + "]"
    if head not in lines:
        lines.append(head)
    start = lines.index(head) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("[")), len(lines))
    lines[start:end] = [l for l in lines[start:end] if not l.startswith(key + "=")] + [key + "=" + value]
    write_ini(path, lines)


def empty_installation(bin_dir, tmp, programs):
    """The folders of an installation in tmp, empty but for the programs and the pictures in
    its program folder: the program folder and the programs' runtime folder."""
    prog = os.path.join(tmp, "program")
    run = os.path.join(tmp, "run")
    os.makedirs(prog)
    os.mkdir(run, 0o700)
    for d in ("DANE", "INDEKSY", "TEMP"):
        os.mkdir(os.path.join(tmp, d))
    put_programs(bin_dir, prog, programs)
    return prog, run


def put_programs(bin_dir, prog, programs):
    """The programs into the program folder (hard links into the build, else copies) and the
    pictures beside them."""
    for name in programs:
        try:
            os.link(os.path.join(bin_dir, name), os.path.join(prog, name))
        except OSError:
            shutil.copy2(os.path.join(bin_dir, name), os.path.join(prog, name))
    shutil.copytree(os.path.join(bin_dir, "pictures"), os.path.join(prog, "pictures"))


def demo_template(bin_dir):
    """The build's prepared demo installation (demo-template beside bin_dir), made anew under
    an exclusive lock when it is missing or was made by other set-up or data builder
    programs or on another day (the demo data are dated from today). Roads copy it under a
    shared lock."""
    build = os.path.dirname(os.path.abspath(bin_dir))
    template = os.path.join(build, "demo-template")
    stamp = [datetime.date.today().isoformat(), os.environ.get("SUITE_CLOCK", "")]
    for name in sorted(os.listdir(bin_dir)):
        path = os.path.join(bin_dir, name)
        if os.path.isfile(path) and (name in ("Solvsetup", "demodata") or ".so" in name):
            st = os.stat(path)
            stamp.append("%s %d %d" % (name, st.st_mtime_ns, st.st_size))
    stamp = "\n".join(stamp) + "\n"
    with open(template + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(os.path.join(template, "stamp")) as f:
                if f.read() == stamp:
                    return template
        except OSError:
            pass
        shutil.rmtree(template, ignore_errors=True)
        os.makedirs(template)
        try:
            _install_from_scratch(bin_dir, template)
        except BaseException:
            shutil.rmtree(template, ignore_errors=True)
            raise
        with open(os.path.join(template, "stamp"), "w") as f:
            f.write(stamp)
    return template


def _install_from_scratch(bin_dir, tmp):
    """The installation itself: the set-up program and the demo data builder of the build
    run on an empty program folder in tmp."""
    prog, run = empty_installation(bin_dir, tmp, _TEMPLATE_PROGRAMS)
    lines = ["[Solvanta]", "KatalogDanych=%s/DANE\\" % tmp, "KatalogIndeksów=%s/INDEKSY\\" % tmp,
             "KatalogLokalny=%s/TEMP\\" % tmp, "Stanowisko=TOWAR", "PATH1=Demo,%s/DANE\\,%s/INDEKSY\\" % (tmp, tmp)]
    write_ini(os.path.join(prog, "Solvshell.ini"), lines)
    quiet = dict(os.environ, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
                 QT_QPA_PLATFORM="offscreen")
    subprocess.run([os.path.join(prog, "Solvsetup"), prog], input="ADMIN\nadmin123\n", text=True, check=True,
                   env=quiet, capture_output=True)
    subprocess.run([os.path.join(bin_dir, "demodata"), prog], input="anna123\nmarek123\newa12345\n", text=True,
                   check=True, env=quiet, capture_output=True)


def wait_for_window_manager(display):
    """Waits until a window manager manages the screen (it owns the selection WM_S0): a window
    mapped before then stays unmanaged, without its frame and the focus the manager gives it,
    as no user's window is."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x11.XOpenDisplay(display.encode())
    check(d, "a connection to the X server " + display)
    try:
        selection = x11.XInternAtom(d, b"WM_S0", 0)
        wait_for("the window manager", lambda: x11.XGetSelectionOwner(d, selection) != 0)
    finally:
        x11.XCloseDisplay(d)


class XServer:
    """Xvfb with the window manager openbox, managing the screen; env gets its display."""

    def __init__(self, env):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN,
                                      "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb"})
        self.wm = None
        check(shutil.which("openbox"), "the window manager openbox (scripts/setup installs it)")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wait_for_window_manager(self.display)

    def stop(self):
        if self.wm:
            self.wm.terminate()
            self.wm.wait()
        self.xvfb.terminate()
        self.xvfb.wait()


def screen_pixels(env):
    """The whole screen as ImageMagick's import takes it from the X server: rows of RGB
    bytes, SCREEN[0] pixels a row."""
    r = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=env, capture_output=True,
                       check=True)
    check(len(r.stdout) == SCREEN[0] * SCREEN[1] * 3, "a picture of the whole screen")
    return r.stdout


def colours(pixels, x0, y0, x1, y1):
    """The distinct colours in the screen's rectangle [x0, x1) x [y0, y1)."""
    seen = set()
    for y in range(max(0, y0), min(SCREEN[1], y1)):
        row = y * SCREEN[0] * 3
        for x in range(max(0, x0), min(SCREEN[0], x1)):
            seen.add(pixels[row + 3 * x:row + 3 * x + 3])
    return seen


def menu_item(road, form, title, item, photo=None, env=None):
    """The menu title of that caption clicked at its place on the menu bar, then the item
    whose caption begins with that text at its place in the open menu (item None: the menu
    stays open). Returns the item's place and the captions the open menu showed."""
    t = wait_for("the menu title " + title, lambda: next(
        (c for c in road.places.controls(form) if c["name"] == "mTitle" and c["text"] == title and c["w"] > 0), None))
    road.click(t)
    prefix = "mT%dItem" % t["index"]
    entry = wait_for("the menu item " + (item or "of " + title), lambda: next(
        (c for c in road.places.controls(form)
         if c["name"] == prefix and c["text"].startswith(item or "") and c["w"] > 0), None))
    road.settle(0.3)
    shown = [c["text"] for c in road.places.controls(form) if c["name"] == prefix and c["w"] > 0]
    if photo:
        road.shot(photo, env)
    if item is None:
        return None, shown
    road.click(entry)
    return entry, shown


class _ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def _x_atom(x, name):
    x.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.x11.XInternAtom.restype = ctypes.c_ulong
    return x.x11.XInternAtom(x.display, name.encode(), 0)


def _x_root(x):
    x.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.x11.XDefaultRootWindow.restype = ctypes.c_ulong
    return x.x11.XDefaultRootWindow(x.display)


def _x_prop(x, window, name):
    """A window's property through the test's connection: its 32-bit items as a list, or
    its bytes; None when the window has none."""
    x11, d = x.x11, x.display
    x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                       ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    kind, fmt, n, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
        ctypes.c_void_p()
    if x11.XGetWindowProperty(d, window, _x_atom(x, name), 0, 1 << 16, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                              ctypes.byref(n), ctypes.byref(after), ctypes.byref(data)) != 0 or not data:
        return None
    if fmt.value == 32:  # 32-bit items come as longs
        out = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:n.value])
    else:
        out = ctypes.string_at(data, n.value * fmt.value // 8)
    x11.XFree(data)
    return out


def active_title(road):
    """The title of the window the window manager holds for the active one
    (_NET_ACTIVE_WINDOW), or None."""
    active = _x_prop(road.x, _x_root(road.x), "_NET_ACTIVE_WINDOW")
    if not active or not active[0]:
        return None
    title = _x_prop(road.x, active[0], "_NET_WM_NAME")
    return title.decode("utf-8", "replace") if title is not None else None


def raise_window(road, caption):
    """The window whose title begins with the caption brought to the top as a task bar
    would: a _NET_ACTIVE_WINDOW request to the window manager through the X server, for a
    window another one covers wholly (or a minimised one). Returns its window id."""
    window = _client_window(road, caption)
    _ask_window_manager(road, window, "_NET_ACTIVE_WINDOW", 2)  # as a pager or task bar: always obeyed
    return window


def resize_window(road, caption, width, height):
    """The window whose title begins with the caption resized by the window manager, as a
    pager asks it (a _NET_MOVERESIZE_WINDOW request through the X server): its client area
    made width by height pixels, its top left corner where it was. Returns its window id."""
    window = _client_window(road, caption)
    # North-west gravity, the width and the height given, asked by a pager.
    _ask_window_manager(road, window, "_NET_MOVERESIZE_WINDOW", 1 | (1 << 10) | (1 << 11) | (2 << 12), 0, 0,
                        width, height)
    return window


def _client_window(road, caption):
    """The window manager's client window whose title begins with the caption."""
    root = _x_root(road.x)

    def find():
        for w in _x_prop(road.x, root, "_NET_CLIENT_LIST") or ():
            title = _x_prop(road.x, w, "_NET_WM_NAME")
            if title is not None and title.decode("utf-8", "replace").startswith(caption):
                return w
        return None
    return wait_for("the window " + caption, find)


def _ask_window_manager(road, window, message, *values):
    """A client message about the window sent to the root window, where the window manager
    takes its requests."""
    x11, d = road.x.x11, road.x.display
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    event = _ClientMessage(type=33, send_event=1, display=d, window=window, message_type=_x_atom(road.x, message),
                           format=32)
    for n, v in enumerate(values):
        event.l[n] = v
    x11.XSendEvent(d, _x_root(road.x), 0, (1 << 19) | (1 << 20), ctypes.byref(event))  # Substructure Notify | Redirect
    x11.XSync(d, 0)


def _title(x, window):
    title = _x_prop(x, window, "_NET_WM_NAME")
    return title.decode("utf-8", "replace") if title is not None else "%#x" % window


def modal_standing(road, modal, owner):
    """Why the modal window does not stand in front for its owner (None when it does): it is
    transient for the owner's window (WM_TRANSIENT_FOR) and no window stands over it in the
    window manager's stacking order but those kept on top of all (_NET_WM_STATE_ABOVE)."""
    m, o = road.places.form(modal), road.places.form(owner)
    if not m or not o or not m["xid"] or not o["xid"]:
        return "%s or %s not on screen" % (modal, owner)
    transient = _x_prop(road.x, m["xid"], "WM_TRANSIENT_FOR")
    if not transient or transient[0] != o["xid"]:
        return "%s %#x transient for %r, not for %s %#x" % (modal, m["xid"], transient, owner, o["xid"])
    stacking = list(_x_prop(road.x, _x_root(road.x), "_NET_CLIENT_LIST_STACKING") or ())
    if m["xid"] not in stacking:
        return "%s not among the managed windows" % modal
    above = _x_atom(road.x, "_NET_WM_STATE_ABOVE")
    over = [w for w in stacking[stacking.index(m["xid"]) + 1:] if above not in (_x_prop(road.x, w, "_NET_WM_STATE")
                                                                                  or ())]
    if over:
        return "%s covered by %r" % (modal, [_title(road.x, w) for w in over])
    return None


def modal_stays_in_front(road, env, modal, owner, activate, photo):
    """A modal window stands in front for its owner: when shown, after a click on the owner
    beside it, and after an ACTIVATE (`activate` executes it on the program's topic, as the
    report manager does after every print job and the bar after its RUN)."""
    def in_front(what):
        why = []
        try:
            wait_for(modal + " in front " + what, lambda: not why.append(modal_standing(road, modal, owner))
                     and why[-1] is None, limit=10)
        except AssertionError:
            raise AssertionError("%s not in front %s: %s" % (modal, what, why[-1]))
    in_front("as shown")
    m, o = road.places.form(modal), road.places.form(owner)
    # A place of the owner's client area that the modal window leaves free.
    spots = [(o["x"] + dx, o["y"] + dy) for dx in (8, o["w"] // 2, o["w"] - 8) for dy in (8, o["h"] // 2, o["h"] - 8)]
    free = [(x, y) for x, y in spots if not (m["x"] - 4 <= x < m["x"] + m["w"] + 4 and m["y"] - 30 <= y < m["y"]
                                            + m["h"] + 4)]
    check(free, "a place of %s beside %s" % (owner, modal))
    road.click_at(*free[0])
    in_front("after a click on " + owner)
    activate()
    in_front("after ACTIVATE")
    road.settle(0.3)
    road.shot(photo, env)


def report_failure(shots, photo, env, paths):
    """After a failed step: the screen photographed, the end of each places file printed."""
    subprocess.run(["import", "-window", "root", os.path.join(shots, photo)], env=env)
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                print(f.read()[-6000:])
        except FileNotFoundError:
            pass


def run_test(main):
    """Runs a road test's main: a failed check prints its message and exits with 1."""
    import sys
    try:
        main()
    except AssertionError as e:
        print("FAILED:", e)
        sys.exit(1)


def ascii_part(text, n):
    """The first n characters of the text up to its first character the keyboard of the road
    does not type (letters, digits and blanks only)."""
    out = ""
    for ch in text[:n]:
        if not (ch.isascii() and (ch.isalnum() or ch == " ")):
            break
        out += ch
    return out.rstrip()


def typable_supplier(data, warehouse):
    """A demo supplier of approved receipts in the warehouse whose name begins with a part the
    keys can type and no other contractor's name begins with: his id, that part, his name and
    the lines of his receipts there (his lots)."""
    receipts = [d for d in table(data, "DOKUMENT")
                if d["RDOK"] == "P" and d["IDM"] == warehouse and d["TYP"].startswith("Z")]
    people = {p["IDDK"]: p["NAZWA"] for p in table(data, "OSOBY")}
    typable = [(d["IDDK"], ascii_part(people[d["IDDK"]], 12)) for d in receipts]
    supplier, part = next(((s, t) for s, t in typable if len(t) >= 4
                           and sum(n.startswith(t) for n in people.values()) == 1), (None, None))
    check(supplier, "a supplier to type of the receipts in %r: %r" % (warehouse, typable))
    lots = [l for d in receipts if d["IDDK"] == supplier for l in lines_of(data, d["IDF"])]
    return supplier, part, people[supplier], lots


def section(path, name):
    """The keys of a section of a settings file (cp1250, its section and key names in any
    case), by their names in lower case."""
    keys, inside = {}, False
    with open(path, encoding="cp1250") as f:
        for line in f.read().splitlines():
            line = line.strip()
            if line.startswith("["):
                inside = line.lower() == "[" + name.lower() + "]"
            elif inside and "=" in line:
                k, v = line.split("=", 1)
                keys[k.strip().lower()] = v
    return keys


def lines(path):
    """The lines of a program's trace file; none before it is written."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def stop(shell, x):
    """The end of a road: the suite manager's session killed if it still runs (its programs
    with it), then the X server."""
    import signal
    if shell and shell.poll() is None:
        os.killpg(shell.pid, signal.SIGKILL)
    x.stop()


@contextlib.contextmanager
def documents_session(bin_dir, shots, name, user="ADMIN", password="admin123", more=(), ini=()):
    """A demo installation of its own and an X server, the suite manager started, the user
    logged in and the documents program opened from the bar's icon (photos name_01_login.png
    and name_02_documents.png); `more` names further programs installed beside them (their
    places read too), `ini` keys (section, key, value) set in the settings file before the
    suite starts. Yields the session: its folders (tmp, prog, data, local), env,
    the road, the bar, the suite manager's process (shell) and trace (the documents program's
    trace lines). A failed check photographs the screen (name_failed.png) and prints the
    places files; the programs and the X server end in any case, and the folder goes, at once
    after a road that passed, at the test's end after one that failed."""
    os.makedirs(shots, exist_ok=True)
    tmp = scratch(name.replace("_", "") + "-")
    prog, env = install_demo(bin_dir, tmp, ("Solvshell", "Solvsetup", "Dokument") + tuple(more))
    for section_name, key, value in ini:
        set_key(os.path.join(prog, "Solvshell.ini"), section_name, key, value)
    x = XServer(env)
    shell = None
    place_file = os.path.join(tmp, "places")
    paths = [place_file + "." + p for p in ("Solvshell", "Dokument") + tuple(more)]
    trace_file = os.path.join(tmp, "dok.trace")
    try:
        env.update({"SUITE_FORM_PLACES": place_file, "SUITE_DOK_TRACE": trace_file})
        r = Road(Pointer(x.display), shots, Places(paths))

        def trace():
            return lines(trace_file)

        with open(os.path.join(tmp, "shell.out"), "w") as out:
            shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        bar = login(r, env, user, password, name + "_01_login.png")
        open_documents(r, env, bar, trace, name + "_02_documents.png")
        yield types.SimpleNamespace(tmp=tmp, prog=prog, data=os.path.join(tmp, "DANE"),
                                    local=os.path.join(tmp, "TEMP"), env=env, road=r, bar=bar, trace=trace,
                                    shell=shell)
    except AssertionError:
        report_failure(shots, name + "_failed.png", env, paths)
        raise
    finally:
        stop(shell, x)
    remove_scratch(tmp)


def open_first_invoice(road, trace, photo=None, env=None):
    """The VAT tab, the invoices' list, its first row clicked at its place and Enter: the
    invoice's number once its window shows it (photo: the list photographed first)."""
    command_click(road, trace, "ZAK_V", "command ZAK_V")
    command_click(road, trace, "=DOKTABLE", "command =DOKTABLE")
    shown = wait_for("the invoices' list", lambda: steady_list(road))
    grid = road.places.grid("MVTblFrm", shown[0]["name"], shown[0]["index"])
    if photo:
        road.shot(photo, env)
    road.click_at(shown[0]["x"] + shown[0]["w"] // 3, shown[0]["y"] + grid["tops"][0] + 7)
    road.settle(0.3)
    road.keys.press("Return")
    number = wait_for("the invoice opened", lambda: (text_of(road, "MVTblFrm", "DBLabel", 4) or "")
                      .strip().startswith("FV ") and text_of(road, "MVTblFrm", "DBLabel", 4).strip())
    road.settle()
    return number


# --- Printouts through the report manager -----------------------------------------------------

PREVIEW_HEAD = "Menedżer raportów  (strona "


def pdf_files(folder):
    """The PDF files the report manager wrote into the local folder, in the order they were
    written (reportdesk-<n>.pdf by n), the empty ones left out."""
    names = [n for n in os.listdir(folder) if n.startswith("reportdesk-") and n.endswith(".pdf")]
    paths = [os.path.join(folder, n) for n in sorted(names, key=lambda n: int(n[len("reportdesk-"):-4]))]
    return [p for p in paths if os.path.getsize(p) > 0]


def pdf_texts(folder, *flags):
    """The texts of the PDF files the report manager wrote, in the order they were written;
    flags go to pdftotext ("-raw": the text in the order it was drawn)."""
    out = []
    for path in pdf_files(folder):
        r = subprocess.run(["pdftotext"] + list(flags) + [path, "-"], capture_output=True, text=True)
        if r.returncode == 0 and r.stdout.strip():
            out.append(r.stdout)
    return out


def pdf_photo(road, path, name):
    """The first page of the PDF file as a PNG among the photographs."""
    base = os.path.join(road.shots, name)
    subprocess.run(["pdftoppm", "-png", "-r", "70", "-singlefile", path, base], check=True)
    road.photos.append(base + ".png")


def record_numbers(data, name):
    """The record numbers of a table's records that are not deleted, in file order (the
    order in which table() lists them)."""
    import struct
    with open(os.path.join(data, name + ".DBF"), "rb") as f:
        head = f.read(12)
        count, size, length = struct.unpack("<IHH", head[4:12])
        out = []
        for n in range(count):
            f.seek(size + n * length)
            if f.read(1) != b"*":
                out.append(n + 1)
    return out


def made_active(road, form):
    """The form's window made the active one: a click at its middle when it is not (a window
    of another program may come up behind the one a person works in)."""
    for _ in range(4):
        f = road.places.form(form)
        if f and f.get("active"):
            return f
        if f:
            road.click_at(f["x"] + f["w"] // 2, f["y"] + f["h"] // 2)
        try:
            wait_for(form + " active", lambda: (road.places.form(form) or {}).get("active"), limit=3)
        except AssertionError:
            pass
    return wait_for(form + " active", lambda: (road.places.form(form) or {}).get("active") and road.places.form(form),
                    limit=1)


def mapped(env, title):
    """Whether a window of that caption is on the screen (asked of the X server)."""
    out = subprocess.run(["xwininfo", "-display", env["DISPLAY"], "-name", title], capture_output=True,
                         text=True).stdout
    return "IsViewable" in out


def in_order(text, names):
    """Whether the names stand in the text in this order (each found after the one before)."""
    at = 0
    for n in names:
        at = text.find(n, at)
        if at < 0:
            return False
        at += len(n)
    return True


PREVIEW_IN_FRONT_S = 1.0  # the programs' own time from Ctrl+D to the preview in front


def print_invoice_preview(road, env, trace, data, local, servers=()):
    """The invoices' list, Enter on the first invoice, Ctrl+D: the report manager's preview
    comes in front with its icons, within a second of the programs' own time (their work and
    their waits; the time they stood ready for a processor that other programs of the
    machine held is left out; `servers` are the X server's and the window manager's
    processes, which take part), showing the invoice (a preview before printing); the
    keypad's plus zooms to 120 percent, Page Down, Ctrl+D opens the print window, OK prints
    the page into a PDF of the local folder; Esc closes the preview and the documents
    program is the active window again. Back in the list, F9 offers the goods list of the
    invoice's lines by storage location, Enter prints it; a click on the list's print icon
    offers and prints the same, as fast. Returns the invoice's number and
    the two printouts' texts."""
    number = open_first_invoice(road, trace, "road_print_01_invoices.png", env)
    road.shot("road_print_02_invoice.png", env)
    doc = document(data, number)
    names = goods_names(data)
    lines = lines_of(data, doc["IDF"])
    before = len(pdf_texts(local))
    # The preview comes in front of the documents window by itself: the window manager holds
    # it for the active window.
    path = PathTime(set(session_pids(env)) | set(servers))
    start = time.monotonic()
    road.keys.press("d", ctrl=True)
    path.until("the preview in front", lambda: (active_title(road) or "").startswith(PREVIEW_HEAD))
    road.timed("Ctrl+D to the preview in front", start)
    print("road: Ctrl+D to the preview in front in " + path.text())
    check(path.work + path.waits < PREVIEW_IN_FRONT_S,
          "the preview in front within %.1f s of the programs' own time: %s" % (PREVIEW_IN_FRONT_S, path.text()))

    def preview(zoom):
        f = road.places.form("PrPrevFrm") or {}
        caption = f.get("caption", "")
        return caption.startswith(PREVIEW_HEAD + "1 z ") and (", %d%%)" % zoom) in caption and f
    shown = wait_for("the invoice's preview", lambda: preview(100))
    check(shown["caption"].endswith("   Faktura VAT / rachunek uproszczony"),
          "the preview of the invoice: %r" % shown["caption"])
    wait_for("the preview active without a click", lambda: (road.places.form("PrPrevFrm") or {}).get("active"))
    icons = [c for c in road.places.controls("PrPrevFrm") if c["name"].lower() == "fasticon"]
    check(len(icons) >= 8, "the preview's icon column: %r" % [c["command"] for c in icons])
    road.settle()
    road.shot("road_print_03_preview.png", env)
    road.keys.press("KP_Add")
    wait_for("the preview at 120 percent", lambda: preview(120))
    road.keys.press("Next")
    road.settle()
    road.shot("road_print_04_preview_120.png", env)
    road.keys.press("d", ctrl=True)
    # The print window of the preview, by its caption: the printer and its port.
    wait_for("the print window", lambda: mapped(env, "Drukuj (PDF, —)"))
    road.settle()
    road.shot("road_print_05_print_window.png", env)
    road.keys.press("Return")  # OK, the window's default button
    texts = wait_for("the previewed invoice printed", lambda: len(pdf_texts(local)) > before and pdf_texts(local))
    invoice = texts[before]
    check(("FAKTURA VAT nr " + number) in invoice, "the invoice %s printed: %s" % (number, invoice))
    missing = [names[l["IDT"]] for l in lines if names[l["IDT"]].strip() not in invoice]
    check(not missing, "every line of the invoice printed, missing %r: %s" % (missing, invoice))
    pdf_photo(road, pdf_files(local)[before], "road_print_invoice_pdf")

    # Esc ends the preview; the report manager hands the documents program the window back.
    road.keys.press("Escape")
    wait_for("the preview closed", lambda: not road.places.form("PrPrevFrm"))
    wait_for("the documents program active", lambda: (road.places.form("MVTblFrm") or {}).get("active"))
    road.settle()
    road.shot("road_print_06_documents_again.png", env)

    # F9 in the list: the print panel offers the goods list; Enter prints it.
    command_click(road, trace, "=DOKTABLE", "command =DOKTABLE")
    wait_for("the invoices' list", lambda: steady_list(road))
    start = time.monotonic()
    road.keys.press("F9")
    offered = wait_for("the print panel", lambda: road.places.control("MVTblFrm", "PrintList", -1))
    by_key = time.monotonic() - start
    road.settle()
    road.shot("road_print_07_print_panel.png", env)
    check("Towary dokumentu według miejsc składowania" in offered["text"], "the goods list offered: %r" % offered)
    road.keys.press("Return")
    texts = wait_for("the goods list printed", lambda: len(pdf_texts(local)) > before + 1 and pdf_texts(local))
    goods = pdf_texts(local, "-layout")[before + 1]  # the rows as they stand on the page
    places = {r["IDT"]: r["LOKAL"].strip().upper() for r in table(data, "TOW_MAG") if r["IDM"] == doc["IDM"]}
    check(all(places.get(l["IDT"]) for l in lines), "every line's goods item has its location: %r" % places)
    ordered = []
    for l in sorted(lines, key=lambda l: places[l["IDT"]]):
        ordered += [places[l["IDT"]], names[l["IDT"]].strip()]
    check(in_order(goods, ordered), "the goods list in the order of the locations %r: %s" % (ordered, goods))
    # The list's print icon clicked does what F9 does, as fast: the same panel for the same
    # invoice, whose Enter prints the same goods list.
    wait_for("the print panel closed by its print", lambda: not road.places.control("MVTblFrm", "PrintList", -1))
    wait_for("the invoices' list", lambda: steady_list(road))
    icon = wait_for("the list's print icon", lambda: next(
        (c for c in road.places.controls("MVTblFrm")
         if c["name"].lower() == "fasticon" and c["command"].startswith("=PRINT") and c["w"] > 0), None))
    start = road.click(icon)
    clicked = wait_for("the print panel after the icon's click",
                       lambda: road.places.control("MVTblFrm", "PrintList", -1))
    by_click = time.monotonic() - start
    print("road: the print panel by F9 in %.2f s, by the print icon's click in %.2f s" % (by_key, by_click))
    check(clicked["text"] == offered["text"], "the icon's panel offers what F9's does: %r" % clicked)
    check(by_click < max(3 * by_key, by_key + 3), "the icon as fast as F9: %.2f s against %.2f s" % (by_click, by_key))
    road.settle()
    road.keys.press("Return")
    wait_for("the goods list printed by the icon's panel", lambda: len(pdf_texts(local)) > before + 2)
    check(in_order(pdf_texts(local, "-layout")[before + 2], ordered), "the icon's panel printed the same goods list")
    pdf_photo(road, pdf_files(local)[before + 1], "road_print_goods_list_pdf")
    road.settle()
    road.shot("road_print_08_goods_list_printed.png", env)
    return number, invoice, goods


def print_through_desk(road, poke, data, local, invoice_number):
    """The report manager handed over its DDE item (poke), as the documents program hands
    them when it prints without a preview, the original of the invoice (its mark, the
    receiving person, the issuer) and the first approved receipt of the demo, each with the
    shipped definition of the reports folder the documents program is given: the company,
    the contractor, every line, the VAT by rate, the amount in words and the mark read back
    from the PDF files, whose first pages are photographed."""
    ini = os.path.join(os.path.dirname(data), "program", "Solvshell.ini")
    with open(ini, "rb") as f:
        settings = f.read().decode("cp1250").split("\r\n")
    reports = next(l.split("=", 1)[1] for l in settings if l.startswith("Katalog="))
    docs = table(data, "DOKUMENT")
    numbers = dict(zip((d["NUMER"].strip() for d in docs), record_numbers(data, "DOKUMENT")))
    invoice = document(data, invoice_number)
    receipt = next(d for d in docs if d["RDOK"] == "G" and d["TYP"].startswith("Z"))
    names = goods_names(data)
    company = next(f["NAZWA"].strip() for f in table(data, "FIRMY") if f["IDLAN"] != "@")
    buyer = next(o["NAZWA"].strip() for o in table(data, "OSOBY") if o["IDDK"] == invoice["IDDK2"]
                 and not o["OLD"].strip())
    before = len(pdf_texts(local))
    poke("<R RP7GPRINT,%st_v1.vqr,DOKUMENT,%d,Dokument,0> <PR ><*F O R Y G I N A Ł*><*P Jan Nowak*> "
         "<*W Anna Demo.*>" % (reports, numbers[invoice_number]))
    poke("<R RP7GPRINT,%st_par1.vqr,DOKUMENT,%d,Dokument,0> <PR ><*P  *> <*W Anna Demo.*>"
         % (reports, numbers[receipt["NUMER"].strip()]))
    texts = wait_for("the invoice and the receipt printed", lambda: len(pdf_texts(local)) >= before + 2
                     and pdf_texts(local))
    raw = pdf_texts(local, "-raw")
    for doc, text, heading in ((invoice, texts[before], "FAKTURA VAT nr "), (receipt, texts[before + 1], "PARAGON nr ")):
        number = doc["NUMER"].strip()
        flat = text.replace(" ", "").replace("\u00a0", "")
        gross = ("%.2f" % doc["SBRUTTO"]).replace(".", ",")
        check(heading + number in text and company in text, "%s %s with the company: %s" % (heading, number, text))
        missing = [names[l["IDT"]] for l in lines_of(data, doc["IDF"]) if names[l["IDT"]].strip() not in text]
        check(not missing, "every line of %s printed, missing %r: %s" % (number, missing, text))
        check("Stawka VAT" in text and "Razem" in text and "Dozapłaty:" + gross in flat,
              "the VAT by rate and the gross %s of %s: %s" % (gross, number, text))
        words = text.split("Słownie:", 1)[1].split("\n", 1)[0] if "Słownie:" in text else ""
        check("złot" in words or "grosz" in words, "the amount of %s in words: %r" % (number, words))
    check(buyer in texts[before], "the invoice's contractor %r: %s" % (buyer, texts[before]))
    check("O R Y G I N A Ł" in raw[before] and "Jan Nowak" in raw[before] and "Anna Demo." in raw[before],
          "the invoice's mark, receiving person and issuer: %s" % raw[before])
    pdf_photo(road, pdf_files(local)[before], "road_print_original_pdf")
    pdf_photo(road, pdf_files(local)[before + 1], "road_print_receipt_pdf")
    return receipt["NUMER"].strip()


def pdf_hashes(folder):
    """Every reportdesk-<n>.pdf file of the folder (the empty ones too) with the SHA-256 of
    its contents."""
    out = {}
    for n in os.listdir(folder):
        if n.startswith("reportdesk-") and n.endswith(".pdf"):
            with open(os.path.join(folder, n), "rb") as f:
                out[n] = hashlib.sha256(f.read()).hexdigest()
    return out


def print_after_manager_restart(road, env, trace, local, invoice_number):
    """The report manager ended as its user ends it: its window brought up as from a task
    bar, F12; its process gone. Then, in the invoices' list, F9 and Enter print the goods
    list of the invoice again: the documents program starts the manager afresh, whose
    printout gets a file of a name no earlier printout has, and every earlier printout is
    byte for byte what it was. Returns the new file's name."""
    earlier = pdf_hashes(local)
    check(len(earlier) >= 4, "the earlier printouts: %r" % sorted(earlier))
    managers = session_pids(env, "reportdesk")
    check(len(managers) == 1, "one report manager runs: %r" % managers)
    # Its window brought up as from a task bar (the window manager makes it the active one);
    # F12 only once the manager has the keyboard: in the documents window F12 ends that one.
    raise_window(road, "Menedżer raportów")
    wait_for("the report manager's window active", lambda: active_title(road) == "Menedżer raportów"
             and (road.places.form("DrukarzFrm") or {}).get("active"))
    road.settle()
    road.shot("road_print_09_manager.png", env)
    road.keys.press("F12")
    wait_for("the report manager's end", lambda: not running("reportdesk", env))

    # The list's icon, clicked at its place, also makes the documents window the active one.
    command_click(road, trace, "=DOKTABLE", "command =DOKTABLE")
    wait_for("the documents program active", lambda: (road.places.form("MVTblFrm") or {}).get("active"))
    wait_for("the invoices' list", lambda: steady_list(road))
    road.keys.press("F9")
    wait_for("the print panel", lambda: road.places.control("MVTblFrm", "PrintList", -1))
    start = time.monotonic()
    road.keys.press("Return")
    new = wait_for("the printout of the manager started again", lambda: [
        os.path.basename(p) for p in pdf_files(local) if os.path.basename(p) not in earlier])
    road.timed("Enter to the goods list printed by a new manager", start)
    check(len(new) == 1, "one new printout: %r" % new)
    started = session_pids(env, "reportdesk")
    check(len(started) == 1 and started != managers, "a new report manager: %r after %r" % (started, managers))
    now = pdf_hashes(local)
    check({n: now.get(n) for n in earlier} == earlier,
          "the earlier printouts unchanged: %r" % sorted(n for n in earlier if now.get(n) != earlier[n]))
    text = subprocess.run(["pdftotext", os.path.join(local, new[0]), "-"], capture_output=True,
                          text=True).stdout
    check("Towary dokumentu " + invoice_number in text, "the goods list of %s printed: %s" % (invoice_number, text))
    road.settle()
    road.shot("road_print_10_after_restart.png", env)
    return new[0]
