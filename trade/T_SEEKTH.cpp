#include "trade/T_SEEKTH.h"

#include "trade/T3_TM.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace seekth {

constexpr int kBatch = 20;
const QString kCaption = QStringLiteral("Przeszukiwanie kartoteki towarów");

struct SeekState {
    bool open = false;
    int running = 0;
    std::int32_t next = 1;
    int hit = 0;
    QString lastText;
    int lastOptions = 0;
    int left = -1, top = 300, width = -1, height = -1;
    int options = 0;
    bool onePrice = false;
    std::function<int()> delay;
    std::function<void(std::int32_t)> onRecord;
};

SeekState& st()
{
    static SeekState s;
    return s;
}

QPointer<SeekTh> g_form;

int fieldOf(const char* name) { return hTowHurt ? z4fieldNumber(hTowHurt, QString::fromLatin1(name)) : 0; }

QString extraCaption(const char* name)
{
    QString caption;
    if (const int n = fl4extraFind(QString::fromLatin1(name))) {
        std::int16_t len = 0, index = 0;
        fl4extraField(n, caption, len, index);
    }
    return caption;
}

// The six boxes' bits.
constexpr int kBits[13] = {1, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 64, 128};

int boxOptions(const SeekTh& f)
{
    int o = 0;
    for (int i : {0, 1, 2, 3, 11, 12})
        if (f.SeekCheck[size_t(i)]->value() == 1 && (i < 4 ? f.SeekCheck[size_t(i)]->visible() : true)) o |= kBits[i];
    return o;
}

void enableSearch(SeekTh& f)
{
    if (st().running) return;
    bool field = false;
    for (int i = 0; i < 4; ++i)
        if (f.SeekCheck[size_t(i)]->visible() && f.SeekCheck[size_t(i)]->value() == 1) field = true;
    f.Key[1]->setEnabled(field && !f.Text1->text().trimmed().isEmpty());
}

void resize(SeekTh& f)
{
    if (f.windowState() == 1 || f.sizing) return;
    f.sizing = true;
    if (f.width() < 4905) f.setWidth(4905);
    if (f.height() < 3000) f.setHeight(3000);
    const int w = f.scaleWidth(), h = f.scaleHeight();
    const int keyWidth = f.Key[2]->width();
    f.Key[2]->move(w - 75 - keyWidth, h - 330);
    // The buttons at the right edge, the text box and the boxes' second column between.
    for (int i : {1, 3}) f.Key[size_t(i)]->setLeft(w - 75 - keyWidth);
    f.Text1->setWidth(std::max(900, w - 75 - keyWidth - 120 - f.Text1->left()));
    const int half = std::max(2300, (w - 75 - keyWidth - 120) / 2);
    for (int i : {1, 3, 12})
        f.SeekCheck[size_t(i)]->move(half, f.SeekCheck[size_t(i)]->top(), std::max(900, w - 75 - keyWidth - 120 - half),
                                     240);
    for (int i : {0, 2, 11}) f.SeekCheck[size_t(i)]->setWidth(half - 180);
    f.Panel0->move(75, h - 330, std::max(300, w - 150 - keyWidth - 60), f.Panel0->height());
    f.DTable->move(75, f.DTable->top(), std::max(600, w - 150), std::max(600, h - 1700));
    const int rest = f.DTable->width() - f.DTable->colWidth(0) - f.DTable->colWidth(1) - f.DTable->colWidth(3)
        - f.DTable->colWidth(4) - 150;
    if (rest > 0) f.DTable->setColWidth(2, rest);
    f.setCaption(kCaption + QStringLiteral(" (") + QString::number(hTowHurt ? z4recCount(hTowHurt) : 0)
                 + QStringLiteral(" pozycji)"));
    f.sizing = false;
}

void clearRows(SeekTh& f)
{
    forms::Grid& g = *f.DTable;
    g.setRows(1);
    g.setRows(kBatch + 1);
    g.setFixedRows(1);
}

// The hit under the grid's current row: its goods number queued for the program.
void follow(SeekTh& f)
{
    SeekState& s = st();
    if (s.running || f.following) return;
    f.following = true;
    forms::Grid& g = *f.DTable;
    const QString number = g.row() > 0 ? g.cellText(g.row(), 1).trimmed() : QString();
    if (!number.isEmpty()) {
        const int delay = s.delay ? s.delay() : 750;
        while (tim7delAction(QStringLiteral("SEEK_NRT")) > 0) { }
        tim7putDelayed(QStringLiteral("SEEK_NRT,") + number, delay);
    }
    f.following = false;
}

