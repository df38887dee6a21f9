/*
 * Builds a fresh grid engine for each test and gives the test ways to drive and observe it. SetUp
 * clears the shared state, fixes the clock and installs the event hook. A test then makes a table
 * with makeDocs, describes its columns with declareDocs and shows it with paintDocs, in that
 * order, since the later steps need the handle and the definition from the earlier ones. What the
 * engine raises is collected in events, while cell and hasPicture read back what the grid holds.
 * Peer adds a second process working on the same files.
 */
#pragma once
// Shared set-up of the grid engine's tests: an offscreen application, fresh framework
// state, an engine over real tables in a temporary folder, a table window with one
// grid and its companions, and a hook that records every event.

#include <QApplication>
#include <QWidget>

#include "views/MV_G4.h"
#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/BQ_FMT.h"
#include "data/CB_N4.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/tests/z4_helper.h"
#include "platform/engine/c4.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/picture.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace viewstest {

// The picture that marks deleted rows: a red cross.
inline QPixmap crossPicture()
{
    QPixmap p(11, 11);
    // A new pixmap has undefined contents, so it is cleared before the cross is drawn.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(200, 0, 0), 2));
    g.drawLine(2, 2, 9, 9);
    g.drawLine(9, 2, 2, 9);
    return p;
}

// A table window: for each grid index n (from `first` on) the grid DTable(n) with its
// cell editor, skip bar, first/last buttons and hidden handle label; once the DelMark
// picture, a status line grid and the activity sign.
class TableWindow : public forms::Form {
public:
    // Control indexes run from first to first + grids - 1, but the vectors below count from 0:
    // with first = 3, grid[0] is DTable(3).
    explicit TableWindow(int grids = 1, int first = 0) : forms::Form(QStringLiteral("MVTblFrm"))
    {
        setCaption(QStringLiteral("Dokumenty sprzedaży"));
        move(0, 0, 9600, 5760);
        for (int n = first; n < first + grids; ++n) {
            auto* g = add<forms::Grid>(QStringLiteral("DTable"), n);
            g->setTag(QStringLiteral("T"));
            g->move(60, 60, 8880, 4800);
            grid.push_back(g);
            auto* e = add<forms::MaskEdBox>(QStringLiteral("TEdit"), n);
            e->setTag(QStringLiteral("E"));
            e->setVisible(false);
            add<forms::TextBox>(QStringLiteral("TEdBack"), n)->setVisible(false);
            auto* s = add<forms::VScrollBar>(QStringLiteral("SSkip"), n);
            // The bar fills the gap between the two buttons to the right of the grid: 60 + 8880 =
            // 8940 across, and from 60 + 300 = 360 down to 360 + 4200 = 4560.
            s->move(8940, 360, 255, 4200);
            s->setMin(0);
            s->setMax(1000);
            s->setLargeChange(10);
            skip.push_back(s);
            auto* top = add<forms::Image>(QStringLiteral("BTop"), n);
            top->move(8940, 60, 255, 300);
            auto* bottom = add<forms::Image>(QStringLiteral("BBottom"), n);
            bottom->move(8940, 4560, 255, 300);
            auto* h = add<forms::Label>(QStringLiteral("TblHndl"), n);
            h->setVisible(false);
            handle.push_back(h);
        }
        delMark = add<forms::Image>(QStringLiteral("DelMark"));
        delMark->setVisible(false);
        delMark->setPicture(crossPicture());
        status = add<forms::Grid>(QStringLiteral("StatusLine"));
        status->move(60, 4920, 8400, 300);
        status->setRows(1);
        status->setFixedRows(0);
        status->setFixedCols(0);
        status->setScrollBars(0);
        add<forms::Label>(QStringLiteral("dm7ctrl"))->setVisible(false);
        find = add<forms::TextBox>(QStringLiteral("TFind"));
        find->move(60, 5280, 3000, 300);
        sign = add<forms::Label>(QStringLiteral("Spy"));
        sign->move(8520, 4920, 420, 300);
        sign->setAlignment(2);
    }
    // The three vectors run in parallel, one entry per grid. The pointers are borrowed from the
    // form and must not be used once the window is gone.
    std::vector<forms::Grid*> grid;
    std::vector<forms::VScrollBar*> skip;
    std::vector<forms::Label*> handle;
    forms::Image* delMark = nullptr;
    forms::Grid* status = nullptr;
    forms::Label* sign = nullptr;
    forms::TextBox* find = nullptr;
};

