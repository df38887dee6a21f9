"""A shop's receipts on the two fiscal printers, in a real X server (Xvfb), driven only
through the X server's pointer and keys (XTEST) at the places the programs keep of their
windows (ui/formseam.h). The printer simulators serve pseudo-terminals; the settings put the
fiscal printer on, its port COM1 on the simulator's slave. ADMIN logs into the suite manager
and starts the documents program from the bar, once per printer; on one window in turn:

- the printer silent: "Zatwierdź" of a new receipt is refused ("Urządzenie fiskalne nie jest
  gotowe..."), nothing written;
- the printer answering: the receipt of two lines (a Polish goods name, a fractional
  quantity, a discount) approved, the drawer opened;
- a second workstation holds the receipt's record: "Drukuj" gives the locked text, nothing
  sent, the receipt unmarked;
- released: "Drukuj" prints the receipt on the printer (the commands as the printer records
  them) and marks it fiscalised (switch 13 of FLAGS);
- "Drukuj" again: "Paragon jest już zafiskalizowany.", nothing sent, the normal printer
  offered; "Powtórny wydruk" with right 110: No to the repeat, nothing sent, the normal
  printer offered;
- Ctrl+Space opens the drawer.

Then ANNA, without right 110, repeats the printout of each fiscalised receipt from
"Powtórny wydruk": "Paragon jest już zafiskalizowany." and nothing sent.

    fiscal_x_test.py <build folder> <screenshot folder> <df301_sim> <fp600_sim> <trade_peer>
"""

import atexit
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "demodata",
                                "tests"))
from road import LIMIT, Keys, Places, Pointer, check, forget, wait_for  # noqa: E402 (the road's keyboard, places and waits)

BUILD, SHOTS, DF301_SIM, FP600_SIM, PEER = sys.argv[1:6]
BIN = os.path.join(BUILD, "bin")
SCREEN = (1280, 800)
NOT_READY = "Urządzenie fiskalne nie jest gotowe. Zatwierdzenie dokumentu nie jest możliwe..."
FISCALISED = "Paragon jest już zafiskalizowany."
NORMAL = "Czy przesłać wydruk na normalną drukarkę?"
LOCKED = "Dane paragonu są przez kogoś zablokowane."
REPEAT = "UWAGA !!! Paragon posiada informacje, że został już zafiskalizowany."
ASK = "Czy fiskalizować paragon?"
# The two lines typed: part of the goods' name, the quantity, the discount in per cent.
LINES = [("Zakre", "2,5", "10"), ("Koperta C6", "3", None)]