SeekTh& form()
{
    if (!g_form) {
        g_form = new SeekTh();
        g_form->load();
    }
    return *g_form;
}

} // namespace seekth

SeekTh::SeekTh() : Form(QStringLiteral("SeekTh"))
{
    using namespace seekth;
    setCaption(kCaption);
    setKeyPreview(true);
    Label1 = add<forms::Label>(QStringLiteral("Label1"));
    Label1->setCaption(QStringLiteral("Szukany &tekst"));
    Label1->move(120, 135, 1300, 255);
    Text1 = add<forms::TextBox>(QStringLiteral("Text1"));
    Text1->move(1440, 90, 2900, 315);
    const char* captions[4] = {"", "&Szukaj", "Następne &20", "&Zamknij (F12)"};
    for (int i = 1; i <= 3; ++i) {
        Key[size_t(i)] = add<forms::CommandButton>(QStringLiteral("Key"), i);
        Key[size_t(i)]->setCaption(QString::fromUtf8(captions[i]));
    }
    Key[1]->move(4440, 60, 1900, 375);
    Key[3]->move(4440, 480, 1900, 375);
    Key[2]->move(4440, 2970, 1900, 330);
    const QPoint places[13]
        = {{120, 480}, {2300, 480}, {120, 720}, {2300, 720}, {}, {}, {}, {}, {}, {}, {}, {120, 960}, {2300, 960}};
    for (int i : {0, 1, 2, 3, 11, 12}) {
        SeekCheck[size_t(i)] = add<forms::CheckBox>(QStringLiteral("SeekCheck"), i);
        SeekCheck[size_t(i)]->move(places[i].x(), places[i].y(), 2100, 240);
    }
    SeekCheck[0]->setCaption(QStringLiteral("Szukaj w &nazwach towarów"));
    SeekCheck[11]->setCaption(QStringLiteral("Tylko gdy &stan >0"));
    SeekCheck[12]->setCaption(QStringLiteral("Ceny detaliczne"));
    DTable = add<forms::Grid>(QStringLiteral("DTable"));
    DTable->move(75, 1290, 6360, 1600);
    Panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel0->move(75, 2970, 4300, 300);
    Panel0->setFloodType(1);
    Panel0->setFloodShowPct(true);
    Panel0->setBevelOuter(1);
    fr7setupForm(*this, 0);
    move(0, 0, 6510, 3300);

    Key[1]->onClick = [this] {
        SeekState& s = st();
        if (s.running == 1) {
            s.running = 2;
        } else if (s.running == 0) {
            sk4Search(Text1->text(), boxOptions(*this));
        }
        DTable->setFocus();
    };
    Key[2]->onClick = [this] {
        if (st().running == 0) sk4Search(QString(), st().lastOptions);
        DTable->setFocus();
    };
    Key[3]->onClick = [] { sk4Close(); };
    Text1->onChange = [this] { enableSearch(*this); };
    Text1->onKeyDown = [this](int& key, int& shift) {
        if (key == 13 && shift == 0 && Key[1]->enabled()) {
            key = 0;
            Key[1]->onClick();
        }
    };
    for (int i : {0, 1, 2, 3, 11, 12}) SeekCheck[size_t(i)]->onClick = [this] { enableSearch(*this); };
    DTable->onRowColChange = [this] { follow(*this); };
    {
        auto old = onKeyDown;
        onKeyDown = [this, old](int& key, int& shift) {
            if (key == 27 && shift == 0) { // Esc: back to the main window
                key = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != window() && w->isVisible() && w->inherits("QMainWindow")) {
                        w->activateWindow();
                        break;
                    }
                return;
            }
            if (key == 123 && shift == 0) { // F12
                key = 0;
                sk4Close();
                return;
            }
            if ((key == 39 || key == 37) && shift == 2) { // Ctrl+Right, Ctrl+Left
                forms::Grid& g = *DTable;
                const int c = g.col();
                g.setColWidth(c, key == 39 ? g.colWidth(c) + 30 : std::max(60, g.colWidth(c) - 30));
                key = 0;
                return;
            }
            if (old) old(key, shift);
        };
    }
    onLoad = [this] {
        SeekState& s = st();
        if (s.left >= 0 && s.width > 0) move(s.left, s.top, s.width, s.height);
        sk4InitGrid();
    };
    auto activated = onActivate;
    onActivate = [this, activated] {
        if (activated) activated();
        Text1->setFocus();
    };
    onResize = [this] { resize(*this); };
    onUnload = [](int&) { sk4Close(); };
}

