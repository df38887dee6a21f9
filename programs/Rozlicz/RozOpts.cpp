// The settlements program's settings and their window, the note of the settlement on the
// form and the printing of a settlement.

#include "programs/Rozlicz/RozOpts.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozTblFrm.h"
#include "programs/Rozlicz/RozViews.h"

#include "trade/T_EXPORT.h"

#include "views/FsEditFrm.h"
#include "views/MV_C7.h"
#include "views/MemoEdit.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"

#include "ui/DDE_RDSK.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/controls.h"
#include "platform/forms/screen.h"
#include "platform/text/winpath.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

// Holds the program's settings in one global struct, a one-settlement note cache and the printing
// that reads both the struct and the current record. The settings go from the ini file into the
// struct, through the options window and back to the file in separate calls, so a change in the
// window lasts only if roz__WriteIni follows. The note waits in the cache, marked pending, until
// rozMemoWrite puts it into the record; for a saved settlement the memo window writes it at once.
// Printing builds template paths from the settings and sends up to two reports, the second only
// after waiting for the first.
RozSettings rozSettings;

namespace {

QString optText(const char* s) { return QString::fromUtf8(s); }

constexpr int kOptionsForm = 8;
constexpr int kNoteField = 10;
constexpr int kMemoHeight = 3200;
const QString kDefaultBase = QStringLiteral("h_roz1");
const QString kReportDesk = QStringLiteral("reportdesk");

// pending means that the next rozMemoWrite should handle the cache, not that the user edited it:
// clearing, loading and setting the note raise it as well.
struct Note {
    QString text;
    bool pending = false;
};
Note g_note;

// A QPointer turns null when the form is destroyed, so roz__Options can tell that it must build a
// new one.
QPointer<OptionsForm> g_options;

// Cuts at the first carriage return: "Ala\r\nKot" gives "Ala", and a text without one comes back
// whole.
QString firstLine(const QString& text)
{
    const int cr = int(text.indexOf(QLatin1Char('\r')));
    return cr < 0 ? text : text.left(cr);
}

} // namespace

// --- Settings ------------------------------------------------------------------------------

void roz__ReadIni(const QString& file)
{
    // Back to the struct's defaults first, so an empty file name leaves usable settings and no
    // value of an earlier read survives.
    rozSettings = RozSettings();
    if (file.isEmpty()) return;
    const QString& section = kRozSection;
    // The default 1 stands in for a missing entry only; an entry that is not a number becomes 0
    // through toInt.
    rozSettings.ParamWydruku = ut7iniGet(section, QStringLiteral("ParamWydruku"), QStringLiteral("1"), file).toInt();
    rozSettings.ParamRozliczen = ut7iniGet(section, optText("ParamRozliczeń"), QStringLiteral("0"), file).toInt();
    rozSettings.KatalogEksportu = ut7iniGet(section, QStringLiteral("KatalogEksportu"), QString(), file);
    // A blank entry leaves the export module's own folder as it is.
    if (!rozSettings.KatalogEksportu.trimmed().isEmpty()) exp4SetDir(rozSettings.KatalogEksportu);
    rozSettings.PlikWydruku = ut7iniGet(section, QStringLiteral("PlikWydruku"), kDefaultBase, file);
}

void roz__WriteIni(const QString& file)
{
    if (file.isEmpty()) return;
    const QString& section = kRozSection;
    ut7iniPut(section, QStringLiteral("ParamWydruku"), QString::number(rozSettings.ParamWydruku), file);
    ut7iniPut(section, optText("ParamRozliczeń"), QString::number(rozSettings.ParamRozliczen), file);
    // The folder is taken from the export module, not from rozSettings, so what is saved is the
    // folder in use at this moment.
    ut7iniPut(section, QStringLiteral("KatalogEksportu"), exp4GetDir(), file);
    ut7iniPut(section, QStringLiteral("PlikWydruku"), rozSettings.PlikWydruku, file);
}

