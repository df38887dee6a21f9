/*
 * Drives the report manager over a control link held by a label: finds or starts it, opens the
 * command topic, checks that it is idle and pokes a report command. rp7probe comes first, since it
 * stores the program name and the connected flag that rp7linkCommand and rp7send rely on. The
 * label's caption carries the data both ways: a request fills it with the manager's state, and
 * rp7send puts the command there before the poke. The rest packs a table's selection into command
 * text, unpacks it again, and reads report titles.
 */
#include "ui/DDE_RDSK.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/links.h"
#include "platform/system/sysclock.h"
#include "platform/system/sysproc.h"
#include "platform/text/cp1250.h"
#include "report/model/report_title.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QUrl>

namespace {

// Set by each probe and used later to build the command topic, so a link command goes to the
// program probed last.
QString g_program;
bool g_connected = false;

// The line break of the report link's messages (line feed first).
const QString kBreak = QStringLiteral("\n\r");

QString caller() { return forms::linkApplication(); }

QString withoutPrint()
{
    return QStringLiteral("Aplikacja '") + ut7ownSection()
        + QStringLiteral("' będzie działała poprawnie lecz nie będzie możliwy ani podgląd, ani wydruk raportów i "
                         "innych informacji.");
}

void error5002()
{
    ib7error(5002,
             caller() + QStringLiteral(" !!!") + kBreak
                 + QStringLiteral("Proszę zamknąć niepotrzebne okna - Twój system jest za mały na pracę z tyloma "
                                  "aplikacjami na raz.")
                 + kBreak + withoutPrint(),
             QString());
}

// The manual link of the presence test; every step is tried, any failure fails it.
bool manualPlug(forms::ControlLink& l, const QString& program)
{
    bool ok = true;
    (void)l.setLinkMode(0);
    l.setLinkTopic(program + QStringLiteral("|PlugT"));
    // The call stands left of the && so that it still runs when an earlier step has failed.
    ok = l.setLinkItem(QStringLiteral("Plug")).isOk() && ok;
    ok = l.setLinkMode(2).isOk() && ok;
    return ok;
}

// How long a report manager started by the probe is waited for to answer.
constexpr std::int64_t kStartedAnswerMs = 20000;

} // namespace

// The outcome is left in g_connected, which is cleared first and set only at the end; every early
// return therefore means no connection. The flags are bits: 15 holds both 2 (start the program)
// and 8 (report a missing file).
void rp7probe(const QString& program, forms::Label& label, std::int16_t flags)
{
    // 1.
    g_connected = false;
    g_program = program;
    forms::ControlLink& l = forms::link(label);
    // 2.
    if (!manualPlug(l, program)) {
        // 3.
        if (flags == 0) return;
        const QString folder = pl7programFolder();
        if (!sysproc::programExists(folder, program)) {
            if (flags & 8)
                ib7error(5001,
                         QStringLiteral("'") + program + QStringLiteral(".EXE'  nie ma w katalogu: '") + folder
                             + QStringLiteral("\\' !!") + kBreak + withoutPrint(),
                         QString());
            return;
        }
        const auto startFailed = [] {
            ib7error(5004,
                     caller() + QStringLiteral(" !!!") + kBreak
                         + QStringLiteral("Problemy z uruchomieniem Menedżera raportów...") + kBreak + withoutPrint()
                         + kBreak + kBreak + QStringLiteral("Proszę ewentualnie ponowić próbę wydruku..."),
                     QString());
        };
        // Stays 0 unless this call starts the program; further down that tells a silent failure
        // from one worth waiting for.
        qint64 pid = 0;
        if (flags & 2) {
            if (!sysproc::startProgram(folder, program, QStringList(), &pid)) {
                startFailed();
                return;
            }
            // Pending events are handled, but user input is held back so that a key or click
            // cannot start another action in the middle of the probe.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            ut7waitForPeer(1000);
        }
        // 4. A report manager just started on a loaded machine may take longer than the first
        // second to answer: while its process runs it is asked again for a while, so that the
        // print the user asked for is not dropped without a word; one that never answers is
        // told as a failed start.
        if (!l.setLinkMode(2)) {
            // Nothing was started here, so there is no process to wait for and no failed start to
            // report.
            if (pid == 0) return;
            const std::int64_t end = sysclock::tickMs() + kStartedAnswerMs;
            for (;;) {
                // Gives up as soon as the process has ended or the 20000 ms are over; at 250 ms a
                // round that is about 80 attempts.
                if (!sysproc::running(pid) || sysclock::tickMs() >= end) {
                    startFailed();
                    return;
                }
                ut7waitForPeer(250);
                if (l.setLinkMode(2)) break;
            }
        }
    }
    // 5.
    (void)l.setLinkMode(0);
    g_connected = true;
}

bool rp7connected() { return g_connected; }

// Moves the label from the probe's topic to the command topic, for example "reportdesk|DDETalk".
// The link is set to mode 0 before the topic changes and to mode 2 once the item is named.
bool rp7linkCommand(forms::Label& label, const QString& item)
{
    if (!g_connected) return false;
    forms::ControlLink& l = forms::link(label);
    (void)l.setLinkMode(0);
    l.setLinkTopic(g_program + QStringLiteral("|DDETalk"));
    if (l.setLinkItem(item) && l.setLinkMode(2)) return true;
    error5002();
    return false;
}

bool rp7isIdle(forms::Label& label)
{
    // The request brings the manager's current state into the caption, so it has to come before
    // the comparison with "?".
    if (!forms::link(label).linkRequest()) {
        error5002();
        return false;
    }
    if (label.caption() == QLatin1String("?")) return true;
    ib7show(80, QStringLiteral("Menedżer raportów zajęty !!"),
            QStringLiteral("Menedżer raportów jest zajęty wydrukiem innego raportu.") + kBreak
                + QStringLiteral("Proszę poczekać, aż zostanie wydrukowany poprzedni raport lub zamknąć okno podglądu "
                                 "raportu."));
    return false;
}

