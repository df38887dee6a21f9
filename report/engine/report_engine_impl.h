#pragma once
// The inside of CReportEngine (internal to report/engine): settings, the run's tables
// and language, the kept pages.

#include "report/engine/char_paper.h"
#include "report/engine/qt_paper.h"
#include "report/engine/report_engine.h"
#include "report/engine/report_feeds.h"
#include "report/engine/report_lang.h"
#include "report/model/report.h"

#include <QPicture>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

// An error of a run: its number and description.
struct RunError {
    int code;
    std::string detail;
};

struct CReportEngine::Impl : rklang::Host {
    explicit Impl(CReportEngine* owner) : self(owner), ctx(this) { }
    ~Impl() override;

    // ---- settings ----
    CReportEngine* self;
    std::string codePage; // 224 characters for 32..255
    QPointer<QWidget> dlgParent;
    std::string dbPath, idxPath, localPath, modulesPath;
    int cpi[6] = {22, 20, 14, 12, 11, 10};
    int fontAttr = 0;
    std::string previewFont = "DejaVu Sans Mono";
    std::string printerFont;
    int graphFontToPrint = 1;
    std::string lineChars;
    std::string printerName;
    int output = 0;
    int fileOutput = 0;
    std::string outputFile;

    // ---- the report ----
    std::string reportPath;
    bool reportLoaded = false;
    CReport report;
    long firstRec = 0;
    std::string firstAlias;
    struct Selection {
        std::string table, tag, from, upper, filter; // table upper case, "" none
    } selection;
    ReportRequestSink sink;
    int lastError = 0;
    std::string lastErrDescr;

    // ---- kept pages ----
    std::vector<std::unique_ptr<QPicture>> pictures;
    std::vector<QStringList> textPages;
    int pagesKind = 0; // 0 graphic, 1 text
    int textCpi = 10;
    long pageWidthPx = 0, pageHeightPx = 0;
    int zoom = 100;

    // ---- the run ----
    struct Slot {
        std::string alias; // upper case
        std::string source;
        std::string module;
        std::string database;
        int kind = 1; // of a library's table: 4 a detail in the order of its key
        std::string order; // kind 4: "{source.field}"
        std::string seekExpr; // kind 4: what its key is found by
        CCustomDataTable* table = nullptr;
        rkfeed::CCbFeedTable* cb = nullptr;
        int walking = 0; // the walk is on its records (the main table, a detail being walked)
    };
    rklang::Context ctx;
    std::vector<Slot> runTables;
    std::unique_ptr<CODE4> code;
    std::map<std::string, std::unique_ptr<rkfeed::Module>> modules;
    std::string defaultAlias; // unqualified names are its fields
    bool running = false;
    bool inRequest = false;
    std::string answer;
    int answerType = -1;
    bool stopRequested = false;
    QWidget* stopWindow = nullptr;
    std::string aliasText; // GetDBAlias's answer

    // rklang::Host
    rklang::Value field(const std::string& alias, const std::string& name) override;
    rklang::Value request(const std::string& text) override;

    // runs (report_generate.cpp)
    int generate();
    void closeRun();
    Slot* slotOf(const std::string& alias);
    // Opens the slot's table when it is not open: false with the reason.
    bool openSlot(Slot& s, std::string* why);
    rkfeed::Module* module(const std::string& name, std::string* why);
    CODE4* engineObject();
    void showStopWindow();
    void closeStopWindow();

    // outputs (report_output.cpp)
    int printReport(QPrinter* printer, int first, int last, int copies);
    void drawPage(QPainter& p, int page, double scale);
    QByteArray textBytes(int first, int last, bool translate) const;
};

// The Polish text of an engine error number (empty for numbers without one).
const char* reportErrorText(int code);
