"""The message box after two wait boxes, in a real X server (Xvfb) with a window manager
(openbox), answered only through the X server's keys (XTEST): a folder is typed into the
input box and Return sent, two wait boxes come and go in the same window, and the final
message takes the keyboard, so that the user's Return closes it.

    ibox_x_test.py <ib7_host program> <screenshot folder>
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "demodata",
                                "tests"))
from road import LIMIT, Keys, Places, Pointer, check, wait_for  # noqa: E402 (the road's keyboard, places and waits)

HOST, SHOTS = sys.argv[1:3]
TITLE = "Dokument został zapisany w pliku /tmp/x/vat0001.txp"


def box_shows(seen, text):
    """The box on screen with the title text, active (it has the keyboard)."""
    form = seen.form("InfoBoxFrm")
    if not form or not form["active"]:
        return None
    return any(c["name"].lower() == "ititle" and c["index"] == 1 and c["text"] == text for c in seen.controls("InfoBoxFrm"))


def main():
    os.makedirs(SHOTS, exist_ok=True)
    check(shutil.which("openbox"), "the window manager openbox (scripts/setup installs it)")
    tmp = tempfile.mkdtemp(prefix="iboxx-")
    run = os.path.join(tmp, "run")
    os.mkdir(run, 0o700)
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = ":" + f.readline().strip()
    wm = host = None
    try:
        x = Pointer(display)
        keys = Keys(x)
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(tmp, "config"))
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        # The window manager has taken the screen (it names its check window on the root) before
        # the box comes: a box mapped before it would never get the focus.
        wait_for("the window manager", lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True).stdout)
        place_file = os.path.join(tmp, "places")
        # No session bus: the box needs none (and the bus library keeps a block it never frees).
        env.update({"QT_QPA_PLATFORM": "xcb", "SUITE_FORM_PLACES": place_file, "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
        seen = Places([place_file + ".ib7_host"])
        host = subprocess.Popen([HOST, "saved", TITLE], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        wait_for("the folder question with the keyboard", lambda: box_shows(seen, "Podaj katalog"))
        keys.press("a", ctrl=True)
        keys.type("/tmp/x/")
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "ibox_x_folder.png")], env=env, check=True)
        keys.press("Return")
        wait_for("the message after the wait boxes, with the keyboard", lambda: box_shows(seen, TITLE))
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "ibox_x_saved.png")], env=env, check=True)
        keys.press("Return")
        try:
            out, _ = host.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            raise AssertionError("waited in vain for the message closed by Return")
        check("folder=/tmp/x/\n" in out, "the folder typed: " + out)
        check("answer=1\n" in out, "the message answered OK by Return: " + out)
        check(host.returncode == 0, "the host ended with %d: %s" % (host.returncode, out))
        print("the message after two wait boxes closed by Return through the X server")

        # A question of a box that another window covers for a while: uncovered, it shows its
        # picture, its texts and its buttons again; Return answers Yes.
        question = "Czy zapisać zmiany w dokumencie FV 12/2026?"
        host = subprocess.Popen([HOST, "msg", "36", question], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        wait_for("the question with the keyboard", lambda: box_shows(seen, question))
        box = seen.form("InfoBoxFrm")
        cover = subprocess.Popen(["xmessage", "-geometry", "%dx%d+%d+%d" % (box["w"] + 80, box["h"] + 80,
                                                                            max(0, box["x"] - 40), max(0, box["y"] - 40)),
                                  "covering window"], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        wait_for("the covering window", lambda: "IsViewable" in subprocess.run(
            ["xwininfo", "-name", "xmessage"], env=env, capture_output=True, text=True).stdout)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "ibox_x_question_covered.png")], env=env,
                       check=True)
        cover.kill()
        cover.wait()
        # The box's window again: a click on it gives it the keyboard back.
        x.click(box["x"] + box["w"] // 3, box["y"] + box["h"] // 2)
        wait_for("the question active again", lambda: box_shows(seen, question))
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "ibox_x_question.png")], env=env, check=True)
        keys.press("Return")
        try:
            out, _ = host.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            raise AssertionError("waited in vain for the question answered by Return")
        check("answer=6\n" in out, "the question answered Yes by Return: " + out)
        print("the question covered and uncovered, answered by Return through the X server")
    finally:
        for p in (host, wm, xvfb):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
