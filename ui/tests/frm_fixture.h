#pragma once
// Shared set-up of the form dispatch tests: an offscreen application, fresh framework
// state, and a hook that records every event with the parameters it cares about.

// The form headers use QWidget inline without including it.
#include <QApplication>
#include <QWidget>

#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"

#include <QPainter>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace uitest {

struct Raised {
    int code = 0;
    QString s0, s1, s2, s3;
    int i1 = 0;
    QObject* o0 = nullptr;
    QObject* f0 = nullptr;
};

class FrmTest : public ::testing::Test {
protected:
    std::vector<Raised> events;
    std::map<int, int> answer; // code -> result
    std::function<void(int code)> during; // runs inside the hook
    QStringList messages; // plain messages shown
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        tim7resetForTests();
        fr7resetForTests();
        sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        setPlainMessageProc([this](const QString& t) { messages << t; });
        registerProgram(
            [this](int16& code, int16&, int16&, int16& result) {
                result = 0;
                Raised r;
                r.code = code;
                r.s0 = evntS[0];
                r.s1 = evntS[1];
                r.s2 = evntS[2];
                r.s3 = evntS[3];
                r.i1 = evntI[1];
                r.o0 = evntO[0];
                r.f0 = evntF[0];
                events.push_back(r);
                if (during) during(code);
                auto it = answer.find(code);
                if (it != answer.end()) result = int16(it->second);
            },
            [this] { ++ends; });
        cr7init(19);
        kb7init(19);
    }

    void TearDown() override
    {
        setPlainMessageProc(nullptr);
        forms::testing::processEvents();
    }

    QList<int> codes() const
    {
        QList<int> r;
        for (const Raised& e : events) r << e.code;
        return r;
    }
    const Raised* last(int code) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }
    int count(int code) const
    {
        int n = 0;
        for (const Raised& e : events) n += e.code == code;
        return n;
    }
};

// An image strip of rows x cols cells of 20 x 20 pixels, each cell a different grey.
inline QPixmap stripPixmap(int rows, int cols)
{
    QPixmap p(cols * 20, rows * 20);
    QPainter g(&p);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) g.fillRect(c * 20, r * 20, 20, 20, QColor(10 * (r * cols + c), 0, 0));
    return p;
}

inline std::string str(const QString& s) { return s.toStdString(); }

} // namespace uitest