class Printer:
    """A printer simulator: its slave port, its control lines, the commands it recorded."""

    def __init__(self, exe, record):
        self.record = record
        self.proc = subprocess.Popen([exe, record], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     bufsize=1)
        line = self.proc.stdout.readline().strip()
        check(line.startswith("port "), "the simulator's port: %r" % line)
        self.slave = line[5:]

    def control(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        check(answer == "ok", "the simulator's answer to %s: %r" % (line, answer))

    def commands(self):
        """Everything recorded since the last clear, ENQ left out."""
        self.control("sync")
        try:
            with open(self.record, encoding="utf-8") as f:
                return [l for l in f.read().splitlines() if l and l != "ENQ"]
        except FileNotFoundError:
            return []

    def clear(self):
        self.control("sync")
        open(self.record, "w").close()

    def end(self):
        self.proc.stdin.close()
        self.proc.wait()


class Peer:
    """Another workstation on the data folder (trade_peer), a line in and a line out."""

    def __init__(self, exe, folder, env):
        self.proc = subprocess.Popen([exe, folder, "STAN2"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                     bufsize=1, env=dict(env, QT_QPA_PLATFORM="offscreen"))
        check(self.proc.stdout.readline().strip() == "ready", "the second workstation's start")

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def end(self):
        self.proc.stdin.close()
        self.proc.wait()


# What each printer records of the drawer and of the receipt's printout (ANNA's receipt).
printer_drawer = {"DF301": ["1$d"], "FP600": ["drawer W", "drawer X", "drawer Y"]}
printer_receipt = {
    "DF301": ["0;2$hWystawił: Anna Zielińska|Numer sys.: <NUMER>|", "1$lZakreślacz niebieski|2.5|A/4.90/12.25/",
              "2$lKoperta C6 biała SK|3|A/0.18/0.54/", "1;0$e01A|0/12.79/", "receipt 12.79"],
    "FP600": ["begin", "line Zakreślacz niebieski        |25|1|szt.|490|A|1225",
              "line Koperta C6 biała SK         |3|0|szt.|18|A|54", "total 1279", "text 5 Anna Zielińska",
              "text < SYSTEMOWY: <NUMER>", "end", "receipt 1279"],
}


def running(exe):
    """Whether a process of that program file lives (a zombie counts as ended)."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink("/proc/%s/exe" % pid) == exe:
                return True
        except OSError:
            pass
    return False


def dbf(path):
    """The records of a dBASE table as (record number, deleted, {field: text}), every record
    in its place (deleted ones too)."""
    with open(path, "rb") as f:
        data = f.read()
    count, header, size = struct.unpack("<IHH", data[4:12])
    fields, at = [], 32
    while data[at] != 0x0D:
        name = data[at:at + 11].split(b"\0")[0].decode("ascii")
        fields.append((name, data[at + 16]))
        at += 32
    out = []
    for n in range(count):
        rec = data[header + n * size:header + (n + 1) * size]
        values, pos = {}, 1
        for name, length in fields:
            values[name] = rec[pos:pos + length].decode("cp1250", "replace")
            pos += length
        out.append((n + 1, rec[:1] == b"*", values))
    return out


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="fiscx-")
    atexit.register(shutil.rmtree, tmp, ignore_errors=True)  # failed or passed
    prog = os.path.join(tmp, "program")
    run = os.path.join(tmp, "run")
    data = os.path.join(tmp, "DANE")
    os.makedirs(prog)
    os.mkdir(run, 0o700)
    for d in ("DANE", "TEMP"):
        os.mkdir(os.path.join(tmp, d))
    for name in ("Solvshell", "Solvsetup", "Dokument"):
        try:
            os.link(os.path.join(BIN, name), os.path.join(prog, name))
        except OSError:
            shutil.copy2(os.path.join(BIN, name), os.path.join(prog, name))
    shutil.copytree(os.path.join(BIN, "pictures"), os.path.join(prog, "pictures"))
    ini = os.path.join(prog, "Solvshell.ini")
    # The indexes beside the tables: the second workstation keeps them there.
    base = ["[Solvanta]", "KatalogDanych=%s/DANE\\" % tmp, "KatalogIndeksów=%s/DANE\\" % tmp,
            "KatalogLokalny=%s/TEMP\\" % tmp, "Stanowisko=KASA", "PATH1=Demo,%s/DANE\\,%s/DANE\\" % (tmp, tmp)]
    with open(ini, "wb") as f:
        f.write("\r\n".join(base + [""]).encode("cp1250"))
    env = dict(os.environ, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
               SUITE_LAUNCH_WAIT=str(int(LIMIT * 1000)))  # the suite manager waits for a slow start
    subprocess.run([os.path.join(prog, "Solvsetup"), prog], input="ADMIN\nadmin123\n", text=True, check=True,
                   env=dict(env, QT_QPA_PLATFORM="offscreen"), capture_output=True)
    subprocess.run([os.path.join(BIN, "demodata"), prog], input="anna123\nmarek123\n", text=True, check=True,
                   env=dict(env, QT_QPA_PLATFORM="offscreen"), capture_output=True)

    printers = [("DF301", 1, Printer(DF301_SIM, os.path.join(tmp, "df301.txt"))),
                ("FP600", 2, Printer(FP600_SIM, os.path.join(tmp, "fp600.txt")))]

    def settings(device, slave):
        """The fiscal printer on, of the device type, on COM1 = the simulator's slave."""
        with open(ini, "rb") as f:
            text = f.read().decode("cp1250")
        kept, skip = [], False
        for line in text.split("\r\n"):
            if line.startswith("["):
                skip = line == "[Dokumenty Solvanta]"
            if not skip and line and not line.startswith("COM1="):
                kept.append(line)
        at = kept.index("[Solvanta]") + 1
        kept[at:at] = ["COM1=" + slave]
        kept += ["[Dokumenty Solvanta]", "FisActive=TAK", "DrukarkaFiskalna=%d" % device]
        with open(ini, "wb") as f:
            f.write("\r\n".join(kept + [""]).encode("cp1250"))

    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = ":" + f.readline().strip()
    shell = None
    peer = None
    photos = []
    try:
        pointer = Pointer(display)
        keys = Keys(pointer)
        place_file = os.path.join(tmp, "places")
        seen = Places([place_file + "." + p for p in ("Solvshell", "Dokument")])
        trace_path = os.path.join(tmp, "trace.dok")
        env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "SUITE_FORM_PLACES": place_file,
                    "SUITE_DOK_TRACE": trace_path})

        def trace():
            try:
                with open(trace_path, encoding="utf-8") as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []

        def shot(name):
            time.sleep(0.3)
            path = os.path.join(SHOTS, "fiscal_x_" + name + ".png")
            subprocess.run(["import", "-window", "root", path], env=env, check=True)
            photos.append(path)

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

        def text_of(form, name, index):
            c = seen.control(form, name, index)
            return c["text"] if c else None

        def box_title():
            return text_of("InfoBoxFrm", "iTitle", 1) if seen.form("InfoBoxFrm") else None

        def boxes(answers, until, photo=None):
            """The message boxes a step raises, answered by keys: the first entry of answers
            whose text is in the box's title decides; until() ends the wait. The titles in
            order."""
            titles = []
            end = time.monotonic() + LIMIT
            while not until(titles):
                check(time.monotonic() < end, "waited in vain after the boxes " + " | ".join(titles))
                title = box_title()
                if not title:
                    time.sleep(0.05)
                    continue
                key = next((k for part, k in answers if part in title), None)
                check(key is not None, "an unexpected box: " + title + " after " + " | ".join(titles))
                titles.append(title)
                time.sleep(0.3)
                if photo and photo[0] in title:
                    shot(photo[1])
                keys.press(key)
                wait_for("the box answered", lambda: box_title() != title)
            return titles

        def settled(quiet=0.8):
            """No message box, and the places files unchanged for a while."""
            def stamp():
                return [os.stat(p).st_mtime_ns if os.path.exists(p) else 0 for p in seen.paths]
            last, since = stamp(), time.monotonic()
            while time.monotonic() - since < quiet:
                time.sleep(0.05)
                if box_title():
                    return False
                now = stamp()
                if now != last:
                    last, since = now, time.monotonic()
            return True

        def command_click(command, note):
            c = control("the control " + command, "MVTblFrm", command=command)
            mark = len(trace())
            click(c)
            wait_for(note + " after " + command, lambda: note in trace()[mark:])

        def cell(row, col):
            g = control("the lines grid", "MVTblFrm", name="DTable", index=1)
            grid = wait_for("the lines grid's cells", lambda: seen.grid("MVTblFrm", "DTable", 1))
            return (g["x"] + grid["lefts"][col] + 12, g["y"] + grid["tops"][row - grid["top"] + grid["fixed"]] + 7)

        def lists_shown():
            return [c for c in seen.controls("MVTblFrm") if c["name"] == "LibList"]

        def type_line(row, name, quantity, discount):
            total = text_of("MVTblFrm", "SumaB", 0)
            pointer.click(*cell(row, 4))
            time.sleep(0.3)
            keys.type(name)
            # A list of the goods the part names, or the one name it fits filled in.
            wait_for("the goods list for " + name, lambda: lists_shown() or settled(0.6))
            time.sleep(0.4)
            keys.press("Return")
            wait_for("the goods list closed", lambda: not lists_shown())
            time.sleep(0.4)
            for col, text in ((5, quantity), (7, discount)):
                if text is None:
                    continue
                pointer.click(*cell(row, col))
                time.sleep(0.3)
                keys.type(text)
                keys.press("Return")
                time.sleep(0.3)
            wait_for("the totals after line %d" % row, lambda: text_of("MVTblFrm", "SumaB", 0) != total)

        def receipts():
            return [r for r in dbf(os.path.join(data, "DOKUMENT.DBF")) if r[2]["RDOK"] == "G" and not r[1]]

        def fiscalised(rec):
            """Switch 13 of the receipt's FLAGS: the value 4 of its fourth digit."""
            flags = dbf(os.path.join(data, "DOKUMENT.DBF"))[rec - 1][2]["FLAGS"]
            return (int(flags[3], 16) & 4) != 0

        def menu_repeat():
            """The menu "&Dokumenty" opened by its title's place, "Powtórny &wydruk" clicked."""
            click(control("the menu Dokumenty", "MVTblFrm", name="mnuDokumenty"))
            click(control("the menu's Powtórny wydruk", "MVTblFrm", name="mnuPrintRep"))

        out = open(os.path.join(tmp, "shell.out"), "w")

        def login(user, password):
            proc = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out, stderr=subprocess.STDOUT,
                                    start_new_session=True)
            retype(control("the login window", "PassFrm", name="Input", index=0), user)
            retype(control("the password field", "PassFrm", name="Input", index=1), password)
            keys.press("Return")
            return proc, control("the bar", "QuickFrm", command="RUN,DOKUMENT")

        def start_documents(bar):
            mark = len(trace())
            click(bar)
            wait_for("the documents program running", lambda: "running" in trace()[mark:])
            control("the documents window's buttons", "MVTblFrm", command="=NOWY")
            time.sleep(1.0)  # the window settles on screen
            return mark

        def end_documents(mark):
            click(control("the documents window's close icon", "MVTblFrm", command="=CLOSE"))
            wait_for("the documents program's end", lambda: "end" in trace()[mark:])
            # Its settings are written on its way out: the next start's are written after.
            wait_for("the documents process gone", lambda: not running(os.path.join(prog, "Dokument")))
            forget(place_file + ".Dokument")  # the ended program's last places

        def end_suite(proc):
            exit_icon = control("the bar's Koniec", "QuickFrm", command="KONIEC")
            click(exit_icon)
            wait_for("the suite manager's end", lambda: proc.poll() is not None)
            forget(place_file + ".Solvshell")

        # The second workstation; through it the data set-up: the pieces ("szt.", the
        # dictionary's unit 1) counted to two decimals, for a fractional quantity.
        peer = Peer(PEER, tmp, env)
        check(peer.ask("open") == "opened 1", "the second workstation's tables")
        check(peer.ask("dict-text 3 1 7 2") == "dict 0", "the unit's decimals")

        shell, bar = login("ANNA", "anna123")
        done = {}
        for name, device, sim in printers:
            settings(device, sim.slave)
            mark = start_documents(bar)
            tag = name.lower()
            shot(tag + "_0_start")
            # The printer silent: the approval refused, nothing written.
            sim.control("silent")
            command_click("=NOWY", "new G")
            for row, (part, quantity, discount) in enumerate(LINES, 1):
                type_line(row, part, quantity, discount)
            shot(tag + "_1_receipt")
            sizes = [os.path.join(data, t + ".DBF") for t in ("DOKUMENT", "TOW_DOK")]
            before = [os.path.getsize(p) for p in sizes] + [len(receipts())]
            click(control("Zatwierdź", "MVTblFrm", command="=ZATWIERDZ"))
            titles = boxes([(NOT_READY, "Return"), ("", "Return")],
                           lambda t: t and NOT_READY in t[-1] and settled(), (NOT_READY, tag + "_2_not_ready"))
            check(NOT_READY in titles, "the approval refused: %r" % titles)
            after = [os.path.getsize(p) for p in sizes] + [len(receipts())]
            check(before == after, "nothing written at the refusal: %r -> %r" % (before, after))
            # The printer answers: approved, the drawer opened; no printout yet.
            sim.control("talk")
            sim.clear()
            click(control("Zatwierdź", "MVTblFrm", command="=ZATWIERDZ"))
            # The approval's question of the automatic printout comes after the receipt is
            # written: the step ends once it is answered (a loaded machine may show it late).
            titles = boxes([("na drukarkę", "Escape"), ("", "Return")],
                           lambda t: t and "na drukarkę" in t[-1] and len(receipts()) == before[2] + 1 and settled())
            shot(tag + "_3_approved")
            # The printer's status asked, then the drawer opened.
            sent = sim.commands()
            check(sent[-len(printer_drawer[name]):] == printer_drawer[name] and not any("receipt" in l for l in sent),
                  "the drawer at the approval: %r" % sent)
            rec, _, fields = receipts()[-1]
            number = fields["NUMER"].strip()
            check(not fiscalised(rec), "approved, not fiscalised: " + fields["FLAGS"])
            # Another workstation holds the record: the locked text, nothing sent.
            check(peer.ask("lock DOKUMENT %d" % rec) == "locked 0", "the record held by the second workstation")
            sim.clear()
            click(control("Drukuj", "MVTblFrm", command="=DRUKUJ"))
            titles = boxes([(ASK, "Return"), (LOCKED, "Return"), (NORMAL, "Escape")],
                           lambda t: t and NORMAL in t[-1] and settled(), (LOCKED, tag + "_4_locked"))
            check(len(titles) == 3 and titles[0] == ASK and titles[1].startswith(LOCKED) and titles[2] == NORMAL,
                  "the boxes of the held record: %r" % titles)
            check(sim.commands() == [] and not fiscalised(rec), "nothing sent for the held record: %r"
                  % sim.commands())
            check(peer.ask("unlock") == "unlocked", "the second workstation lets go")
            # The printout: the receipt on the printer, marked fiscalised.
            click(control("Drukuj", "MVTblFrm", command="=DRUKUJ"))
            titles = boxes([(ASK, "Return")], lambda t: fiscalised(rec) and settled())
            shot(tag + "_5_printed")
            sent = sim.commands()
            expected = [l.replace("<NUMER>", number) for l in printer_receipt[name]]
            check(all(l in sent for l in expected), "the receipt's commands: %r" % sent)
            print(name, "receipt %s:" % number, " / ".join(sent))
            # Again by "Drukuj", and by "Powtórny wydruk" without right 110: nothing sent,
            # the normal printer offered.
            for how in ("Drukuj", "Powtórny wydruk"):
                sim.clear()
                if how == "Drukuj":
                    click(control("Drukuj", "MVTblFrm", command="=DRUKUJ"))
                else:
                    menu_repeat()
                titles = boxes([(FISCALISED, "Return"), (NORMAL, "Escape")],
                               lambda t: t and NORMAL in t[-1] and settled(),
                               (FISCALISED, tag + "_6_again") if how == "Drukuj" else None)
                check(titles == [FISCALISED, NORMAL], how + " again: %r" % titles)
                check(sim.commands() == [], how + " again sends nothing: %r" % sim.commands())
            # Ctrl+Space opens the drawer.
            sim.clear()
            keys.press("space", ctrl=True)
            wait_for("the drawer by Ctrl+Space", lambda: sim.commands() == printer_drawer[name], limit=30)
            done[name] = (rec, number)
            end_documents(mark)
        end_suite(shell)

        # ADMIN, with right 110: "Powtórny wydruk" of each fiscalised receipt asks whether
        # to fiscalise it again; No sends nothing and offers the normal printer.
        shell, bar = login("ADMIN", "admin123")
        for name, device, sim in printers:
            settings(device, sim.slave)
            mark = start_documents(bar)
            rec, number = done[name]
            # The receipts' list, in the order of their numbers: the receipt's row clicked,
            # Enter opens it.
            listed = control("the receipts' list", "MVTblFrm", name="LibList", index=2)
            rows = wait_for("the list's rows", lambda: seen.grid("MVTblFrm", "LibList", 2))
            row = int(number.split()[1].split("/")[0]) - 1 - rows["top"]
            pointer.click(listed["x"] + listed["w"] // 3, listed["y"] + rows["tops"][row] + 7)
            time.sleep(0.3)
            keys.press("Return")
            wait_for("the receipt " + number, lambda: (text_of("MVTblFrm", "DBLabel", 4) or "").strip() == number
                     and seen.control("MVTblFrm", command="=DRUKUJ"))
            settled()
            sim.clear()
            menu_repeat()
            titles = boxes([(REPEAT, "Escape"), (NORMAL, "Escape")], lambda t: t and NORMAL in t[-1] and settled(),
                           (REPEAT, name.lower() + "_7_repeat"))
            check(len(titles) == 2 and titles[0].startswith(REPEAT) and titles[1] == NORMAL,
                  "the repeat with right 110: %r" % titles)
            # The program's first printout opens the port, which asks the printer's status;
            # nothing else goes out.
            sent = sim.commands()
            check(all(re.fullmatch(r"\d#[nsc]|status \d", l) for l in sent), "No to the repeat sends nothing: %r" % sent)
            end_documents(mark)
        end_suite(shell)
        shell = None
    except Exception:
        # What the printers last recorded, and what the screen held when the road stopped.
        for name, _, sim in printers:
            if os.path.exists(sim.record):
                print(name, "recorded:", " / ".join(open(sim.record, encoding="utf-8").read().splitlines()[-12:]))
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "fiscal_x_failed.png")], env=env)
        raise
    finally:
        if shell and shell.poll() is None:
            os.killpg(shell.pid, 9)
        if peer:
            peer.end()
        for _, _, sim in printers:
            sim.end()
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(tmp, ignore_errors=True)
    print("photographs:", " ".join(photos))
    print("fiscal printers' road passed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print("FAILED:", e)
        sys.exit(1)