OptionsForm::OptionsForm()
    : SettingsForm(QStringLiteral("OptionsForm"), QStringLiteral("Opcje i ustawienia"), kOptionsForm,
                   "FB<C=OK><K KEY_RETURN,1><M 1,0>", "FB<C=ANULUJ><K KEY_ESCAPE,0><M 1,1>", 5400, 1800)
{
    const char* checks[3] = {"Zapisuj na rozliczeniu tylko pozycje z niezerową sprzedażą",
                             "&Tekstowe (szybkie) wydruki rozliczeń", "Wydruk &użytkownika wystawiającego rozliczenie"};
    // The index fixes the meaning in roz__Options: 0 is bit 0 of ParamRozliczen, 1 and 2 are bits
    // 0 and 1 of ParamWydruku. The boxes stand at 120, 450 and 780 from the top.
    for (int i = 0; i < 3; ++i) {
        CheckOpt[i] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), i);
        CheckOpt[i]->setCaption(optText(checks[i]));
        CheckOpt[i]->move(120, 120 + i * 330, 5160, 285);
    }
    RozLabel = add<forms::Label>(QStringLiteral("RozLabel"));
    RozLabel->setCaption(optText("Plik z szablonem wydruku rozliczenia"));
    RozLabel->move(120, 1200, 3000, 255);
    RozFile = add<forms::TextBox>(QStringLiteral("RozFile"));
    RozFile->move(3180, 1140, 2100, 315);
}

OptionsForm* rozOptionsForm() { return g_options.data(); }

void roz__Options()
{
    // roz_busy covers only the building and filling of the window and is lowered before it is
    // shown.
    roz_busy = true;
    if (!g_options) g_options = new OptionsForm();
    OptionsForm& w = *g_options;
    w.CheckOpt[0]->setValue(rozSettings.ParamRozliczen & 1 ? 1 : 0);
    w.CheckOpt[1]->setValue(rozSettings.ParamWydruku & 1 ? 1 : 0);
    w.CheckOpt[2]->setValue(rozSettings.ParamWydruku & 2 ? 1 : 0);
    w.RozFile->setText(rozSettings.PlikWydruku);
    roz_busy = false;
    if (showSettingsForm(w)) {
        // The number is rebuilt from the two boxes: text printouts off and the user's line on
        // gives 0 + 2 = 2, both on give 3.
        rozSettings.ParamWydruku = (w.CheckOpt[1]->value() == 1 ? 1 : 0) + (w.CheckOpt[2]->value() == 1 ? 2 : 0);
        rozSettings.ParamRozliczen = w.CheckOpt[0]->value() == 1 ? 1 : 0;
        const QString base = w.RozFile->text().trimmed();
        // A blank name falls back to the default base, so the stored setting always names a
        // template.
        rozSettings.PlikWydruku = base.isEmpty() ? kDefaultBase : base;
    }
    w.unload();
}

// --- The note ----------------------------------------------------------------------------

void rozMemoClear(dbHndl h)
{
    // Handles other than the settlements table are ignored here and in the other cache functions,
    // because the cache belongs to that table alone.
    if (h == 0 || h != hRozlicz) return;
    g_note = Note();
    g_note.pending = true;
}

void rozMemoLoad(dbHndl h)
{
    if (h == 0 || h != hRozlicz) return;
    // Reads the record h stands on, so the caller must have positioned it first.
    g_note.text = z4readText(h, kNoteField);
    g_note.pending = true;
}

void rozMemoSet(const QString& text, dbHndl h)
{
    if (h == 0 || h != hRozlicz) return;
    g_note.text = text;
    g_note.pending = true;
}

void rozMemoWrite(dbHndl h)
{
    // Without a pending note nothing happens, so a second call after the same save writes nothing.
    // An empty note only drops the flag and leaves the record untouched.
    if (h == 0 || h != hRozlicz || !g_note.pending) return;
    g_note.pending = false;
    if (!g_note.text.isEmpty()) z4writeText(g_note.text, h, kNoteField);
}

QString rozMemoText() { return g_note.text; }
bool rozMemoPending() { return g_note.pending; }

