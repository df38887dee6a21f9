"""The demo as a new user meets it: scripts/demo installs the build under test into a
temporary folder, builds the demo data and starts the suite manager in a real X server
(Xvfb). The salesperson logs in through the login window (scripted by the form seam); the
login window and the bar are photographed from outside with ImageMagick's import. A click on
the bar's documents icon (through the X server's XTEST extension) then starts the documents
program, which takes over the salesperson and her rights from the suite manager; its window
is photographed too. The demo tables are then read by two outside readers (python3-dbfread
and Perl XBase) and checked, and a second run must keep the data and come up without
building anything. A third run is a new user's road driven only through the X server under
the window manager openbox (road.py): ANNA's invoice from the bar to the list, the tables and
the stock checked; an invoice previewed (the preview in front within a second of the
programs' own time) and printed through the report manager, which F12 then ends and the next
printout starts again, no earlier PDF file written over; every button, icon, tab and pocket
of the documents window clicked by its place, with the demo's help balloons standing beside
the controls the pointer rested on; her discount table refusing a digit and no company data
item in her menu; the goods text search opened beside the documents window, the payments
program at its own place and the Polish balloon of its search icon; "Koniec" ending every
program; then, in a session of his own, the storekeeper's receipt (PZ): the supplier and the
supplier's document, three lines saved, one changed and one deleted while the receipt is not
approved, the approval raising the stock; then his purchase document approved (the balloon of
the supplier's number standing over the date field he clicks) and its receipt made by "PZ"
and approved, the stock raised; each step is photographed and timed.

    demo_test.py <source folder> <build folder> <screenshot folder> [--bench N]

The times from the login's OK to the bar on screen and from the bar's documents button to the
documents window on screen are printed; with --bench N (bench/demo, the release build) the
salesperson's session is timed N times more on the built demo.
"""

import collections
import ctypes
import datetime
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import dbfread

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from road import LIMIT, check, cp1250, post_mortem, raw_table, scratch, wait_for  # noqa: E402 (the folder is on the path first)

SOURCE, BUILD, SHOTS = sys.argv[1:4]
BENCH = int(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[4] == "--bench" else 0
BAR = "SOLVANTA (dane: Demo)"
LOADING = "Wczytywanie aplikacji..."  # the small window a program shows while it starts
SCREEN = (1280, 800)
# The build that scripts/demo makes by itself: the demo's test runs the command as the user does.
# Another build (the benchmarks' release build) is handed to it with --build.
DEMO_BUILD = os.path.realpath(BUILD) == os.path.realpath(os.path.join(SOURCE, "build", "release-tests"))
DDETOOL = os.path.join(BUILD, "bin", "ddetool")
DEMODATA = os.path.join(BUILD, "bin", "demodata")


class Xvfb:
    def __init__(self, tmp):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, "xvfb.log"), "w"))
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        check(number, "Xvfb gave no display")
        self.display = ":" + number
        self.x = X(self.display)

    def stop(self):
        self.x.close()
        self.proc.terminate()
        self.proc.wait()


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)), ("get_pixel", ctypes.c_void_p),
                ("put_pixel", ctypes.c_void_p), ("sub_image", ctypes.c_void_p), ("add_pixel", ctypes.c_void_p)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


IS_VIEWABLE = 2
Z_PIXMAP = 2
# A window may go between two questions about it (the loading window does): the X error
# that answers the second is no fault of the test.
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)