bool rp7connect(const QString& program, forms::Label& label, std::int16_t flags)
{
    // The probe returns nothing; its failure shows in the next step, which refuses to link while
    // g_connected is false.
    rp7probe(program, label, flags);
    if (!rp7linkCommand(label, QStringLiteral("PrCommand"))) return false;
    return rp7isIdle(label);
}

int rp7checkReady(const QString& program, forms::Label& label, std::int16_t flags)
{
    rp7probe(program, label, flags);
    if (!rp7linkCommand(label, QStringLiteral("PrCommand"))) return 0;
    (void)forms::link(label).linkRequest();
    // Unlike rp7isIdle this shows no busy box, so rp7waitIdle can call it repeatedly without
    // disturbing the user.
    return label.caption() == QLatin1String("?") ? 1 : -20;
}

// The limit is checked after an attempt, so there is at least one even with limitMs 0, and the
// wait can overrun. With 2500 and full one-second waits, a busy manager is asked at about 0, 1000,
// 2000 and 3000 ms before -20 is returned. A lost link (0) ends the loop at once.
int rp7waitIdle(const QString& program, forms::Label& label, std::int16_t flags, std::int64_t limitMs)
{
    const std::int64_t end = sysclock::tickMs() + limitMs;
    for (;;) {
        const int r = rp7checkReady(program, label, flags);
        if (r != -20) return r;
        if (sysclock::tickMs() >= end) return -20;
        ut7waitForPeer(1000);
    }
}

bool rp7send(forms::Label& label, const QString& verb, const QString& report, const QString& alias, std::int32_t record,
             const QString& extra)
{
    if (!g_connected) return false;
    // The command's fields are separated by "," and closed by ">": a path or an alias
    // that holds either would shift them, and the report manager would print something
    // else than asked.
    for (const QString& field : {report, alias}) {
        if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('>'))) {
            ib7show(16, QStringLiteral("Nie można zlecić wydruku raportu."),
                    QStringLiteral("Ścieżka raportu lub nazwa tabeli zawiera znak ',' albo '>': '") + field
                        + QStringLiteral("'. Proszę zmienić nazwę pliku lub folderu raportu."));
            return false;
        }
    }
    // The "Spy" label is optional: it reads "x" while the poke runs and "8" afterwards, whether or
    // not the poke succeeded.
    auto* spy = label.parentForm().get<forms::Label>(QStringLiteral("Spy"));
    if (spy) spy->setCaption(QStringLiteral("x"));
    label.setCaption(QStringLiteral("<R ") + verb + QLatin1Char(',') + report + QStringLiteral(" ,") + alias
                     + QLatin1Char(',') + QString::number(record) + QLatin1Char(',') + caller() + QStringLiteral(",0> ")
                     + extra);
    const bool poked = forms::link(label).linkPoke().isOk();
    if (spy) spy->setCaption(QStringLiteral("8"));
    return poked;
}

namespace {

// The order must match the values arrays of rp7selectionText and rp7selectionOf, which pair keys
// and fields by index.
const char* const kSelectionKeys[] = {"LPORZADEK", "LOD", "LDO", "LFILTR"};

// Percent encoding yields plain ASCII, so the Latin-1 conversions lose nothing; a key "A*>"
// travels as "A%2A%3E".
QString encoded(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }
QString decoded(const QString& v) { return QUrl::fromPercentEncoding(v.toLatin1()); }

} // namespace

QString rp7selectionText(const Rp7Selection& s)
{
    const QString* values[] = {&s.tag, &s.from, &s.upper, &s.filter};
    QString out;
    for (int i = 0; i < 4; ++i)
        if (!values[i]->isEmpty())
            out += QStringLiteral("<*") + QLatin1String(kSelectionKeys[i]) + QLatin1Char(' ') + encoded(*values[i])
                + QStringLiteral("*>");
    return out;
}

Rp7Selection rp7selectionOf(const QString& command)
{
    Rp7Selection s;
    QString* values[] = {&s.tag, &s.from, &s.upper, &s.filter};
    for (int i = 0; i < 4; ++i) {
        const QString open = QStringLiteral("<*") + QLatin1String(kSelectionKeys[i]) + QLatin1Char(' ');
        const qsizetype at = command.indexOf(open);
        if (at < 0) continue;
        const qsizetype from = at + open.size();
        const qsizetype end = command.indexOf(QStringLiteral("*>"), from);
        // Trimmed before decoding: blanks around the section's text go, while blanks belonging to
        // a key are still "%20" and survive. A section without its closing mark leaves the field
        // empty.
        if (end >= 0) *values[i] = decoded(command.mid(from, end - from).trimmed());
    }
    return s;
}

QString app_ReportName(const QString& name)
{
    QString r = name;
    r.remove(QLatin1Char('<'));
    r.remove(QLatin1Char('>'));
    r.remove(QLatin1Char('*'));
    return r;
}

bool rp7readTitle(const QString& path, std::int32_t* flags, QString* title)
{
    std::string text;
    std::uint32_t word = 0;
    // On failure neither output is touched; on success a null pointer skips that value.
    if (!ReadReportTitle(QFile::encodeName(path).toStdString(), text, &word)) return false;
    if (title) *title = cp1250::toUnicode(text.data(), text.size());
    if (flags) *flags = static_cast<std::int32_t>(word);
    return true;
}

void rp7resetForTests()
{
    g_program.clear();
    g_connected = false;
}