void rozMemoEdit(dbHndl h, int field)
{
    RozTblFrm* main = rozWindow();
    if (!main || h == 0 || h != hRozlicz) return;
    MemoEdit& w = memoEdit();
    const QString typed = c7readJ(1, h, field);
    // One character that differs from the note's first is taken as a key just typed into the cell:
    // it starts a new text with the caret behind it. With the note "Zwrot", a cell holding "x"
    // opens the editor with "x", while "Z" opens the whole note and restores the cell to its first
    // line.
    if (typed.size() == 1 && (g_note.text.isEmpty() || typed.at(0) != g_note.text.at(0))) {
        w.eText->setText(typed);
        w.eText->setSelStart(1);
        w.eText->setSelLength(0);
    } else {
        w.eText->setText(g_note.text);
        w.eText->setSelStart(0);
        c7writeJ(firstLine(g_note.text), 1, h, field);
    }
    w.setCaption(QStringLiteral("Notatka"));
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    // The window is half the screen wide, its right edge 100 inside the main window's; the cap at
    // sw / 2 keeps that edge on the screen.
    const int left = std::min(main->left() + main->width() - sw / 2 - 100, sw / 2);
    int top = main->top() + main->height() - kMemoHeight - 100;
    top = std::max(0, std::min(top, sh - kMemoHeight));
    w.move(left, top, sw / 2, kMemoHeight);
    // Reset before showing, or the 1 left by an earlier edit would pass for a confirmation of this
    // one.
    g4fastEditAnswer = 0;
    ut7showForm(w, 1);
    if (g4fastEditAnswer != 1) return;
    const QString text = w.eText->text();
    if (c7editState(1, h, -1) == C7E_INSERT_KEY) c7editState(1, h, C7E_NONE);
    // While a settlement is being prepared or corrected the note goes only into the cache, and
    // rozMemoWrite stores it later. The cell gets at most 15 characters of the first line.
    if ((RozView.mode == 2 || RozView.mode == 3) && c7startEdit(1, h) == 0) {
        g_note.text = text;
        g_note.pending = true;
        c7writeJ(firstLine(text).left(15), 1, h, field);
        return;
    }
    // The form refused to start editing, so the typed text is dropped and the cache keeps the old
    // note.
    if (RozView.mode == 2 || RozView.mode == 3) {
        suiteBeep();
        return;
    }
    // A saved settlement in view: the note goes into OPIS at once, under the record's lock.
    const std::int32_t rec = roz__CurrentRec();
    std::int32_t r = rec;
    // The tests run in this order: a real record, positioned, then locked. Only after all three is
    // the cache changed, so a failure leaves it matching the record.
    if (rec <= 0 || z4go(h, rec) != 0 || z4lockWait(h, r, 2) != 0) {
        suiteBeep();
        return;
    }
    g_note.text = text;
    g_note.pending = false;
    // Unlike rozMemoWrite this passes an empty text on too, so the cache and the field follow the
    // same edit.
    z4writeText(text, h, kNoteField);
    z4flush(h);
    c7writeJ(firstLine(text), 1, h, field);
}

std::int16_t roz__TextChanged(dbHndl h, int)
{
    if (h == 0 || h != hRozlicz) return 0;
    const int field = evntI[2];
    if (field == kNoteField) rozMemoEdit(h, field);
    // Typing in either supplier field forgets the record picked from a list; otherwise
    // findSupplier would go on returning it and ignore the new text.
    if (field == 20 || field == 27) roz_chosenSupplier = 0;
    return 0;
}

// --- Printing --------------------------------------------------------------------------------

QString roz__ReportPath(const QString& suffix)
{
    // The suffix brings its own dot: base "h_roz1" with "ft." gives "h_roz1ft.vqr" in the reports
    // folder.
    const QString base = rozSettings.PlikWydruku.trimmed().isEmpty() ? kDefaultBase : rozSettings.PlikWydruku.trimmed();
    return winpath::resolve(ut7addSlash(fl4.reportsFolder)) + base + suffix + QStringLiteral("vqr");
}

