"""The conversion's steps on the road (road.py): the conversion program started from the
program folder, the previous version's folder chosen in its folder list, "Rozpocznij
konwersję" and "Tak", every question of the run answered by its first button, the log read
down to "Koniec...", the final box confirmed and the log closed, which ends the program.
Each step photographed under the given prefix."""

import os
import subprocess

import road
from road import check, wait_for

FINAL = "Konwersja zakończona... "


def text_lines(text):
    """The lines of a control's text as the places file keeps it (line breaks as "\\n")."""
    return [l.replace("\\r", "").replace("\\\\", "\\") for l in text.split("\\n")]


def convert(r, env, prog, tmp, v2, data, photo):
    """Converts the folder v2 into the data folder the settings name (data); the log's lines
    without their times and the questions asked."""
    upgrader = subprocess.Popen([os.path.join(prog, "upgrader")], cwd=os.path.dirname(v2.rstrip("/")), env=env,
                                stdout=open(os.path.join(tmp, "upgrader.out"), "w"), stderr=subprocess.STDOUT,
                                start_new_session=True)
    try:
        folders = r.control("the start window", "Konwert", name="DataDirList", index=-1)
        form = r.places.form("Konwert")
        check(form["caption"] == "Konwersja danych Targomatu v2->v3", "the caption: %r" % form["caption"])
        current = road.text_of(r, "Konwert", "v3Dir", -1)
        check(text_lines(current) == ["Bieżące katalogi Solvanta:", data + "\\", data + "\\"],
              "the folders: %r" % current)
        r.shot(photo + "_01_start.png", env)
        # The previous version's folder: the last of the folders below the one shown.
        r.click(folders)
        r.keys.press("End")
        wait_for("the chosen folder", lambda: road.text_of(r, "Konwert", "DirData", -1) == v2)
        r.settle()
        r.shot(photo + "_02_folder.png", env)
        r.click(r.places.control("Konwert", "Key", 1))
        title = wait_for("the question", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        check(title.startswith("Konwersja danych Targomatu wersji 2.0"), "the question: %r" % title)
        r.settle()
        r.shot(photo + "_03_question.png", env)
        r.keys.press("Return")  # "Tak"
        asked = []

        def buttons():
            return [c for c in r.places.controls("InfoBoxFrm") if c["name"] == "iBut"]

        def title():
            # A box with buttons (the notices and progress boxes of the steps have none).
            return road.text_of(r, "InfoBoxFrm", "iTitle", 1) if r.places.form("InfoBoxFrm") and buttons() else None

        while not (title() or "").startswith(FINAL):
            t = wait_for("a box", title)
            if t.startswith(FINAL):
                break
            r.settle(0.3)
            if title() != t:
                continue  # a box that was closing, or the next one in its place
            r.shot(photo + "_04_order_%d.png" % (len(asked) + 1), env)
            asked.append(t)
            r.click(min(buttons(), key=lambda c: c["y"]))
            wait_for("the box answered", lambda: title() != t)
        r.settle()
        log = road.text_of(r, "LogForm", "Text1", -1)
        lines = [l[6:] for l in text_lines(log) if l]
        check(lines[0] == "Początek konwersji pól memo w wersji 2", "the log's first line: %r" % lines[:3])
        check("Początek konwersji pól memo w wersji 3" in lines, "the first stage ended well: %r" % lines[:3])
        check(lines[-2:] == ["---------------------", "Koniec..."], "the log's end: %r" % lines[-3:])
        r.shot(photo + "_05_log.png", env)
        r.click(next(c for c in r.places.controls("InfoBoxFrm") if c["name"] == "iBut"))
        wait_for("the final box closed", lambda: not r.places.form("InfoBoxFrm"))
        # Closing the log ends the program.
        r.click(r.places.control("LogForm", "Text1", -1))
        alt = r.keys.code("Alt_L")
        r.keys._event(alt, True)
        r.keys.press("F4")
        r.keys._event(alt, False)
        wait_for("the program's end", lambda: upgrader.poll() is not None)
        return lines, asked
    finally:
        if upgrader.poll() is None:
            upgrader.kill()
            upgrader.wait()