class X:
    """A connection of the test's own to the X server: the pointer, moved and clicked
    through the XTEST extension as a person's mouse would (the programs see an ordinary
    click), and cheap looks at the screen (the top-level windows, their titles and places,
    the pixels of a place), each a few requests in this process, so that a look costs
    the X server's time, not a program start of its own. The pixels come through a shared
    memory segment (MIT-SHM) made once: a look copies no picture over the connection and
    allocates nothing, on either side."""

    def __init__(self, display):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        vp, ul, i, ui = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
        x11.XOpenDisplay.restype = vp
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFlush.argtypes = [vp]
        x11.XSync.argtypes = [vp, i]
        x11.XCloseDisplay.argtypes = [vp]
        x11.XSetErrorHandler.argtypes = [vp]
        x11.XSetErrorHandler.restype = vp
        x11.XDefaultRootWindow.argtypes = [vp]
        x11.XDefaultRootWindow.restype = ul
        x11.XInternAtom.argtypes = [vp, ctypes.c_char_p, i]
        x11.XInternAtom.restype = ul
        x11.XQueryTree.argtypes = [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul), ctypes.POINTER(ctypes.POINTER(ul)),
                                   ctypes.POINTER(ui)]
        x11.XGetWindowProperty.argtypes = [vp, ul, ul, ctypes.c_long, ctypes.c_long, i, ul, ctypes.POINTER(ul),
                                           ctypes.POINTER(i), ctypes.POINTER(ul), ctypes.POINTER(ul),
                                           ctypes.POINTER(ctypes.c_void_p)]
        x11.XGetWindowAttributes.argtypes = [vp, ul, ctypes.POINTER(XWindowAttributes)]
        x11.XTranslateCoordinates.argtypes = [vp, ul, ul, i, i, ctypes.POINTER(i), ctypes.POINTER(i),
                                              ctypes.POINTER(ul)]
        x11.XGetImage.argtypes = [vp, ul, i, i, ui, ui, ul, i]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XFree.argtypes = [vp]
        self.xtst.XTestFakeMotionEvent.argtypes = [vp, i, i, i, ul]
        self.xtst.XTestFakeButtonEvent.argtypes = [vp, ui, i, ul]
        xext = self.xext = ctypes.CDLL("libXext.so.6")
        xext.XShmQueryExtension.argtypes = [vp]
        xext.XShmCreateImage.argtypes = [vp, vp, ui, i, vp, ctypes.POINTER(XShmSegmentInfo), ui, ui]
        xext.XShmCreateImage.restype = ctypes.POINTER(XImage)
        xext.XShmAttach.argtypes = [vp, ctypes.POINTER(XShmSegmentInfo)]
        xext.XShmDetach.argtypes = [vp, ctypes.POINTER(XShmSegmentInfo)]
        xext.XShmGetImage.argtypes = [vp, ul, ctypes.POINTER(XImage), i, i, ul]
        x11.XDefaultVisual.argtypes = [vp, i]
        x11.XDefaultVisual.restype = vp
        x11.XDefaultDepth.argtypes = [vp, i]
        libc = self.libc = ctypes.CDLL(None, use_errno=True)
        libc.shmget.argtypes = [i, ctypes.c_size_t, i]
        libc.shmat.argtypes = [i, vp, i]
        libc.shmat.restype = vp
        libc.shmdt.argtypes = [vp]
        libc.shmctl.argtypes = [i, i, vp]
        self.display = x11.XOpenDisplay(display.encode())
        check(self.display, "no connection to the X server " + display)
        x11.XSetErrorHandler(ctypes.cast(X_ERROR_HANDLER, vp))
        check(xext.XShmQueryExtension(self.display), "the X server shares memory (MIT-SHM)")
        self.shm = XShmSegmentInfo()
        self.shm.shmid = libc.shmget(0, SCREEN[0] * SCREEN[1] * 4, 0o1600)  # IPC_PRIVATE, IPC_CREAT | 0600
        check(self.shm.shmid >= 0, "a shared memory segment")
        self.shm.shmaddr = libc.shmat(self.shm.shmid, None, 0)
        check(self.shm.shmaddr not in (None, ctypes.c_void_p(-1).value), "the shared memory segment attached")
        self.shm.readOnly = 0
        check(xext.XShmAttach(self.display, ctypes.byref(self.shm)), "the segment attached by the X server")
        x11.XSync(self.display, 0)
        libc.shmctl(self.shm.shmid, 0, None)  # IPC_RMID: gone when both sides let go
        self.root = x11.XDefaultRootWindow(self.display)
        self.net_wm_name = x11.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self.wm_name = x11.XInternAtom(self.display, b"WM_NAME", 0)

    def click(self, x, y):
        """Clicks there: the time the release reached the X server (a click acts on it)."""
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)
        time.sleep(0.1)  # the pointer's arrival is an event of its own to the window
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x11.XSync(self.display, 0)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XSync(self.display, 0)
        return time.monotonic()

    def title(self, window):
        """The window's title (its UTF-8 name, else its plain one), or None."""
        for atom in (self.net_wm_name, self.wm_name):
            kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.c_void_p()
            if self.x11.XGetWindowProperty(self.display, window, atom, 0, 1024, 0, 0, ctypes.byref(kind),
                                           ctypes.byref(size), ctypes.byref(count), ctypes.byref(after),
                                           ctypes.byref(data)) != 0:
                return None
            text = ctypes.string_at(data, count.value) if data.value and size.value == 8 else None
            if data.value:
                self.x11.XFree(data)
            if text is not None:
                return text.decode("utf-8", "replace")
        return None

    def windows(self, title):
        """The places (x, y, width, height) of the mapped top-level windows of that title (a
        program has hidden ones too); a title ending in "*" names the windows whose titles
        begin with the rest."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x11.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[n] for n in range(count.value)]
        if children:
            self.x11.XFree(children)
        places = []
        for wid in ids:
            name = self.title(wid)
            if name is None or not (name.startswith(title[:-1]) if title.endswith("*") else name == title):
                continue
            a = XWindowAttributes()
            if not self.x11.XGetWindowAttributes(self.display, wid, ctypes.byref(a)) or a.map_state != IS_VIEWABLE:
                continue
            x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
            if self.x11.XTranslateCoordinates(self.display, wid, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                              ctypes.byref(child)):
                places.append((x.value, y.value, a.width, a.height))
        return places

    def pixels(self, place=(0, 0) + SCREEN):
        """What the screen shows in that place: its rows of 32-bit pixels (the colour in the
        three low bytes, the fourth always 0), the place cut to the screen. The pixels are a
        view of the shared segment, good until the next look; `taken` is the time by which
        the X server had copied them."""
        x, y, w, h = place
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(SCREEN[0], x + w), min(SCREEN[1], y + h)
        if x1 <= x0 or y1 <= y0:
            return (x0, y0, 0, 0), b""
        image = self.xext.XShmCreateImage(self.display, self.x11.XDefaultVisual(self.display, 0),
                                          self.x11.XDefaultDepth(self.display, 0), Z_PIXMAP, None,
                                          ctypes.byref(self.shm), x1 - x0, y1 - y0)
        check(image, "a picture of the screen")
        i = image.contents
        i.data = ctypes.cast(self.shm.shmaddr, ctypes.POINTER(ctypes.c_char))
        got = self.xext.XShmGetImage(self.display, self.root, image, x0, y0, 0xFFFFFF)
        self.taken = time.monotonic()
        ok = got and i.bits_per_pixel == 32 and i.bytes_per_line == 4 * (x1 - x0)
        size = i.bytes_per_line * i.height if ok else 0
        data = memoryview((ctypes.c_char * size).from_address(self.shm.shmaddr)).cast("B")
        i.data = None  # the segment is not the image's to free
        i.destroy_image(image)
        check(ok, "32-bit pixels from the X server")
        return (x0, y0, x1 - x0, y1 - y0), data

    def close(self):
        self.xext.XShmDetach(self.display, ctypes.byref(self.shm))
        self.x11.XCloseDisplay(self.display)
        self.libc.shmdt(self.shm.shmaddr)


class Demo:
    """One run of scripts/demo, which ends in the suite manager."""

    def __init__(self, tmp, xvfb, name, steps, places=None):
        self.tmp = tmp
        self.x = xvfb.x
        self.log = os.path.join(tmp, name + ".forms")
        self.trace_path = os.path.join(tmp, name + ".dok")
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": xvfb.display, "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": os.path.join(tmp, "run"), "XDG_CONFIG_HOME": os.path.join(tmp, "config"),
            # The documents program the bar starts inherits this environment: its start
            # steps are traced there.
            "SUITE_DOK_TRACE": self.trace_path,
        })
        if steps is not None:
            # The windows' scripted steps and their log (a run without steps is driven from
            # outside, through the X server alone).
            self.env["SUITE_FORM_LOG"] = self.log
            script = os.path.join(tmp, name + ".script")
            with open(script, "w", encoding="utf-8") as f:
                f.write("\n".join(steps) + "\n")
            self.env["SUITE_FORM_SCRIPT"] = script
        if places:
            # Every window of the programs keeps its controls' places in <places>.<program>.
            self.env["SUITE_FORM_PLACES"] = places
        self.out = open(os.path.join(tmp, name + ".out"), "w+")
        self.started = time.monotonic()
        self.proc = subprocess.Popen(
            [os.path.join(SOURCE, "scripts", "demo")] + ([] if DEMO_BUILD else ["--build", BUILD])
            + ["--folder", os.path.join(tmp, "demo")],
            env=self.env, stdout=self.out, stderr=subprocess.STDOUT, start_new_session=True)

    def forms(self):
        if self.proc.poll() is not None:
            raise AssertionError("the demo ended early:\n" + self.output())
        try:
            with open(self.log, encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def output(self):
        self.out.flush()
        self.out.seek(0)
        return self.out.read()

    def shot(self, name):
        path = os.path.join(SHOTS, name)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        return path

    def geometry(self, title):
        """The window's upper left corner on the screen and its size."""
        places = self.x.windows(title)
        check(places, "no window " + title)
        return places[0]

    def window(self, title):
        """Whether a window of that title is mapped."""
        return bool(self.x.windows(title))

    def trace(self):
        """The documents program's start steps, one a line."""
        try:
            with open(self.trace_path, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def execute(self, command):
        """A command to the suite manager's topic over DDE."""
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        subprocess.run([DDETOOL, "execute", "Solvshell|PlugT", command], env=env, check=True)

    def ask(self, question):
        """A user question to the suite manager over DDE: the answer its TalkMaster holds."""
        env = dict(self.env, QT_QPA_PLATFORM="offscreen")
        self.execute(question)
        r = subprocess.run([DDETOOL, "request", "Solvshell|PlugT", "TalkMaster"], env=env, check=True,
                           capture_output=True, text=True)
        return r.stdout.strip()

    def end(self):
        if self.proc.poll() is None:
            env = dict(self.env, QT_QPA_PLATFORM="offscreen")
            subprocess.run([DDETOOL, "execute", "Solvshell|PlugT", "TERMINATE"], env=env)
            try:
                self.proc.wait(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        # A documents program the bar started ends on the suite manager's "THEEND".
        if "running" in self.trace():
            wait_for("the documents program's end", lambda: "end" in self.trace())


def until(what, condition, poll=0.005):
    """Waits (polling often, for a time taken) until the condition holds: the time it held."""
    end = time.monotonic() + LIMIT
    while not condition():
        if time.monotonic() > end:
            post_mortem()
            raise AssertionError("waited in vain for " + what)
        time.sleep(poll)
    return time.monotonic()


def timed_login(demo, tmp, go):
    """Lets the scripted login go on: the seconds from the click on OK to the bar on screen
    (the password check included) and from the login window's close to the bar."""
    open(os.path.join(tmp, "go-" + go), "w").close()
    ok = until("the click on OK", lambda: "step\tPassFrm\tPassFrm command =OK" in demo.forms())
    closed = until("the login window's close", lambda: "closed\tPassFrm" in demo.forms())
    shown = until("the bar", lambda: demo.window(BAR))
    return shown - ok, shown - closed


# The documents icon, the bar's first ("RUN,DOKUMENT"), from the bar window's upper left corner.
DOCUMENTS_ICON = (82, 45)


def changed(before, after):
    """The share of the colour bytes of a place on the screen that differ between the whole
    screen's picture before (bytes of X.pixels()) and the place's picture after
    (X.pixels(place))."""
    (x, y, w, h), pixels = after
    differ = 0
    for row in range(h):
        start = ((y + row) * SCREEN[0] + x) * 4
        a = before[start:start + 4 * w]
        b = pixels[row * 4 * w:(row + 1) * 4 * w]
        d = (int.from_bytes(a, "big") ^ int.from_bytes(b, "big")).to_bytes(len(a), "big")
        differ += len(d) - d.count(0)  # the fourth byte of every pixel is 0 in both
    return differ / (3 * w * h) if w * h else 0.0


def timed_documents(demo):
    """Clicks the bar's documents icon: the seconds from the click (the button's release,
    on which it acts) to the documents window on screen, its start done, its loading
    window gone and the window painted. A window the X server maps shows what lay beneath
    it until its program paints it, so most of its place must show something else than
    before the click. Each look is the trace file first, then a few requests to the X
    server and the pixels of the window's place alone."""
    x, y, _, _ = demo.geometry(BAR)
    before = bytes(demo.x.pixels()[1])
    clicked = demo.x.click(x + DOCUMENTS_ICON[0], y + DOCUMENTS_ICON[1])
    until("the documents window", lambda: "running" in demo.trace() and demo.window("Dokument*"))
    place = demo.geometry("Dokument*")

    def painted():
        return not demo.window(LOADING) and changed(before, demo.x.pixels(place)) > 0.5

    until("the documents window painted", painted)
    # The screen showed it painted when the X server copied the pixels of the last look;
    # their comparison in this process is no part of the figure.
    return demo.x.taken - clicked


def login_steps(tmp, user, password, go=None):
    """The login window's steps: it waits for the file go-<go> (the user by default)."""
    return ["PassFrm wait " + os.path.join(tmp, "go-" + (go or user)), "PassFrm type Input(0) " + user,
            "PassFrm type Input(1) " + password, "PassFrm command =OK"]


# --- The tables -------------------------------------------------------------------------------

def table(data, name):
    return list(dbfread.DBF(os.path.join(data, name + ".DBF"), encoding="cp1250", char_decode_errors="strict"))


def nip_valid(nip):
    d = nip.replace("-", "")
    if not re.fullmatch(r"\d{10}", d):
        return False
    check_digit = sum(int(a) * w for a, w in zip(d, (6, 5, 7, 2, 3, 4, 5, 6, 7))) % 11
    return check_digit != 10 and check_digit == int(d[9])


def ean_valid(code):
    if not re.fullmatch(r"\d{13}", code):
        return False
    s = sum(int(c) * (3 if i % 2 else 1) for i, c in enumerate(code[:12]))
    return (10 - s % 10) % 10 == int(code[12])


def nrb_valid(number):
    d = number.replace(" ", "")
    return bool(re.fullmatch(r"\d{26}", d)) and int(d[2:] + "2521" + d[:2]) % 97 == 1


def check_ledger(data):
    """The ledger: last month posted, its figures typed and the month closed; this month open
    with nothing posted yet; this year's tax scale."""
    name = next(f for f in os.listdir(data) if f.upper() == "KPIR.DBF")
    rows = list(dbfread.DBF(os.path.join(data, name), encoding="cp1250", char_decode_errors="strict"))
    today = datetime.date.today()
    last = (today.replace(day=1) - datetime.timedelta(days=1)).replace(day=1)
    this = today.replace(day=1)
    entries = [r for r in rows if r["TYP"].startswith("XX")]
    check(entries and all(r["DATA"].replace(day=1) == last for r in entries), "entries of last month only")
    numbers = sorted(int(r["NR"]) for r in entries)
    first = min(numbers)
    check(numbers == list(range(first, first + len(numbers))), "the entries numbered in a row: %s" % numbers)
    month = next(r for r in rows if r["TYP"] == "-S" and not r["REJ"].strip() and r["DATA"] == last)
    check(month["FLAGS"].startswith("1") and month["SUM_V22"] == 1380.18 and month["SUM_ZW"] == 419.46,
          "last month closed with its figures: %r" % month)
    check(abs(month["PRZYCH1"] - sum(r["PRZYCH1"] for r in entries)) < 0.005, "the month's revenue summed")
    year = next(r for r in rows if r["TYP"] == "--" and r["DATA"] == this.replace(month=1))
    check(int(year["GRUPA"]) == this.month, "this month open: %r" % year)
    scale = next(r for r in rows if r["TYP"] == "-P" and int(r["FIRMA"]) == 0 and r["DATA"].year == today.year)
    check((scale["PRZYCH1"], scale["PRZYCH2"], scale["ZAK"], scale["KOSZTYZAK"]) == (30000, 0.12, 120000, 0.32),
          "this year's scale: %r" % scale)


def check_tables(data, index):
    goods = table(data, "TOW_HURT")
    check(len(goods) == 203, "203 goods cards, not %d" % len(goods))
    dictionary = table(data, "SLOWNIK")
    groups = {r["NR"]: r for r in dictionary if r["GRUPA"] == 7 and r["IDLAN"] == "B"}
    service_groups = {n for n, r in groups.items() if r["FLAG"].strip()}
    services = [g for g in goods if g["GRUPA"] in service_groups]
    stocked = [g for g in goods if g["GRUPA"] not in service_groups]
    check(len(services) == 4, "4 services, not %d" % len(services))
    check(all(g["KSIEG"] == 1 for g in stocked), "goods are booked as purchases of goods (KSIEG 1)")
    check({g["KSIEG"] for g in services} == {1, 2, 3}, "services are booked 1, 2 and 3")
    check(len({g["GRUPA"] for g in stocked}) >= 6, "the goods stand in their groups")
    check(all(ean_valid(g["KODPAS"]) for g in stocked), "every goods item has a valid EAN-13")
    check(len({g["KODPAS"] for g in stocked}) == len(stocked), "bar codes are unique")
    check(len({g["NRT"] for g in goods}) == 203, "goods numbers are unique")
    units = {r["NR"] for r in dictionary if r["GRUPA"] == 3 and r["IDLAN"] == "B"}
    check(all(g["JEDNOSTKA"] in units for g in goods), "every unit is a dictionary unit")
    rates = {r["NR"]: float(r["TEXT3"]) for r in dictionary if r["GRUPA"] == 26 and r["IDLAN"] == "B"}
    for g in goods:
        rate = rates[g["VAT"]] / 100
        check(abs(g["CENA"] * (1 + rate) - g["CENAB"]) < 0.006 and g["CENA"] > 0, "wholesale gross of " + g["NAZWA"])
        check(abs(g["CENADET"] * (1 + rate) - g["CENADETB"]) < 0.006 and g["CENADET"] >= g["CENA"],
              "retail prices of " + g["NAZWA"])
    inactive = [g for g in goods if g["OLD"].strip()]
    check(len(inactive) == 1 and inactive[0]["OLD"] == "x", "one inactive goods item: %r" % [g["NAZWA"] for g in inactive])
    kits = [g for g in goods if int(g["FLAGS"][:1]) & 2]
    check(len(kits) == 1, "one kit")
    parts = [p for p in table(data, "TOW_KPL") if p["IDTK"] == kits[0]["IDT"]]
    check(sorted(p["ILOSC"] for p in parts) == [1, 2, 3], "the kit's three components")

    every = [m for m in table(data, "MAGAZYNY") if m["IDLAN"] == "B"]
    warehouses = [m for m in every if m["FLAGS"][:1] != "2"]
    check(len(every) == 4 and len(warehouses) == 3, "three active warehouses and an inactive one")
    stock = {(s["IDT"], s["IDM"]) for s in table(data, "TOW_MAG")}
    check(all((g["IDT"], m["IDM"]) in stock for g in goods for m in warehouses),
          "a stock record of every goods item in every active warehouse")
    accounts = [r["TEXT1"] for r in dictionary if r["GRUPA"] == 8 and r["IDLAN"] == "B"]
    check(len(accounts) == 4, "four receivables accounts: %r" % accounts)

    people = table(data, "OSOBY")
    # 52 contractors, one of them in two versions (the old one superseded by the move).
    check(len(people) == 53, "53 contractor records, not %d" % len(people))
    old = [p for p in people if p["OLD"].strip() == "X"]
    check(len(old) == 1 and int(old[0]["IDFPS"] or 0) > 0, "one superseded version: %r" % old)
    check(all(nip_valid(p["NIP"]) for p in people), "every contractor's NIP is valid")
    check(all(re.fullmatch(r"\d\d-\d\d\d \w.*", p["KODMIASTO"]) for p in people), "postcode and town")
    check(sum(int(p["FLAGS"][:1]) & 1 for p in people) == 1, "one contractor blocked")
    check(any(p["TYP"].startswith("--P") for p in people) and any(not p["TYP"] for p in people),
          "suppliers and customers")
    check(all(nrb_valid(p["KONTO"]) for p in people if p["KONTO"]), "bank accounts")

    company = [f for f in table(data, "FIRMY") if f["IDLAN"] == "B"]
    check(len(company) == 1 and nip_valid(company[0]["NIP"]) and nrb_valid(company[0]["KONTO"]),
          "the company with a valid NIP and bank account")

    # Perl XBase reads the same tables and walks the goods by their index tags.
    perl = r'''
use XBase;
my ($data, $index) = @ARGV;
for my $name (qw(TOW_HURT TOW_MAG OSOBY MAGAZYNY FIRMY SLOWNIK TOW_KPL DOKUMENT TOW_DOK KASA)) {
    my $t = XBase->new("$data/$name.DBF") or die XBase->errstr;
    print "$name ", $t->last_record + 1, "\n";
}
my $t = XBase->new("$data/TOW_HURT.DBF") or die XBase->errstr;
for my $tag (qw(THIDT THNRT THNAZWA)) {
    my $c = $t->prepare_select_with_index(["$index/TOW_HURT.CDX", $tag, "char"], "IDT") or die $t->errstr;
    my $n = 0;
    $n++ while $c->fetch;
    print "$tag $n\n";
}
'''
    r = subprocess.run(["perl", "-e", perl, data, index], capture_output=True, text=True)
    check(r.returncode == 0, "Perl XBase: " + r.stderr)
    counts = dict(line.split() for line in r.stdout.splitlines())
    # The inactive goods item stands outside the tags of the active goods.
    expect = {"TOW_HURT": 203, "OSOBY": 53, "TOW_MAG": len(table(data, "TOW_MAG")), "THIDT": 203, "THNRT": 202,
              "THNAZWA": 202, "TOW_KPL": 3}
    for name in ("DOKUMENT", "TOW_DOK", "KASA"):
        expect[name] = len(table(data, name))
    for key, n in expect.items():
        check(int(counts[key]) == n, "Perl XBase %s: %s, not %d" % (key, counts[key], n))


def check_set_up(data, program):
    """The data set needs no first-run step (the suite manager's first run opens the company
    data window), and the supplier's invoice of the import folder is addressed to the demo
    company."""
    common = open(os.path.join(data, "Common.ini"), encoding="cp1250").read()
    check(re.search(r"(?im)^RunCount=1\s*$", common), "RunCount=1 in Common.ini: " + common)
    folder = os.path.join(program, "import")
    texts = [open(os.path.join(folder, n), encoding="cp1250").read() for n in sorted(os.listdir(folder))]
    invoices = [t for t in texts if " Dokument wystawiony dla:" in t and "Kontor" in t.split(" Dokument wystawiony dla:")[0]]
    check(invoices, "the supplier's documents in the import folder: %r" % sorted(os.listdir(folder)))
    buyer = invoices[0].split(" Dokument wystawiony dla:")[1].splitlines()[1]
    check("Skryba" in buyer, "the supplier's invoice is addressed to the demo company: " + buyer)


def check_after_sale_lots(data):
    """The two suppliers paid after sale: their goods' lots of kind F (group 1) and P (group 2,
    "Komis") sold in part by the demo's sales, oldest first, half of it settled; the later
    receipt on the usual terms (G) untouched."""
    names = {g["IDT"]: cp1250(g["NAZWA"]) for g in raw_table(data, "TOW_HURT")}
    lots = sorted((names[p["IDT"]], p["TYP"].strip(), p["GRUPA"], p["ILE"], p["ILESPRZ"] or 0, p["ILEROZ"] or 0)
                  for p in raw_table(data, "TOW_PZ") if p["TYP"].strip() and names.get(p["IDT"], "").startswith(
                      ("Kubek ceramiczny", "Przybornik ceramiczny", "Notes w oprawie")))
    check(lots == [("Kubek ceramiczny z nadrukiem", "F", 1, 24, 8, 3), ("Kubek ceramiczny z nadrukiem", "G", 0, 12, 0, 0),
                   ("Notes w oprawie skórzanej szyty ręcznie", "P", 2, 8, 3, 1),
                   ("Przybornik ceramiczny na biurko", "F", 1, 10, 3, 1)], "the after-sale lots: %r" % lots)
    # Half of what was sold settled by a settlement per supplier, numbered, its lines written;
    # the F supplier's corrected by one unit less of its first line (the lot's 4 settled are 3).
    settlements = raw_table(data, "ROZLICZ")
    check(len(settlements) == 3 and all(cp1250(r["NUMER"]).strip() and cp1250(r["NUMWEW"]).strip() for r in settlements),
          "a numbered settlement per after-sale supplier and a correction: %r" % settlements)
    corrections = [r for r in settlements if int(r["IDR2"] or 0)]
    check(len(corrections) == 1 and cp1250(corrections[0]["NUMER"]).strip().endswith("K"), "the correction: %r" % corrections)
    check(sorted(t["ILOSC"] for t in raw_table(data, "TOW_ROZ")) == [-1, 1, 1, 4], "their lines: %r" % raw_table(data, "TOW_ROZ"))
    # The F supplier's invoice registered from his settlement: a purchase document with its
    # liability, a line per F line without stock effect, the lots invoiced, the settlement marked.
    docs = [d for d in raw_table(data, "DOKUMENT") if d["RDOK"] == "D" and cp1250(d["NUMER"]).strip() == "FV/7/2026"]
    check(len(docs) == 1 and docs[0]["NALTYP"] == "N_-" and docs[0]["TYP"].startswith("Z")
          and int(docs[0]["PLATNOSC"] or 0) > 0, "the supplier's document, paid in a payment form: %r" % docs)
    doc_lines = [t for t in raw_table(data, "TOW_DOK") if t["IDF"] == docs[0]["IDF"] and t["RDOK"] == "D"]
    check(sorted(t["ILOSC"] for t in doc_lines) == [1, 4] and not any(t["PM"].strip() for t in doc_lines),
          "its lines: %r" % doc_lines)
    invoiced = sorted((names[p["IDT"]], p["ILEFAK"] or 0) for p in raw_table(data, "TOW_PZ") if p["TYP"].startswith("F"))
    check(invoiced == [("Kubek ceramiczny z nadrukiem", 4), ("Przybornik ceramiczny na biurko", 1)],
          "the lots invoiced: %r" % invoiced)
    check(any(r["STATUS"][1:2] == "x" for r in settlements), "the settlement marked: %r" % settlements)


def check_documents(data):
    """The opening stock and the documents of the two months, as the save left them."""
    rows = table(data, "DOKUMENT")
    # Receivables and liabilities entered by hand ("$") are no documents.
    docs = [d for d in rows if d["RDOK"].strip() and d["RDOK"] != "$"]
    hand = [d for d in rows if d["RDOK"] == "$"]
    check(len(hand) >= 5 and {d["NALTYP"].strip() for d in hand} == {"N_+", "N_-"}
          and any(len(d["NUMER"].rstrip() + d["NUMER2"].strip()) > 20 and d["NUMER2"].strip() for d in hand)
          and any(0 < abs(d["SPLATA"] or 0) < abs(d["SBRUTTO"] or 0) for d in hand),
          "receivables and liabilities entered by hand, one paid in part: %r" % hand)
    kinds = collections.Counter(d["RDOK"] for d in docs)
    check(len(docs) >= 36, "about 40 documents, not %d" % len(docs))
    check(kinds["P"] >= 3 and kinds["V"] >= 10 and kinds["G"] >= 10 and kinds["R"] >= 3 and kinds["O"] >= 1,
          "receipts, invoices, till receipts, bills and a transfer: %s" % dict(kinds))
    check(all(d["TYP"].startswith("Z") for d in docs), "every document approved")
    # The engine made the connected ones: a WZ for every invoice and bill, a purchase
    # document for every receipt, the transfer's MP, the correction's return.
    by_idf = collections.defaultdict(set)
    for d in docs:
        by_idf[d["IDF"]].add(d["RDOK"])
    check(all("W" in by_idf[d["IDF"]] for d in docs if d["RDOK"] in "VR"), "a WZ for every invoice and bill")
    # A receipt from a supplier paid for what was sold (settlement kind F, TYP character 5)
    # has no purchase document: his invoice comes with the settlement.
    check(all("D" in by_idf[d["IDF"]] for d in docs if d["RDOK"] == "P" and d["TYP"][4:5] != "F"),
          "a purchase document for every receipt on the usual terms or on commission")
    check(not any("D" in by_idf[d["IDF"]] for d in docs if d["RDOK"] == "P" and d["TYP"][4:5] == "F"),
          "no purchase document for a receipt paid after sale")
    check_after_sale_lots(data)
    corrections = [d for d in docs if d["RDOK"] == "A"]
    invoices = {d["IDF"] for d in docs if d["RDOK"] == "V"}
    check(len(corrections) == 1 and corrections[0]["IDF2"] in invoices and corrections[0]["SBRUTTO"] < 0,
          "a lowering correction of an invoice")
    check(any(d["RDOK"] == "Z" and d["IDF2"] == corrections[0]["IDF2"] for d in docs), "the correction's return")
    check(all(any(y["RDOK"] == "Y" and y["IDF"] == d["IDF2"] for y in docs) for d in docs if d["RDOK"] == "O"),
          "the transfer's MP")
    check(all(d["NUMER"].strip() for d in docs), "every approved document has its number")
    check(len({(d["RDOK"], d["IDM"], d["NUMER"]) for d in docs}) == len(docs), "document numbers are unique")
    today = datetime.date.today()
    check(all(0 <= (today - d["DATA"]).days <= 62 for d in docs), "the documents of the last two months")
    # The cash sales wrote their cash receipts (KP).
    cash = table(data, "KASA")
    paid = {d["IDF"] for d in docs if d["PLATNOSC"] == 1 and d["RDOK"] in "VGR"}
    check(paid and paid <= {k["IDF"] for k in cash if k["TYP"].startswith("K+")}, "a KP for every cash sale")
    # The payments of open documents: KP, KW, BP and BW with their lines, some paying in part.
    kinds = {k["TYP"].strip() for k in cash}
    check({"K+N", "K-N", "K+", "K-", "P+N", "P-N", "P+", "P-"} <= kinds, "cash and bank payments: %r" % kinds)
    # The salesperson's station (entry 1) opens with its cash and has a KP and a KW on the last
    # day, which its cash state shows.
    shop = [k for k in cash if int(k["STKAS"] or 0) == 1]
    last = max(k["CDATA"] for k in shop if k["TYP"].strip() == "K+N")
    check(any(k["TYP"].strip() == "G+" for k in shop), "the opening cash of the shop's station")
    check({"K+N", "K-N"} <= {k["TYP"].strip() for k in shop if k["CDATA"] == last}, "a KP and a KW on the last day")
    check(any(0 < abs(d["SPLATA"] or 0) < abs(d["SBRUTTO"] or 0) for d in docs), "a document paid in part")
    # Every document's lines, and stock left in every warehouse.
    # A goods issue or receipt made from another document shares its lines but counts
    # only its goods: a service line (FLAGS digit bit 4) is the other document's alone.
    rows = table(data, "TOW_DOK")
    lines = collections.Counter(t["IDF"] for t in rows)
    goods_lines = collections.Counter(t["IDF"] for t in rows
                                      if not int((t["FLAGS"].strip() or "0")[0], 16) & 4)
    check(all((goods_lines if d["RDOK"] in "WPJ" else lines)[d["IDF"]] == d["ILEPOZ"] > 0 for d in docs),
          "every document's lines are saved")
    stock = table(data, "TOW_MAG")
    check(all(s["ILOSC"] >= 0 and s["DYSP"] >= 0 for s in stock), "no stock below zero")
    check(sum(1 for s in stock if s["ILOSC"] > 0) >= 3 * 190, "the opening stock in every warehouse")
    old = {g["IDT"] for g in table(data, "TOW_HURT") if g["OLD"].strip()}
    check(not any(s["ILOSC"] or s["DYSP"] for s in stock if s["IDT"] in old), "no stock of the inactive goods item")
    check(not any(t["IDT"] in old for t in rows), "no document line of the inactive goods item")
    return len(docs)


def digest(folders):
    h = hashlib.sha256()
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if name.upper().endswith((".DBF", ".CDX", ".FPT")):
                with open(os.path.join(folder, name), "rb") as f:
                    h.update(name.encode() + f.read())
    return h.hexdigest()


def bench(tmp, xvfb, runs):
    figures = {"bar after OK": [], "bar after the login window": [], "documents window after the button": []}
    for n in range(BENCH):
        name = "bench%d" % n
        run = Demo(tmp, xvfb, name, login_steps(tmp, "ANNA", "anna123", go=name))
        runs.append(run)
        wait_for("the login window", lambda: "shown\tPassFrm" in run.forms())
        a, b = timed_login(run, tmp, name)
        figures["bar after OK"].append(a)
        figures["bar after the login window"].append(b)
        figures["documents window after the button"].append(timed_documents(run))
        run.end()
    for what, values in figures.items():
        values.sort()
        print("bench: %s: median %.3f s, min %.3f s, max %.3f s over %d" %
              (what, values[len(values) // 2], values[0], values[-1], len(values)))


def koniec(r, demo):
    """"Koniec" on the bar, clicked once after the payments program's balloon: the suite
    ends (the bar's menu does not open for it). Returns the time of the click."""
    start = r.click(r.places.control("QuickFrm", command="KONIEC"))
    if demo.proc.poll() is None:
        # A photograph of what the click left, kept when the end does not come.
        r.shot("road_koniec.png", demo.env)
    return start


def road_run(tmp, xvfb, runs, data):
    """ANNA's invoice from the bar to the list, through the X server, each step
    photographed; the tables read after; "Koniec" on the bar ends every program. Then
    MAREK's receipt in a session of his own, ended by "Koniec" too."""
    import road

    check(shutil.which("openbox"), "the window manager openbox (scripts/setup installs it)")
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=xvfb.display),
                          stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, "openbox.log"), "w"))
    road.wait_for_window_manager(xvfb.display)
    # The printouts go to the report manager's PDF printer of a machine without a print
    # queue; where the machine has queues, a printer of the test's own writes the PDF alike.
    try:
        queues = subprocess.run(["lpstat", "-e"], capture_output=True, text=True).stdout.split()
    except OSError:
        queues = []
    if queues:
        os.environ["REPORTDESK_PRINTERS"] = "PDF"
    try:
        places = os.path.join(tmp, "places")
        demo = Demo(tmp, xvfb, "road", None, places=places)
        runs.append(demo)
        r = road.Road(xvfb.x, SHOTS,
                      road.Places([places + ".Solvshell", places + ".Dokument", places + ".reportdesk"]))
        bar = road.login(r, demo.env, "ANNA", "anna123", "road_01_login.png")
        road.open_documents(r, demo.env, bar, demo.trace, "road_02_documents.png")
        result = road.invoice(r, demo.env, demo.trace, data)
        print("road: invoice %s, %.2f gross, questions answered: %s" % (result["number"], result["gross"],
                                                                        " | ".join(result["boxes"])))
        # The documents program's printouts: an invoice previewed and printed from the
        # preview, the goods list of its lines from the list's print panel (F9), then the
        # original of the invoice and a receipt as printed without a preview.
        local = os.path.join(tmp, "demo", "TEMP")
        printed, _, _ = road.print_invoice_preview(r, demo.env, demo.trace, data, local,
                                                   servers=(xvfb.proc.pid, wm.pid))
        quiet = dict(demo.env, QT_QPA_PLATFORM="offscreen")

        def poke(command):
            wait_for("the report manager ready", lambda: subprocess.run(
                [DDETOOL, "request", "reportdesk|DDETalk", "PrCommand"], env=quiet, capture_output=True,
                text=True).stdout.strip() == "?")
            subprocess.run([DDETOOL, "poke", "reportdesk|DDETalk", "PrCommand", command], env=quiet, check=True)
        receipt = road.print_through_desk(r, poke, data, local, printed)
        print("road: invoice %s previewed and printed, its goods list by location, its original and the "
              "receipt %s printed" % (printed, receipt))
        # The report manager ended and started again by the next printout: no earlier
        # printout is written over.
        again = road.print_after_manager_restart(r, demo.env, demo.trace, local, printed)
        print("road: the report manager ended by F12, its goods list printed again into %s" % again)
        # Every button, icon, tab and pocket of the documents window clicked by its place,
        # the close icon last: what each raised.
        # A new invoice open, so that the document's buttons and grid show.
        road.command_click(r, demo.trace, "=NOWY", "new V")
        r.settle()
        start = time.monotonic()
        table_rows = road.click_table(r, demo.env, demo.trace)
        r.timed("the click table (%d clicks)" % len(table_rows), start)
        print("road: the documents window's controls clicked by their places:")
        for name, index, command, raised in table_rows:
            print("road:   %-10s %3d  %-22s -> %s" % (name, index, command, ", ".join(raised) or "nothing"))
        silent = {row[2] for row in table_rows if not row[3]}
        # The view and print icons open the print panel with the installed goods list.
        check(not silent, "controls that raised nothing: %r" % sorted(silent))
        check(table_rows[-1][3] == ["end"], "the close icon ends the documents program: %r" % (table_rows[-1],))
        # The documents window again, from the bar's menu "&Aplikacje" this time, then
        # "Koniec" on the bar: the documents program and the suite manager end, unasked.
        road.forget(places + ".Dokument")  # the ended program's last places
        # The salesperson's discount table refuses her changes; the company data item of
        # "&Specjalne" is not offered to her. The discount window's places are read apart from the
        # documents program's (both windows are a table window).
        refused = road.Road(xvfb.x, SHOTS, road.Places([places + ".Solvshell", places + ".Rabaty"]))
        refused.times, refused.photos = r.times, r.photos
        road.discounts_refused(refused, demo.env, data)
        road.company_item_withheld(refused, demo.env)
        mark = len(demo.trace())  # the trace is appended to
        road.open_documents_from_menu(r, demo.env, lambda: demo.trace()[mark:], "road_09_menu_aplikacje.png",
                                      "road_10_documents_from_menu.png")
        # The goods text search beside the documents window, the payments program at its own
        # place and its balloon.
        title = road.goods_search_and_payments(r, demo.env, places)
        print("road: the goods search beside the documents window, the payments program at its own place, "
              "its balloon %r" % title)
        start = koniec(r, demo)
        wait_for("the suite's end after Koniec", lambda: demo.proc.poll() is not None)
        wait_for("the documents program's end", lambda: "end" in demo.trace()[mark:])
        r.timed("Koniec to every program ended", start)

        # The storekeeper's receipt in a session of his own, "Koniec" ending it.
        places = os.path.join(tmp, "places-store")
        demo = Demo(tmp, xvfb, "store", None, places=places)
        runs.append(demo)
        earlier = r
        r = road.Road(xvfb.x, SHOTS, road.Places([places + ".Solvshell", places + ".Dokument"]))
        r.times, r.photos = earlier.times, earlier.photos
        bar = road.login(r, demo.env, "MAREK", "marek123", "road_11_login_store.png")
        road.open_documents(r, demo.env, bar, demo.trace, "road_12_documents_store.png")
        result = road.receipt(r, demo.env, demo.trace, data)
        print("road: receipt %s, questions answered: %s" % (result["number"], " | ".join(result["boxes"])))
        result = road.purchase_receipt(r, demo.env, demo.trace, data)
        print("road: purchase document %s, its receipt %s, questions answered: %s"
              % (result["number"], result["receipt"], " | ".join(result["boxes"])))
        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: demo.proc.poll() is not None)
        wait_for("the documents program's end", lambda: "end" in demo.trace())

        # The Administrator's discount table and company data, from the bar's menus.
        places = os.path.join(tmp, "places-admin")
        demo = Demo(tmp, xvfb, "admin", None, places=places)
        runs.append(demo)
        earlier = r
        r = road.Road(xvfb.x, SHOTS, road.Places([places + ".Solvshell", places + ".Rabaty", places + ".Firma"]))
        r.times, r.photos = earlier.times, earlier.photos
        road.login(r, demo.env, "ADMIN", "admin123", "road_17_login_admin.png")
        road.discounts(r, demo.env, data)
        road.company(r, demo.env, data)
        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: demo.proc.poll() is not None)
        for what, seconds in r.times:
            print("road: %-45s %6.2f s" % (what, seconds))
        print("road photographs:", " ".join(os.path.basename(p) for p in r.photos))
    finally:
        wm.terminate()
        wm.wait()


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = scratch("demo-")
    os.mkdir(os.path.join(tmp, "run"), 0o700)
    xvfb = Xvfb(tmp)
    runs = []
    try:
        data, index = os.path.join(tmp, "demo", "DANE"), os.path.join(tmp, "demo", "INDEKSY")

        # First run: everything is built, the salesperson logs in.
        demo = Demo(tmp, xvfb, "first", login_steps(tmp, "ANNA", "anna123"))
        runs.append(demo)
        wait_for("the login window", lambda: "shown\tPassFrm\tIdentyfikacja użytkownika (Demo)" in demo.forms())
        check("building the demo data" in demo.output(), "the first run builds the demo data")
        wait_for("the login window on screen", lambda: demo.window("Identyfikacja użytkownika (Demo)"))
        print("login window:", demo.shot("demo_login.png"))
        bar_after_ok, bar_after_close = timed_login(demo, tmp, "ANNA")
        print("bar:", demo.shot("demo_bar.png"))
        # The suite manager keeps one answer for every program that asks it, and the programs
        # started at the login ask it too: an answer of theirs may stand in place of ours.
        wait_for("the salesperson as the current user", lambda: demo.ask("USERNAME") == "ANNA")
        rights = demo.ask("USERACCESS")
        check(len(rights) == 150 and rights[19] == "1" and rights[20] == "1" and rights[0] == "0",
              "the salesperson runs the documents and sells, but keeps no rights: " + rights)

        # The bar's documents icon ("RUN,DOKUMENT") starts the documents program, which asks
        # the suite manager for the current user and his rights.
        documents_after_button = timed_documents(demo)
        print("documents window:", demo.shot("demo_documents.png"))
        print("first run: bar %.3f s after OK (%.3f s after the login window closed), documents window %.3f s "
              "after the button" % (bar_after_ok, bar_after_close, documents_after_button))
        trace = demo.trace()
        check("user ANNA " + rights in trace, "the documents program works as the salesperson: " + " | ".join(trace))
        # A salesperson may not change the goods: the goods table is opened read-only.
        check(any(l.startswith("open TOW_HURT 4 ") for l in trace), "the goods table read-only for the salesperson: " + " | ".join(trace))
        check(not any(line.startswith("!") for line in demo.forms().splitlines()), "no window script error")
        demo.end()
        check("end" in demo.trace(), "the documents program ends with the suite manager")

        check_tables(data, index)
        check_set_up(data, os.path.join(tmp, "demo", "program"))
        check_ledger(data)
        print("documents:", check_documents(data))
        r = subprocess.run([DEMODATA, "--check", os.path.join(tmp, "demo", "program")],
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True)
        # The index checks and the engine's stock checks are silent.
        findings = [l for l in r.stderr.splitlines() if l.startswith("demodata: ")]
        check(r.returncode == 0 and not findings, "index and stock checks: " + r.stderr)

        # Second run: the data stay as they are, the login window comes up at once.
        before = digest([data, index])
        second = Demo(tmp, xvfb, "second", login_steps(tmp, "MAREK", "marek123"))
        runs.append(second)
        wait_for("the login window again", lambda: "shown\tPassFrm" in second.forms())
        print("second run to the login window: %.1f s" % (time.monotonic() - second.started))
        check("building the demo data" not in second.output(), "the second run builds nothing")
        open(os.path.join(tmp, "go-MAREK"), "w").close()
        wait_for("the bar again", lambda: "closed\tPassFrm" in second.forms() and second.window("SOLVANTA (dane: Demo)"))
        check(second.ask("USERNAME") == "MAREK", "the storekeeper is the current user")
        second.end()
        check(digest([data, index]) == before, "the second run keeps the data")
        # The documents program's print settings the demo adds, once each, whatever the runs.
        with open(os.path.join(tmp, "demo", "program", "Solvshell.ini"), "rb") as f:
            settings = f.read().decode("cp1250").split("\r\n")
        own = settings[settings.index("[Dokumenty Solvanta]") + 1:]
        own = own[:next((i for i, l in enumerate(own) if l.startswith("[")), len(own))]
        reports = os.path.join(tmp, "demo", "program", "RAPORTY") + "/"
        for key, value in (("Katalog", reports), ("SzybkiDruk", "NIE"), ("PodglądWydruku", "TAK")):
            check([l for l in own if l.startswith(key + "=")] == [key + "=" + value],
                  "the demo's %s once: %r" % (key, own))
        # Every shipped definition installed: the build's lists of them in RAPORTY and SYSTEM.
        with open(os.path.join(SOURCE, "tools", "reports", "CMakeLists.txt")) as f:
            lists = f.read()
        system = os.path.join(tmp, "demo", "program", "SYSTEM") + "/"
        for name, folder in (("shipped", reports), ("shipped_system", system)):
            files = re.search(r"set\(%s\s([^)]*)\)" % name, lists).group(1).split()
            missing = [n for n in files if not os.path.isfile(folder + n + ".vqr")]
            check(files and not missing, "the shipped definitions installed in %s (missing %r)" % (folder, missing))

        # Third run: a new user's road, driven only through the X server under a window
        # manager (pointer and keys through XTEST, places from the programs' own layout).
        if not BENCH:  # the benchmark times the sessions alone
            road_run(tmp, xvfb, runs, data)

        if BENCH:
            bench(tmp, xvfb, runs)
    finally:
        for run in runs:
            run.end()
        xvfb.stop()
    shutil.rmtree(tmp, ignore_errors=True)
    print("demo test passed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print("FAILED:", e)
        sys.exit(1)