QString roz__SignatureText()
{
    if ((rozSettings.ParamWydruku & 2) == 0) return QString();
    // Reads the current record of hRozlicz, so roz__Print goes to its record before calling this.
    const QString stored = z4readChars(hRozlicz, 16);
    const QString mine = a4scrambleUser();
    // Only the common length is compared, so a stored name shorter than the full scrambled one
    // still matches. Another user's name is unscrambled and gets a full stop; one's own is shown
    // as the full name, or the login name when that is blank.
    const int n = int(std::min(stored.size(), mine.size()));
    if (stored.left(n) != mine.left(n)) return a4unscrambleName(stored).trimmed() + QStringLiteral(".");
    const QString full = a4User.USERFULLNAME.trimmed();
    return full.isEmpty() ? a4User.USERNAME : full;
}

namespace {

// The report of one kind: "f." or "p." with the text printout's "t" when asked (and present).
QString chooseReport(const char* plain, const char* text)
{
    // A missing text template falls back to the plain one, whose existence is left for the caller
    // to test.
    if (rozSettings.ParamWydruku & 1) {
        const QString t = roz__ReportPath(QString::fromLatin1(text));
        if (QFileInfo::exists(t)) return t;
    }
    return roz__ReportPath(QString::fromLatin1(plain));
}

void send(forms::Label& line, const QString& verb, const QString& file, std::int32_t recNo, const QString& extra)
{
    std::int32_t flags = 0;
    QString title;
    // The title and flags are not used further; the call serves as a test of the template before
    // the report manager is contacted. Each failed step ends the sending quietly.
    if (!rp7readTitle(file, &flags, &title)) return;
    if (!rp7connect(kReportDesk, line, 15)) return;
    rp7send(line, verb, file, dbTableName(hRozlicz), recNo, extra);
}

} // namespace

void roz__Print(std::int32_t recNo)
{
    if (recNo <= 0 || hRozlicz == 0) {
        suiteBeep();
        return;
    }
    RozTblFrm* w = rozWindow();
    if (!w || !w->PrintLine) return;
    // Bit 0 means the settlement has F lines, bit 1 P lines; 3 asks for both reports.
    const int kinds = roz__Kinds(recNo, 0);
    z4go(hRozlicz, recNo);
    const QString signature = roz__SignatureText();
    const QString extra
        = signature.isEmpty() ? QString() : QStringLiteral(" <*W ") + app_ReportName(signature) + QStringLiteral("*>");
    const QString verb = rozSettings.ParamWydruku & 1 ? QStringLiteral("RP7CRTPRINT") : QStringLiteral("RP7GPRINT");
    if (kinds & 1) {
        const QString file = chooseReport("f.", "ft.");
        // A missing F template ends the whole printout with a message, whereas a missing P
        // template further down is passed over.
        if (!QFileInfo::exists(file)) {
            suiteBeep();
            ib7msg(optText("na dysku brak pliku z szablonem raportu (") + file + optText("). Wydruk nie jest możliwy!"),
                   16);
            return;
        }
        send(*w->PrintLine, verb, file, recNo, extra);
    }
    // Raised only after the early returns above, so each path from here reaches the line that
    // lowers it.
    roz_busy = true;
    bool go = true;
    if ((kinds & 3) == 3) {
        // The P report only once the report manager took the F report: a manager busy for
        // too long skips it rather than keeping every command and the close refused.
        const int r = rp7waitIdle(kReportDesk, *w->PrintLine, 15, kRozReportWaitMs);
        if (r == -20) {
            ib7msg(optText("Menedżer wydruków jest zajęty zbyt długo, wydruk pozycji KW rozliczenia został pominięty."),
                   48);
            go = false;
        } else {
            ut7waitEvents(500);
        }
    }
    if (go && (kinds & 2)) {
        const QString file = chooseReport("p.", "pt.");
        if (QFileInfo::exists(file)) send(*w->PrintLine, verb, file, recNo, extra);
    }
    roz_busy = false;
}
