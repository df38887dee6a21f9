#pragma once
// The open document: the one document a program works on at a time, a program-wide
// record that mirrors the DOKUMENT header of the document shown (or prepared), with the
// characters of its state field TYP, the switches of its FLAGS, the profile of its kind
// and state (dokkinds.h) and the record numbers of the records it refers to.
//
// The settings of the documents program that the engine reads come in one record too; the
// document window is reached only through hooks that the documents program registers.

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <functional>

// The switches of a kind profile, parsed by position from the profile string of the
// pair (state, kind). approveTo is a character; every other switch a small number.
struct DokProfile {
    std::int16_t kindClass = 0; // 1 sales, 2 purchase, 3 warehouse, 4 auxiliary
    QChar approveTo = QLatin1Char(' '); // state after approval; blank: cannot be approved
    std::int16_t canNew = 0;
    std::int16_t askNewGoods = 0;
    std::int16_t editLines = 0;
    std::int16_t editParty = 0;
    std::int16_t editHeader = 0;
    std::int16_t secondNumber = 0; // 0 read-only, 1 editable and required, 2 editable
    std::int16_t canDelete = 0;
    std::int16_t canExport = 0;
    std::int16_t keepZeroQty = 0;
    std::int16_t canCorrect = 0;
    std::int16_t allowRepeat = 0;
    std::int16_t loadGoods = 0;
    std::int16_t expandKits = 0;
    std::int16_t fullParty = 0;
    std::int16_t partyMode = 0; // 1 contractor, 0 another warehouse, 2 none
    std::int16_t ownNumber = 0;
    std::int16_t secondNumberView = 0;
    std::int16_t totalsMode = 0;
    std::int16_t paymentView = 0;
    std::int16_t discountMode = 0;
    std::int16_t transportView = 0;
    std::int16_t sourceLines = 0;
    std::int16_t allowServices = 0;
    std::int16_t weightView = 0;
    std::int16_t canPrint = 0;
    std::int16_t costPrices = 0;
    std::int16_t renumberConnLines = 0;
    std::int16_t receiptMode = 0;
    std::int16_t duesMode = 0; // 0 none, 1 receivable, 2 liability
    std::int16_t payMode = 0; // 0 none, 1 chosen on the document, 2 paid at once
    std::int16_t issueSlip = 0;
    std::int16_t receiptSlip = 0;

    friend bool operator==(const DokProfile&, const DokProfile&) = default;
};

// The open document, in the order of the record.
struct OpenDokRecord {
    std::int16_t dokFlags = 1; // 1 none open, 2 editing granted, 4 approving, 8 editing, connected one closed
    std::int32_t recNo = 0;
    std::int32_t connRecNo = 0;
    std::int32_t magRecNo = 0;
    std::int32_t partyRecNo = 0;
    QString IDLAN;
    std::int32_t IDF = 0;
    std::int32_t IDF2 = 0;
    QString DATA;
    QString dataLoaded;
    QString DATA2;
    QString NUMER;
    QString NUMER2;
    QString NUMWEW;
    std::int32_t IDDK = 0;
    std::int32_t IDDK2 = 0;
    std::int32_t IDM = 0;
    std::int32_t idm2 = 0;
    QString TYP;
    std::int32_t KONTO = 0;
    std::int32_t rabatGroup = 0;
    QString RDOK;
    QString srcKind; // TYP character 2
    QString dokState; // TYP character 1, "S" when blank
    QString connState; // TYP character 3
    QString korMark; // TYP character 4
    std::int32_t pzParams = 0;
    QString rozlCode; // TYP characters 5 to 7
    Money RABAT;
    std::int16_t ILEPOZ = 0;
    QString modMagPrev;
    QString modMag;
    // The unpacked FLAGS.
    std::int16_t connMode = 0; // 0 not connected, 1 connected, 2 disconnected (3 as 0)
    std::int16_t archival = 0;
    std::int16_t vatFromGross = 0;
    std::int16_t retailPrices = 0;
    std::int16_t noStockControl = 0;
    std::int16_t toReceipt = 0;
    std::int16_t netSalePrices = 0;
    std::int16_t locked = 0;
    std::int16_t corrected = 0;
    std::int16_t fromOldVersion = 0;
    std::int16_t nonVat = 0;
    std::int16_t posted = 0;
    std::int16_t kasaAuto = 0;
    std::int16_t fiscalised = 0;
    std::int16_t printed = 0;
    std::int16_t saveCount = 0;
    QString connNumer;
    QString connData;
    QString connNumwew;
    std::int32_t sourceWzRecNo = 0;
    QString editStart;
    bool loadedUnapproved = true;
    QString statePair;
    DokProfile prof;
    QString titleCaption;
    QString secondCaption;
    QString dateCaption;
    QString partyCaption;
    QString kasaNote;
    bool isCorrection = false;
    bool isReturn = false;
    bool returnMode = false;
};

extern OpenDokRecord OpenDok;

