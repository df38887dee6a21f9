#pragma once
// The report manager in a test binary: a program folder of its own with its settings
// file, a reports folder with report files made by the report builder, a recording
// wrapper around the real engine and a list of printers.

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/MV_PRNT.h"
#include "programs/reportdesk/RP_DLL.h"

#include "data/BQ_FILE.h"
#include "data/CB_COUNT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"

#include "platform/engine/c4.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/files.h"
#include "platform/text/cp1250.h"
#include "report/engine/report_builder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

// A record appended to a table of the fixture folder: each value into the named field (a
// text, a whole number, a number, or for DATA a "yyyymmdd" date).
using Values = std::initializer_list<std::pair<const char*, QVariant>>;
inline void append(dbHndl h, Values values)
{
    ASSERT_EQ(z4appendStart(h, 0), 0);
    z4blank(h);
    for (const auto& [name, value] : values) {
        const int n = z4fieldNumber(h, QString::fromLatin1(name));
        ASSERT_GT(n, 0) << name;
        if (value.typeId() == QMetaType::Double)
            z4writeDouble(value.toDouble(), h, n);
        else if (value.typeId() == QMetaType::Int)
            z4writeLong(value.toInt(), h, n);
        else if (QString::fromLatin1(name) == QLatin1String("DATA"))
            z4writeDate(value.toString(), h, n);
        else
            z4writeStr(value.toString(), h, n);
    }
    ASSERT_GT(z4append(h), 0);
}

// Opens a table through its open procedure, which makes it when it is missing.
inline dbHndl openMade(dbHndl (*open)(dbHndl&, int), dbHndl& handle)
{
    for (int pass = 0; pass < 5; ++pass)
        if (open(handle, 0)) return handle;
    return 0;
}

// Records the name of every call, then lets the real engine do it; a set result takes
// the place of the generation's.
class RecordingEngine : public RpCoreEngine {
public:
    QStringList calls;
    int forcedResult = -1;
    QString printerName;
    std::function<void()> duringGeneration; // what a person does while the engine works

    int CrtSetCodePage(const char* t) override { return note("CrtSetCodePage", RpCoreEngine::CrtSetCodePage(t)); }
    void SetUserDlgEnviron(void* i, QWidget* p) override
    {
        calls << "SetUserDlgEnviron";
        RpCoreEngine::SetUserDlgEnviron(i, p);
    }
    void SetDBPath(const char* p) override
    {
        calls << "SetDBPath";
        RpCoreEngine::SetDBPath(p);
    }
    void SetIdxPath(const char* p) override
    {
        calls << "SetIdxPath";
        RpCoreEngine::SetIdxPath(p);
    }
    void SetLocalPath(const char* p) override
    {
        calls << "SetLocalPath";
        RpCoreEngine::SetLocalPath(p);
    }
    void SetModulesPath(const char* p) override
    {
        calls << "SetModulesPath";
        RpCoreEngine::SetModulesPath(p);
    }
    void SetMaxCpi(int a, int b, int c, int d, int e, int f) override
    {
        calls << QStringLiteral("SetMaxCpi(%1,%2,%3,%4,%5,%6)").arg(a).arg(b).arg(c).arg(d).arg(e).arg(f);
        RpCoreEngine::SetMaxCpi(a, b, c, d, e, f);
    }
    void CrtSetFontAttr(int b, int i, int u, int r) override
    {
        calls << QStringLiteral("CrtSetFontAttr(%1,%2,%3,%4)").arg(b).arg(i).arg(u).arg(r);
        RpCoreEngine::CrtSetFontAttr(b, i, u, r);
    }
    void CrtSetPreviewFont(const char* f) override
    {
        calls << "CrtSetPreviewFont";
        RpCoreEngine::CrtSetPreviewFont(f);
    }
    void CrtSetPrinterFont(const char* f) override
    {
        calls << "CrtSetPrinterFont";
        RpCoreEngine::CrtSetPrinterFont(f);
    }
    void CrtSetGraphFontToPrint(int on) override
    {
        calls << QStringLiteral("CrtSetGraphFontToPrint(%1)").arg(on);
        RpCoreEngine::CrtSetGraphFontToPrint(on);
    }
    void CrtSetLineStyle(int r, const char* c) override
    {
        calls << "CrtSetLineStyle";
        RpCoreEngine::CrtSetLineStyle(r, c);
    }
    void SetPrinterName(const char* n) override
    {
        printerName = QString::fromUtf8(n);
        calls << "SetPrinterName";
        RpCoreEngine::SetPrinterName(n);
    }
    void SetOutput(int t) override
    {
        calls << QStringLiteral("SetOutput(%1)").arg(t);
        RpCoreEngine::SetOutput(t);
    }
    int SetReportPath(const char* f) override { return note("SetReportPath", RpCoreEngine::SetReportPath(f)); }
    void SetFirstRecNo(long r, const char* a) override
    {
        calls << QStringLiteral("SetFirstRecNo(%1,%2)").arg(r).arg(QString::fromLatin1(a));
        RpCoreEngine::SetFirstRecNo(r, a);
    }
    void SetDestHWND(ReportRequestSink s) override
    {
        calls << "SetDestHWND";
        RpCoreEngine::SetDestHWND(std::move(s));
    }
    int GenerateReport(QPaintDevice* v, QPrinter* p) override
    {
        calls << QStringLiteral("GenerateReport[state %1]").arg(rp7state());
        if (duringGeneration) duringGeneration();
        const int r = RpCoreEngine::GenerateReport(v, p);
        return forcedResult >= 0 ? forcedResult : r;
    }
    int PrintImmediately(QPaintDevice* v, QPrinter* p) override
    {
        calls << QStringLiteral("PrintImmediately[state %1]").arg(rp7state());
        if (duringGeneration) duringGeneration();
        const int r = RpCoreEngine::PrintImmediately(v, p);
        return forcedResult >= 0 ? forcedResult : r;
    }
    // Pages drawn into the preview; with outOfMemoryAbove100 a drawing above 100 percent
    // runs out of memory.
    int pagesDrawn = 0;
    bool outOfMemoryAbove100 = false;
    void SetZoom(int percent) override
    {
        zoom_ = percent;
        RpCoreEngine::SetZoom(percent);
    }
    int PrintPage(QPainter* dc, int page) override
    {
        ++pagesDrawn;
        if (outOfMemoryAbove100 && zoom_ > 100) throw std::bad_alloc();
        return RpCoreEngine::PrintPage(dc, page);
    }
    void ClearPapers() override
    {
        calls << "ClearPapers";
        RpCoreEngine::ClearPapers();
    }
    // Put after every alias the engine answers (an engine that ends its texts with a blank).
    std::string aliasTail;
    const char* GetDBAlias(const char* a) override
    {
        alias_ = RpCoreEngine::GetDBAlias(a);
        if (!alias_.empty()) alias_ += aliasTail;
        return alias_.c_str();
    }
    int Evaluate(const char* x, char* b, int n) override
    {
        calls << QStringLiteral("Evaluate(%1)").arg(QString::fromLatin1(x));
        return RpCoreEngine::Evaluate(x, b, n);
    }

private:
    std::string alias_;
    int zoom_ = 100;
    int note(const char* name, int r)
    {
        calls << QString::fromLatin1(name);
        return r;
    }
};

class RdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        tim7resetForTests();
        rp7queueResetForTests();
        rp7jobsResetForTests();
        rp7set = Rp7Settings();
        rp7set.lines = kRp7Lines;
        rp7setState(0);
        ib7seam::enable();
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 15, 0)));
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/");
        QDir(root).mkpath(QStringLiteral("RAPORTY"));
        QDir(root).mkpath(QStringLiteral("SYSTEM"));
        QDir(root).mkpath(QStringLiteral("TEMP"));
        QDir(root).mkpath(QStringLiteral("DANE"));
        fl4setProgramFolder(root);
        fl4 = fl4Settings();
        fl4.mainFolder = root;
        fl4.dataFolder = root + QStringLiteral("DANE\\");
        fl4.indexFolder = fl4.dataFolder;
        fl4.reportsFolder = root + QStringLiteral("RAPORTY\\");
        fl4.systemFolder = root + QStringLiteral("SYSTEM\\");
        fl4.localFolder = root + QStringLiteral("TEMP\\");
        registerProgram(
            [](int16& code, int16& source, int16& handle, int16& result) {
                rp7hookAB(code, source, handle, result);
                rp7hook(code, source, handle, result);
            },
            [this] { ++ends; });
        auto e = std::make_unique<RecordingEngine>();
        engine = e.get();
        rp7setEngine(std::move(e));
        pr7setPrinters({{QStringLiteral("Biuro"), QStringLiteral("ipp://biuro")},
                        {QStringLiteral("Magazyn"), QStringLiteral("ipp://magazyn")}},
                       QStringLiteral("Biuro"));
        report(QStringLiteral("RAPORTY/X.vqr"), "Faktura VAT");
    }
    void TearDown() override
    {
        rp7setEngine(nullptr);
        pr7useSystemPrinters();
        sysclock::useRealTime();
    }

    // A one-page report with a title.
    void report(const QString& relative, const char* title)
    {
        ReportBuilder b;
        b.title(title);
        const int band = b.band(1, 1000);
        b.cell(band, 0, 0, 8000, 600, "Raport testowy");
        ASSERT_TRUE(b.save((root + relative).toStdString()));
    }
    // Takes the first delayed action out of the queue and runs the job it starts.
    void runFirstJob()
    {
        const QString action = tim7pendingText(0);
        tim7delAction(action.section(QLatin1Char(','), 0, 0));
        rp7runJob(action, task_CurrentTitle());
    }
    // Runs the pending delayed actions (the suite clock moved to each) until none is
    // left that the predicate keeps.
    void runActions(int limit = 20)
    {
        for (int i = 0; i < limit && tim7pendingCount() > 0; ++i) {
            const QString text = tim7pendingText(0);
            tim7delAction(text.section(QLatin1Char(','), 0, 0)); // by its name, as runFirstJob
            evntS[0] = text;
            raiseEvent(EVNT_TIMER, EVSRC_GENERAL, 0);
        }
    }

    // Records appended to the documents table DANE/DOKUMENT.DBF (made when missing), blank
    // but for NAZWA, which takes the names in turn.
    void addDocuments(int n, const QStringList& names = {})
    {
        CODE4* c = d4init_v();
        const std::string file = (root + QStringLiteral("DANE/DOKUMENT.DBF")).toStdString();
        DATA4* t = QFileInfo::exists(QString::fromStdString(file)) ? c->open(file)
                                                                   : c->create(file, {{"NAZWA", 'C', 10, 0}});
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(0, d4appendStartVB(t, 0));
            d4blank(t);
            if (i < names.size()) f4assign(d4fieldJVB(t, 1), names[i].toLatin1().constData());
            ASSERT_EQ(0, d4append(t));
        }
        c->close(t);
        code4initUndo(c);
    }
    // The printed PDF's text (pdftotext): false when pdftotext did not finish.
    static bool printedText(QString& text)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {rp7pdfFile(), QStringLiteral("-")});
        if (!p.waitForFinished(60000)) return false;
        text = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    }

    QTemporaryDir dir;
    QString root;
    RecordingEngine* engine = nullptr;
    int ends = 0;
};