// One event as the hook saw it. The arguments are copied by value, so later changes to the
// engine's event arrays leave the record alone.
struct Raised {
    int code = 0;
    int source = 0;
    int handle = 0;
    std::array<int16, 16> i{};
    std::int32_t l0 = 0;
    QString s0, s3, s4;
};

// The documents table of the tests: number, contractor, amount (money) and date.
inline const FIELD4INFO kDocs[] = {
    {"NR", 'C', 10, 0, 0},   {"NAME", 'C', 30, 0, 0}, {"AMT", 'N', 12, 2, 0},
    {"DDATE", 'D', 8, 0, 0}, {nullptr, 0, 0, 0, 0},
};
// UPPER makes the order of numbers and names ignore case, and DTOS turns a date into year, month,
// day text, whose character order is date order. The row of nulls ends the list.
inline const TAG4INFO kDocsTags[] = {
    {"NR", "UPPER(NR)", "", 0, 0},
    {"NAME", "UPPER(NAME)", "", 0, 0},
    {"DDATE", "DTOS(DDATE)", "", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

// Pads with zeros to six digits, so 7 gives FV000007 and text order matches record order up to
// 999999.
inline QString docNumber(int i) { return QStringLiteral("FV%1").arg(i, 6, 10, QChar('0')); }

// Base of the grid tests. A test fills answer and during before it acts, then inspects events,
// plain and ends afterwards.
class ViewsTest : public ::testing::Test {
protected:
    std::vector<Raised> events;
    std::map<int, int> answer; // code -> result
    std::function<void(int code)> during; // runs inside the hook
    QStringList plain; // plain messages
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        tim7resetForTests();
        fr7resetForTests();
        g4resetForTests();
        tbldefseam::reset();
        u4resetAll();
        n4resetForTests();
        fm4resetForTests();
        fm4initFormats();
        ib7seam::enable();
        // A fixed clock keeps results that depend on the current date or time the same on every
        // run.
        sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        setPlainMessageProc([this](const QString& t) { plain << t; });
        registerProgram(
            [this](int16& code, int16& source, int16& handle, int16& result) {
                // An event whose code is not in the answer map gets 0.
                result = 0;
                Raised r;
                r.code = code;
                r.source = source;
                r.handle = handle;
                r.i = evntI;
                r.l0 = evntL[0];
                r.s0 = evntS[0];
                r.s3 = evntS[3];
                r.s4 = evntS[4];
                // Recorded before during runs, so that callback already finds the current event at
                // the end of the list. The answer is looked up after it, so the callback can still
                // choose the result of this very event.
                events.push_back(r);
                if (during) during(code);
                auto it = answer.find(code);
                if (it != answer.end()) result = int16(it->second);
            },
            [this] { ++ends; });
    }

    void TearDown() override
    {
        // The window goes first, while the engine state, the message receiver and the box seam
        // that its closing may need are still in place.
        window.reset();
        g4resetForTests();
        setPlainMessageProc(nullptr);
        spy7setLabel(nullptr);
        ib7seam::disable();
        forms::testing::processEvents();
    }

    int count(int code) const
    {
        int n = 0;
        for (const Raised& r : events) n += r.code == code;
        return n;
    }

    // The documents table with n records: FV000001.., names, amounts i * 12.5, dates
    // from 1 January 2026 on; record 4 is marked deleted when `deleteFourth`.
    dbHndl makeDocs(int n, bool deleteFourth = false)
    {
        const dbHndl h = tables.create("DOCS", kDocs, kDocsTags);
        if (h == 0) return 0;
        // The file knows field 3 only as a number with two decimals. Its kind in the slot is set
        // here, before any amount is written.
        dbFields[h][3].kind = QStringLiteral("NŁ ");
        DATA4* d = dbData(h);
        const char* names[] = {"Hurtownia Spożywcza Łódź", "Piekarnia Źdźbło", "Zakład Usług Ślusarskich",
                               "Auto-Części Gdańsk", "Sprzedaż detaliczna"};
        for (int i = 1; i <= n; ++i) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            // Fields are addressed by number from 1, in the order of kDocs.
            z4writeStr(docNumber(i), h, 1);
            // Record 1 takes the second name and record 5 the first, after which the names repeat,
            // so five or more records are needed to see them all.
            z4writeStr(QString::fromUtf8(names[i % 5]), h, 2);
            // Gives i * 12.5 without floating point: for 3 it is 36 + 1 with "50", so 37,50, and
            // for 4 it is 48 + 2 with "00", so 50,00.
            z4writeText(QStringLiteral("%1,%2").arg(i * 12 + i / 2).arg(i % 2 ? "50" : "00"), h, 3);
            // The offset is the record number, so record 1 is dated 2 January 2026. Record 365
            // wraps to 1 January, and from there dates no longer rise with record numbers.
            z4writeDate(fm4addDays(u"20260101", i % 365), h, 4);
            cb::d4append(d);
        }
        // With fewer than four records there is nothing to mark, and the flag has no effect.
        if (deleteFourth && n >= 4) {
            cb::d4go(d, 4);
            cb::d4delete(d);
        }
        // Flushed before the lock is released, so another workstation that gets the lock finds the
        // records written.
        cb::d4flush(d);
        cb::d4unlock(d);
        z4top(h);
        return h;
    }

    // Definition 1 of the documents table: the four fields.
    void declareDocs(dbHndl h, int def = 1, int fixedCols = 1)
    {
        // Must come first: it makes def the current definition, and u4addCol names no definition
        // but adds to the current one.
        u4newTblDef(h, def, fixedCols, 2, QStringLiteral("Dokumenty"));
        u4addCol(1, 1200, QStringLiteral("Numer"), QString());
        u4addCol(2, 3300, QStringLiteral("Kontrahent"), QString());
        u4addCol(3, 1500, QStringLiteral("Wartość"), QString());
        u4addCol(4, 1300, QStringLiteral("Data <T0>"), QString());
    }

    TableWindow& showWindow(int grids = 1)
    {
        // Replaces any earlier window, so pointers into the old one become invalid. A test that
        // wants other control indexes sets firstGrid before this call.
        window = std::make_unique<TableWindow>(grids, firstGrid);
        fr7setupForm(*window, 1);
        window->show();
        // Lets the pending show and paint events run, so the caller gets a window that has
        // settled.
        forms::testing::processEvents();
        return *window;
    }

    // Shows the window and a live table of the documents table on grid 0.
    g4tHandle paintDocs(dbHndl h, int kind = 1)
    {
        // A window the test has already shown is reused, which lets it call showWindow(2) first
        // and still paint on the first grid.
        TableWindow& w = window ? *window : showWindow();
        // Definition 1 is the one painted, so the test has to declare it beforehand.
        std::int16_t def = 1;
        return u4paintTable(h, w.grid[0], def, kind);
    }

    QString cell(int row, int col)
    {
        forms::Grid* g = window->grid[0];
        // The text is read through the grid's current cell, so the cell is moved and then put
        // back. The guard lasts until the return and so covers the restoring moves as well.
        G4Suppress s(1);
        const int r = g->row(), c = g->col();
        g->setRow(row);
        g->setCol(col);
        const QString t = g->text();
        g->setRow(r);
        g->setCol(c);
        return t;
    }
    bool hasPicture(int row, int col)
    {
        forms::Grid* g = window->grid[0];
        G4Suppress s(1);
        const int r = g->row(), c = g->col();
        g->setRow(row);
        g->setCol(col);
        const bool p = !g->picture().isNull();
        g->setRow(r);
        g->setCol(c);
        return p;
    }

    // Declared before the window, so it is destroyed after it.
    z4test::Tables tables;
    std::unique_ptr<TableWindow> window;
    int firstGrid = 0; // the index of the window's first grid
};

// A second workstation: its own engine over the same table files, driven line by line
// (views_peer).
class Peer {
public:
    Peer() { EXPECT_TRUE(p_.start(QStringLiteral("views_peer"))); }
    ~Peer()
    {
        // A peer that never started or has already ended is left alone. The quit command is sent
        // without waiting for an answer because the peer leaves its loop without writing one.
        if (p_.running()) {
            p_.send(QStringLiteral("quit"));
            p_.finish();
        }
    }
    // Sends one command and takes its one-line answer. Trimming removes the line end, but also
    // blanks at either end of a field's text.
    QString ask(const QString& line) { return p_.ask(line).trimmed(); }

private:
    testsupport::PeerProcess p_;
};

} // namespace viewstest