// The settings of the documents program that the engine reads, under their INI keys,
// with the program's defaults; the program fills them at start.
struct DokSettings {
    std::int32_t paramRobocze = 0; // "ParamRoboczeDokumentów": the working options of documents
    std::int32_t paramNowych = 0; // "ParamNowychDokumentów": the options of new documents
    std::int32_t paramProgramu = 8; // "ParamRoboczeProgramu"
    std::int32_t paramWydruku = 201; // "ParamWydruku"
    std::int32_t autoDokument = 4095; // "AutoDokument": the connected documents made on approval
    std::int32_t kontoZak = 1; // "KontoZak": the account (dictionary group 8) of purchase liabilities
    Money maxGotowka; // "MaxGotówka"
    Money minFaktura; // "MinFaktura"
    bool vatPayer = true; // the company is a VAT payer (read from the company record at start)
};

extern DokSettings dokSettings;

// The section of the settings file that holds the engine's settings, whichever program
// makes the documents.
inline const QString dokSettingsSection = QStringLiteral("Dokumenty Solvanta");
// The engine's settings as that section of the settings file holds them (a missing key:
// its default); the VAT-payer flag is left at its default.
DokSettings dok__ReadSettings(const QString& iniFile);
// The current company of FIRMY pays VAT (true when FIRMY is not open or names no company).
bool dok__CompanyPaysVat();
// Every program that makes documents sets the engine's settings here at its start: from
// the settings file and the company record.
void dok__LoadSettings(const QString& iniFile);

// The program's current warehouse and the branch of its current document.
struct DokProgramState {
    std::int32_t curMag = 0;
    QString curBranch;
};

extern DokProgramState dokProgram;

// The document window, reached through what the documents program registers; each does
// nothing until then.
struct DokWindowHooks {
    std::function<void()> setUp; // the window set up again for the document's state
    std::function<void(bool keepRow)> grid; // the lines grid read again
    std::function<void()> totals; // the totals shown again
    std::function<void(const QString& text)> progress; // the progress line; "" hides it
    std::function<void()> goodsPanel; // the goods panel shows the current goods item
    std::function<void()> newGoods; // a goods item was added to the catalogue
    std::function<void()> reload; // the window loads the open document again
    std::function<void()> editState; // the bound forms of DOKUMENT and TOW_DOK start editing
    std::function<void(const QString& text)> caption; // the text appended to the caption
};

void dok__setHooks(DokWindowHooks hooks);
const DokWindowHooks& dok__hooks();

// What the linked documents answer: whether the connected document is closed (the message
// shown when asked), and the approved goods issue at the start of a sales correction's
// chain. Until they are registered no connected document is closed and none is found.
void dok__setConnLockCheck(std::function<bool(bool show)> check);
void dok__setFindSourceWz(std::function<std::int32_t()> find);

// --- The open document's operations ---------------------------------------------------------
// FLAGS of the open document as stored, and back (an empty text: all off).
QString dok__PackFlags();
// The same over the FLAGS stored on disk: the marks that other programs and workstations
// set on the stored record (fiscalised, posted, corrected, printed) stay set.
QString dok__PackFlagsOver(const QString& stored);
void dok__UnpackFlags(const QString& flags);

// An empty document of the kind (options 1 keep the contractor, 2 keep the lines with
// the further bits 4, 8 and 16 for them): the profile load's result.
std::int16_t dok__New(const QString& kind, int options);
// The DOKUMENT record into the open document with its lines: 0 or the positioning's result.
std::int16_t dok__Load(std::int32_t rec);
bool dok__IsLoaded();
void dok__SetEmpty();
void dok__Reposition();
void dok__LocateRecords();
// The contractor by id or record (both 0: none), the lines repriced when asked and the
// discount table is in use: 0 or the seek's result.
std::int16_t dok__SetOsoba(std::int32_t id, std::int32_t rec = 0, bool reprice = false);
void dok__MarkOsobaTyp();
// A receipt's client (record 0: none), told in the progress line for five seconds.
void dok__AssignClient(std::int32_t rec);
// The warehouse by id or record (both 0: none), the lines' stock records looked up in
// it: 0 or the seek's result.
std::int16_t dok__SetMag(std::int32_t id, std::int32_t rec = 0);
// The document discount (100 or more is 99), the lines repriced or rebuilt with it.
void dok__SetRabat(Money percent);
void dok__SetKonto();
// The edit check: takes the contractor's and the document's record locks and notices
// another station's save; the resulting dokFlags (editing granted with bit 2 or 8).
std::int16_t dok__LockCheck(int options);
// True for a document not saved yet (IDF 0 or less) or issued by the current user (the
// issuer in KW of its DOKUMENT record, as stored, against the user's stored name, both in
// upper case and cut to the shorter); otherwise the answer of right 28, a refusal shown.
bool dok__RightEdit();
bool dok__HasKasa();
// The VAT totals of the live lines (with onlyOwn only the lines whose own flag is clear,
// the goods lines, not the services; the second price): lines summed.
std::int32_t dok__SumVat(bool onlyOwn, bool secondPrice);
Money dok__SumWaga();
void dok__MatchCorrLines();

// Start of a test: an empty record, no document open, default settings, no hooks.
void dok__resetForTests();
