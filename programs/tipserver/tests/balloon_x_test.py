"""The help balloons as a new user meets them, in a real X server (Xvfb), driven only
through the X server's pointer and keys (XTEST) at the places the programs keep of their
windows (ui/formseam.h): ADMIN logs in, sets balloons after 8 tenths in "Ustawienia..."
of "Specjalne"; the pointer rests on a fast icon of the bar, whose balloon client starts
the tip server from the program folder, and the balloon comes up beside the icon
(photographed) and goes once the pointer leaves. In the documents program the first fast
icon shows the installed balloon's title; a click on its arrow extends it (a press anywhere
else on a collapsed balloon reaches the control under it), "Edycja" opens the editor, a
new title and OK write the file, and the next rest shows it; the options' "W górnym prawym
rogu ekranu" puts the balloon there. "Koniec" on the bar ends the suite, and the tip
server with it, writing its settings.

    balloon_x_test.py <build folder> <screenshot folder>

Prints the tip server's start to serving and the rest on the icon to the balloon on screen.
"""

import atexit
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "demodata",
                                "tests"))
from road import LIMIT, Keys, Places, Pointer, check, install_demo, set_key, wait_for  # noqa: E402 (the road's keyboard, places and waits)

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
SCREEN = (1280, 800)


def places(path):
    """The windows and controls of a places file (ui/formseam.h)."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return [], []
    forms, controls = [], []
    for line in lines:
        f = line.split("\t")
        if f[0] == "form" and len(f) >= 8:
            forms.append((f[1], f[2], int(f[3]), int(f[4]), int(f[5]), int(f[6])))
        elif f[0] == "control" and len(f) >= 10:
            controls.append((f[1], f[2], int(f[3]), f[4], int(f[6]), int(f[7]), int(f[8]), int(f[9])))
    return forms, controls


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="tipsx-")
    atexit.register(shutil.rmtree, tmp, ignore_errors=True)  # failed or passed
    # The program folder: the suite manager, its set-up, the tip server, the pictures, and
    # the demo data for the documents program.
    prog, env = install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "tipserver", "Dokument"))
    shutil.copytree(os.path.join(BIN, "FHELP"), os.path.join(prog, "FHELP"))
    ini = os.path.join(prog, "Solvshell.ini")
    set_key(ini, "Solvanta", "Stanowisko", "BALON")
    set_key(ini, "Rozlepiacz dymków", "Param2", "1")

    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = ":" + f.readline().strip()
    shell = None
    tips = None
    try:
        pointer = Pointer(display)
        keys = Keys(pointer)
        place_file = os.path.join(tmp, "places")
        seen = Places([place_file + "." + p for p in ("Solvshell", "Dokument", "tipserver")])
        env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "SUITE_FORM_PLACES": place_file})

        def control(what, form, **kw):
            return wait_for(what, lambda: seen.control(form, **kw))

        def click(c):
            pointer.click(c["x"] + c["w"] // 2, c["y"] + c["h"] // 2)

        def retype(c, text):
            click(c)
            keys.press("a", ctrl=True)
            keys.type(text)

        def alt(letter):
            code = keys.code("Alt_L")
            keys._event(code, True)
            keys.press(letter)
            keys._event(code, False)
        out = open(os.path.join(tmp, "shell.out"), "w")
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out, stderr=subprocess.STDOUT,
                                 start_new_session=True)
        # The login window, by its fields.
        retype(control("the login window", "PassFrm", name="Input", index=0), "ADMIN")
        retype(control("the password field", "PassFrm", name="Input", index=1), "admin123")
        keys.press("Return")
        # "&Specjalne" -> "&Ustawienia...": balloons after 8 tenths of a second.
        bar = control("the bar", "QuickFrm", command="RUN,DOKUMENT")
        time.sleep(0.5)
        # A click on the bar's free part gives it the keyboard.
        pointer.click(SCREEN[0] - 200, bar["y"] + bar["h"] // 2)
        wait_for("the bar active", lambda: (seen.form("QuickFrm") or {}).get("active"))
        alt("s")
        keys.press("u")
        retype(control("the balloon delay", "OptFrm", name="HelpTime", index=-1), "8")
        click(control("OK of the options", "OptFrm", command="=OK"))
        wait_for("the options closed", lambda: seen.form("OptFrm") is None)

        def icon():
            for c in places(place_file + ".Solvshell")[1]:
                if c[0] == "QuickFrm" and c[3] == "RUN,DOKUMENT" and c[6] > 0:
                    return c
            return None

        def balloon():
            for f in places(place_file + ".tipserver")[0]:
                if f[0] == "FlyFrm":
                    return f
            return None

        def title():
            for line in open(place_file + ".tipserver", encoding="utf-8").read().splitlines():
                f = line.split("\t")
                if f[0] == "control" and f[1] == "FlyFrm" and f[2] == "flyHText":
                    return f[10]
            return ""

        c = wait_for("the bar with its documents icon", icon)
        x, y, w, h = c[4:8]
        # The pointer rests on the bar's documents icon: the balloon of the installed
        # FHELP/Solvshell.FLH names it.
        pointer.glide(x + w // 2, y + h // 2, (640, 600))
        wait_for("the balloon of the bar's icon", lambda: balloon() and title() == "Dokumenty (1)")
        time.sleep(0.3)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "tipserver_x_bar.png")], env=env, check=True)
        # The documents program from the bar's icon, clicked while its balloon stands; the
        # pointer rests on its first fast icon: the balloon of the installed
        # FHELP/Dokument.FLH.
        pointer.click(x + w // 2, y + h // 2)

        def find_icon():
            for c in places(place_file + ".Dokument")[1]:
                if c[0] == "MVTblFrm" and c[3] == "=FIND" and c[6] > 0:
                    return c
            return None

        d = wait_for("the documents window with its icons", find_icon)
        # Its window's coming up takes the bar's balloon away, though the pointer still rests
        # on the icon (the tip server itself ends it 20 s after it came up).
        wait_for("the bar's balloon gone once the documents window came up", lambda: balloon() is None, limit=10)
        time.sleep(1.0)  # the window settles on screen
        dx, dy, dw, dh = d[4:8]
        pointer.glide(dx + dw // 2, dy + dh // 2, (640, 600))
        rest = time.monotonic()
        b = wait_for("the balloon beside the documents icon", balloon)
        shown = time.monotonic() - rest
        # The tip server's start to serving: its process start and its topic's socket.
        pid = tips = int(subprocess.run(["pgrep", "-n", "-f", os.path.join(prog, "tipserver")],
                                        capture_output=True, text=True).stdout.split()[0])
        ticks = os.sysconf("SC_CLK_TCK")
        with open("/proc/%d/stat" % pid) as f:
            started = int(f.read().rsplit(")", 1)[1].split()[19]) / ticks
        with open("/proc/uptime") as f:
            uptime = float(f.read().split()[0])
        boot = time.time() - uptime
        run = env["XDG_RUNTIME_DIR"]
        sockets = [os.path.join(dp, n) for dp, _, ns in os.walk(run) for n in ns if "tipserver" in n]
        check(sockets, "the tip server's socket in " + run)
        serving = os.stat(sockets[0]).st_mtime - (boot + started)

        check(title() == "Szukaj (F2)", "the installed balloon's title: %r" % title())
        # 150 twips (10 pixels) over the icon's right and bottom edges.
        check((b[2], b[3]) == (dx + dw - 10, dy + dh - 10), "the balloon beside the icon: %r" % (b,))
        time.sleep(0.3)
        photo = os.path.join(SHOTS, "tipserver_x_documents.png")
        subprocess.run(["import", "-window", "root", photo], env=env, check=True)
        print("photograph:", photo)

        # The sales pocket of the documents window: its picture has no name, its balloon
        # names it.
        pocket = wait_for("the sales pocket", lambda: next(
            (c for c in places(place_file + ".Dokument")[1] if c[0] == "MVTblFrm" and c[1] == "FunPocket"
             and c[2] == 2 and c[6] > 0), None))
        px, py, pw, ph = pocket[4:8]
        pointer.glide(640, 500, (dx + dw // 2, dy + dh // 2))
        wait_for("the documents balloon hidden", lambda: balloon() is None)
        pointer.glide(px + pw // 2, py + ph // 2, (640, 500))
        wait_for("the pocket's balloon", lambda: balloon() and title() == "Sprzedaż (Alt+F2)")
        time.sleep(0.3)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "tipserver_x_pocket.png")], env=env,
                       check=True)
        pointer.glide(dx + dw // 2, dy + dh // 2, (px + pw // 2, py + ph // 2))
        wait_for("the icon's balloon again", lambda: balloon() and title() == "Szukaj (F2)")

        def rest_again():
            """The pointer goes over the documents window and back onto the icon."""
            pointer.glide(640, 500, (dx + dw // 2, dy + dh // 2))
            wait_for("the documents balloon hidden", lambda: balloon() is None)
            pointer.glide(dx + dw // 2, dy + dh // 2, (640, 500))
            return wait_for("the balloon again", balloon)

        # The pointer leaves: the balloon goes.
        pointer.glide(640, 500, (dx + dw // 2, dy + dh // 2))
        left = time.monotonic()
        wait_for("the documents balloon hidden", lambda: balloon() is None)
        gone = time.monotonic() - left
        pointer.glide(dx + dw // 2, dy + dh // 2, (640, 500))
        wait_for("the balloon again", balloon)

        def balloon_control(name, index=-1):
            return control("the balloon's " + name, "FlyFrm", name=name, index=index)

        # A click on its arrow extends it; "Edycja" opens the editor; a new title, OK.
        click(balloon_control("fPoint"))
        wait_for("the extended balloon", lambda: (balloon() or (0,) * 6)[5] > 30)
        click(balloon_control("FlhButton", 1))
        retype(control("the editor's title", "FlyEditFrm", name="minText"), "Szukaj dokumentu")
        time.sleep(0.3)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "tipserver_x_editor.png")], env=env,
                       check=True)
        click(control("the editor's OK", "FlyEditFrm", name="bOK"))
        wait_for("the editor closed", lambda: seen.form("FlyEditFrm") is None)
        with open(os.path.join(prog, "FHELP", "Dokument.FLH"), "rb") as f:
            check("Szukaj dokumentu".encode("cp1250") in f.read(), "the new title written to the file")
        rest_again()
        check(title() == "Szukaj dokumentu", "the next rest shows the new title: %r" % title())

        # The options: "W górnym prawym rogu ekranu".
        click(balloon_control("fPoint"))
        wait_for("the extended balloon", lambda: (balloon() or (0,) * 6)[5] > 30)
        click(balloon_control("FlhButton", 2))
        click(control("the options' top right corner", "FlyOptFrm", name="oPlace", index=4))
        click(control("the options' OK", "FlyOptFrm", name="bOK"))
        wait_for("the options closed", lambda: seen.form("FlyOptFrm") is None)
        b = rest_again()
        check((b[2], b[3]) == (SCREEN[0] - b[4] - 1, 1), "the balloon at the top right corner: %r" % (b,))
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "tipserver_x_corner.png")], env=env,
                       check=True)
        pointer.glide(640, 500, (dx + dw // 2, dy + dh // 2))

        # A quick click (press and release back to back, as a touchpad's tap or xdotool's
        # click give it) on "Anuluj", then on "OK" of the options, each while the button's
        # balloon is asked for: the press tells the tip server to hide the balloon, and the
        # release waits until that has been answered; the suite manager and the documents
        # program go on.
        for command in ("=ANULUJ", "=OK"):
            pointer.click(SCREEN[0] - 200, bar["y"] + bar["h"] // 2)
            wait_for("the bar active", lambda: (seen.form("QuickFrm") or {}).get("active"))
            alt("s")
            keys.press("u")
            button = control("%s of the options" % command, "OptFrm", command=command)
            bx, by = button["x"] + button["w"] // 2, button["y"] + button["h"] // 2
            pointer.glide(bx, by, (640, 500))
            time.sleep(1.2)  # past the balloon delay of 0.8 s: the balloon is asked for
            pointer.quick_click(bx, by)
            wait_for("the options closed by a quick click on " + command, lambda: seen.form("OptFrm") is None)
            time.sleep(0.3)
            check(shell.poll() is None, "the suite manager alive after a quick click on " + command)
            check(subprocess.run(["pgrep", "-f", os.path.join(prog, "Dokument")], capture_output=True).returncode
                  == 0, "the documents program alive after a quick click on " + command)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "tipserver_x_quickclick.png")], env=env,
                       check=True)

        # "Koniec" ends the suite and the tip server with it, its settings written.
        exit_icon = wait_for("the bar's Koniec", lambda: next(
            (c for c in places(place_file + ".Solvshell")[1] if c[0] == "QuickFrm" and c[3] == "KONIEC"), None))
        pointer.click(exit_icon[4] + exit_icon[6] // 2, exit_icon[5] + exit_icon[7] // 2)
        wait_for("the suite manager's end", lambda: shell.poll() is not None)
        wait_for("the tip server's end", lambda: not os.path.exists("/proc/%d" % pid)
                 or open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[0] == "Z")
        with open(ini, "rb") as f:
            text = f.read().decode("cp1250")
        check("SHELL=SOLVSHELL\r\n" in text and "Param1= 6\r\n" in text and "Param2= 1\r\n" in text
              and "Param3= 1000\r\n" in text,
              "the tip server's settings written at the end: " + text)
        print("tip server: serving %.3f s after its start; balloon %.3f s after the rest on the documents icon "
              "(balloon delay 0.8 s, the places file read 5 times a second); hidden %.3f s after the pointer left"
              % (serving, shown, gone))
    except AssertionError:
        # What the screen held when the road stopped.
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "tipserver_x_failed.png")], env=env)
        raise
    finally:
        if shell and shell.poll() is None:
            os.killpg(shell.pid, 9)
        if tips and os.path.exists("/proc/%d" % tips):
            try:
                os.kill(tips, 9)
            except ProcessLookupError:
                pass
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(tmp, ignore_errors=True)
    print("balloon test passed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print("FAILED:", e)
        sys.exit(1)