void sk4InitGrid()
{
    using namespace seekth;
    SeekTh* f = g_form;
    if (!f) return;
    const char* fields[4] = {"", "NAZWA2", "POLE1", "POLE2"};
    for (int i = 1; i <= 3; ++i) {
        const QString caption = extraCaption(fields[i]);
        forms::CheckBox* box = f->SeekCheck[size_t(i)];
        box->setCaption(caption.isEmpty() ? QString()
                                          : QStringLiteral("Szukaj w &polu '") + caption + QLatin1Char('\''));
        box->setVisible(!caption.isEmpty());
    }
    forms::Grid& g = *f->DTable;
    g.setCols(5);
    g.setRows(kBatch + 1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    const QString name2 = extraCaption("NAZWA2");
    const QString heads[5] = {QStringLiteral("Lp"), QStringLiteral("Numer"), QStringLiteral("Nazwa"), name2,
                              QStringLiteral("Cena brutto")};
    for (int c = 0; c < 5; ++c) {
        g.setRow(0);
        g.setCol(c);
        g.setText(heads[c]);
        if (c < 4) g.setFixedAlignment(c, 2);
    }
    g.setColAlignment(4, 1);
    g.setColWidth(0, 420);
    g.setColWidth(1, 600);
    g.setColWidth(3, name2.isEmpty() ? 1 : 1210);
    g.setColWidth(4, 1020);
    g.setColWidth(2, std::max(600, g.width() - 420 - 600 - g.colWidth(3) - 1020 - 150));
    st().next = 1;
    f->SeekCheck[11]->setValue((st().options & 64) ? 1 : 0);
    if (st().onePrice) {
        f->SeekCheck[12]->setValue(0);
        f->SeekCheck[12]->setVisible(false);
    } else {
        f->SeekCheck[12]->setValue((st().options & 128) ? 1 : 0);
    }
}

void sk4Show()
{
    using namespace seekth;
    SeekState& s = st();
    SeekTh& f = form();
    if (s.open && f.visible()) {
        f.show(0);
        f.Text1->setFocus();
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (f.SeekCheck[size_t(i)]->visible()) f.SeekCheck[size_t(i)]->setValue((s.options & kBits[i]) ? 1 : 0);
    enableSearch(f);
    f.show(0);
    s.open = true;
    resize(f);
}

void sk4Close()
{
    using namespace seekth;
    SeekState& s = st();
    SeekTh* f = g_form;
    if (!s.open || !f) return;
    if (f->windowState() == 0) {
        s.left = f->left();
        s.top = f->top();
        s.width = f->width();
        s.height = f->height();
    }
    s.options = boxOptions(*f);
    if (s.running) s.running = 2;
    f->hide();
    s.open = false;
}

void sk4ReadIni(const QString& file, const QString& section)
{
    using namespace seekth;
    SeekState& s = st();
    auto get = [&](const char* key, int def) {
        return int(ut7val(ut7iniGet(section, QString::fromUtf8(key), QString::number(def), file)));
    };
    s.left = get("StPozycjaX", forms::Screen::width() / 8);
    s.top = get("StPozycjaY", 300);
    s.width = get("StSzerokość", forms::Screen::width() / 3);
    s.height = get("StWysokość", forms::Screen::height() / 4);
    s.options = get("StOpcje", 0);
}

void sk4WriteIni(const QString& file, const QString& section)
{
    using namespace seekth;
    sk4Close();
    const SeekState& s = st();
    if (s.width <= 0) return; // never read nor shown
    auto put = [&](const char* key, int v) { ut7iniPut(section, QString::fromUtf8(key), QString::number(v), file); };
    put("StPozycjaX", s.left);
    put("StPozycjaY", s.top);
    put("StSzerokość", s.width);
    put("StWysokość", s.height);
    put("StOpcje", s.options);
}

void sk4ShowHit(int row, Money stock, int options)
{
    using namespace seekth;
    SeekTh* f = g_form;
    const dbHndl h = hTowHurt;
    if (!f || !h) return;
    forms::Grid& g = *f->DTable;
    if (row < 1 || row >= g.rows()) return;
    QString name = z4readStr(h, fieldOf("NAZWA"));
    if (stock > Money()) name += QStringLiteral("  (") + stock.toText() + QLatin1Char(')');
    const int name2 = fieldOf("NAZWA2");
    const double price = z4readDouble(h, fieldOf((options & 128) ? "CENADETB" : "CENAB"));
    const QString cells[5] = {QString::number(st().hit), z4readStr(h, fieldOf("NRT")), name,
                              name2 > 0 ? z4readStr(h, name2) : QString(), fm4money(fmValue(price))};
    for (int c = 0; c < 5; ++c) {
        g.setRow(row);
        g.setCol(c);
        g.setText(cells[c]);
    }
}

void sk4Search(const QString& textIn, int optionsIn)
{
    using namespace seekth;
    SeekState& s = st();
    SeekTh* f = g_form;
    const dbHndl h = hTowHurt;
    if (s.running || !f || !h) return;
    const QString text = textIn.trimmed();
    if (!text.isEmpty()) {
        f->Panel0->setFloodPercent(0);
        s.next = 1;
        s.hit = 0;
        s.lastText = cp1250::upperText(text);
        s.lastOptions = optionsIn;
    }
    if (s.lastText.isEmpty()) return;
    const int options = s.lastOptions;
    forms::WaitCursor hourglass;
    f->Key[1]->setCaption(QStringLiteral("&Stop"));
    f->Key[1]->setEnabled(true);
    f->Key[2]->setEnabled(false);
    s.running = 1;
    clearRows(*f);
    int fields[4] = {0, 0, 0, 0};
    const char* names[4] = {"NAZWA", "NAZWA2", "POLE1", "POLE2"};
    for (int i = 0; i < 4; ++i)
        if (options & kBits[i]) fields[i] = fieldOf(names[i]);
    const std::int32_t n = z4recCount(h);
    const std::int32_t every = std::max<std::int32_t>(1, n / 100);
    int batch = 0;
    bool positioned = true;
    std::int32_t rec = s.next;
    std::int32_t last = s.next - 1;
    for (; rec <= n; ++rec) {
        last = rec;
        if (z4go(h, rec) != 0) {
            positioned = false;
        } else if (z4deleted(h) == 0) {
            bool hit = false;
            for (int i = 0; i < 4 && !hit; ++i)
                if (fields[i] > 0 && cp1250::upperText(z4readStr(h, fields[i])).contains(s.lastText)) hit = true;
            Money stock;
            if (hit && (options & 64)) {
                Money available;
                const std::int32_t id = z4readLong(h, fieldOf("IDT"));
                if (tm4StanAll(fl4.branchId, id, available, stock) == 0 && stock <= Money())
                    hit = false;
                else if (stock < Money())
                    stock = Money();
                z4go(h, rec);
            }
            if (hit) {
                ++batch;
                ++s.hit;
                sk4ShowHit(batch, stock, options);
            }
        }
        if (s.onRecord) s.onRecord(rec);
        if (rec % every == 0) {
            const int pct = int(std::min<std::int64_t>(100, std::int64_t(rec) * 100 / n));
            f->Panel0->setFloodPercent(pct);
            if (f->windowState() == 1) f->setCaption(QStringLiteral("Szukam - %1%").arg(pct));
        }
        if (rec % 10 == 0) QApplication::processEvents();
        if (s.running == 2 || batch >= kBatch || !g_form) break;
    }
    if (!g_form) return;
    s.next = last + 1;
    if (batch >= kBatch || !positioned) suiteBeep();
    f->Key[1]->setCaption(QStringLiteral("&Szukaj"));
    f->DTable->setRow(1);
    f->DTable->setCol(2);
    if (s.next > n) {
        f->Panel0->setFloodPercent(100);
        if (f->windowState() == 1) f->setCaption(QStringLiteral("Szukam - 100%"));
        f->Key[2]->setEnabled(false);
    } else {
        f->Key[2]->setEnabled(true);
    }
    s.running = 0;
    enableSearch(*f);
}

void sk4setOnePrice(bool on) { seekth::st().onePrice = on; }
void sk4setDelaySource(std::function<int()> delay) { seekth::st().delay = std::move(delay); }
SeekTh* sk4Form() { return seekth::g_form; }
int sk4Options() { return seekth::st().options; }
int sk4Running() { return seekth::st().running; }

namespace sk4seam {
void onRecord(std::function<void(std::int32_t)> look) { seekth::st().onRecord = std::move(look); }
void resetForTests()
{
    auto& s = seekth::st();
    const bool onePrice = s.onePrice;
    auto delay = s.delay;
    s = seekth::SeekState();
    s.onePrice = onePrice;
    s.delay = delay;
    if (seekth::g_form) {
        seekth::g_form->hide();
        delete seekth::g_form.data();
    }
}
} // namespace sk4seam
