#pragma once
// Shared set-up of the framework extensions' tests: the grid tests' table window and
// engine (views/tests/views_fixture.h), the framework's pictures, a goods table, and a
// program hook that does what the goods program's does for these windows: commands of
// form 3 go to the filter builder, those of form 6 to DefZest, and the filter macros
// are answered (!VAT by its rate number, #PRODSEL by the current goods item's producer
// letter).

#include "uiext/DefZest.h"
#include "uiext/MV_G4IO.h"
#include "uiext/MV_Q1.h"
#include "uiext/Q1BuildFrm.h"
#include "uiext/BQ_PARSE.h"

#include "views/tests/views_fixture.h"

#include "data/BQ_FILE.h"
#include "ui/FBmpFrm.h"
#include "ui/formseam.h"

#include <QDir>
#include <QFile>

namespace uiexttest {

// The goods of the tests: name, net price, VAT rate number and producer.
inline const FIELD4INFO kGoods[] = {
    {"NAZWA", 'C', 25, 0, 0}, {"CENA", 'N', 9, 2, 0}, {"VAT", 'N', 2, 0, 0},
    {"PROD", 'N', 7, 0, 0},   {nullptr, 0, 0, 0, 0},
};

struct Goods {
    const char* name;
    const char* price;
    int vat;
    int producer;
};

// The producers' selection letters by producer number.
inline QChar producerLetter(int producer)
{
    switch (producer) {
        case 1: return u'A';
        case 2: return u'B';
        case 3: return u'X';
        default: return QChar(31);
    }
}

// VAT rate numbers by their text.
inline int vatRate(const QString& text)
{
    if (text.trimmed() == QLatin1String("22")) return 3;
    if (text.trimmed() == QLatin1String("7")) return 2;
    return 0;
}

class UiextTest : public viewstest::ViewsTest {
protected:
    dbHndl hGoods = 0;
    QStringList macrosAsked;

    void SetUp() override
    {
        viewstest::ViewsTest::SetUp();
        fbm7load();
        q1LoadPictures();
        q1ResetForTests();
        u4g4ioResetForTests();
        fr7seam::enable();
        fl4.localFolder = tables.folder() + QStringLiteral("/TEMP/");
        during = [this](int code) { program(code); };
    }

    void TearDown() override
    {
        fr7seam::disable();
        q1ResetForTests();
        u4g4ioResetForTests();
        viewstest::ViewsTest::TearDown();
    }

    void program(int code)
    {
        if (code == EVNT_COMMAND) {
            auto* c = qobject_cast<forms::Control*>(evntO[0]);
            if (!c) return;
            if (evntI[1] == 3) q1Command(*c);
            if (evntI[1] == 6) u4zestCommand(evntS[0] == QLatin1String("=OK") ? 10 : c->index());
        } else if (code == EVNT_FILTER_TEXT) {
            const QString call = evntS[0];
            macrosAsked << call;
            const QString name = call.section(u'(', 0, 0).trimmed().toUpper();
            if (name == QLatin1String("!VAT"))
                evntS[1] = QStringLiteral("VAT=%1").arg(vatRate(prs4Arg(call, 1)));
            else if (name == QLatin1String("#PRODSEL"))
                evntS[1]
                    = QLatin1Char('\'') + producerLetter(z4readText(hGoods, 4).trimmed().toInt()) + QLatin1Char('\'');
            else
                evntS[1] = QChar(0x00AB) + call.section(u'(', 0, 0) + QStringLiteral("»?");
        }
    }

    dbHndl makeGoods(const std::vector<Goods>& goods)
    {
        hGoods = tables.create("TOW_HURT", kGoods);
        if (hGoods == 0) return 0;
        DATA4* d = dbData(hGoods);
        for (const Goods& g : goods) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            z4writeStr(QString::fromUtf8(g.name), hGoods, 1);
            z4writeText(QString::fromLatin1(g.price), hGoods, 2);
            z4writeText(QString::number(g.vat), hGoods, 3);
            z4writeText(QString::number(g.producer), hGoods, 4);
            cb::d4append(d);
        }
        cb::d4flush(d);
        cb::d4unlock(d);
        z4top(hGoods);
        return hGoods;
    }

    // The names of the goods that pass the table's filter, walked as a grid walks.
    QStringList walkNames(dbHndl h)
    {
        QStringList names;
        for (int r = z4top(h); r == 0; r = z4skip(h, 1)) names << z4readStr(h, 1);
        return names;
    }

    QByteArray defFile() const
    {
        QFile f(u4defFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeDefFile(const QByteArray& bytes)
    {
        QFile f(u4defFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

// The file's pieces: a 16-bit number and a text.
inline QByteArray i16(int v)
{
    QByteArray b;
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
    return b;
}
inline QByteArray text(const QByteArray& cp1250) { return i16(int(cp1250.size())) + cp1250; }
inline QByteArray record(const char* tag, const QByteArray& body) { return text(tag) + i16(int(body.size())) + body; }

} // namespace uiexttest
