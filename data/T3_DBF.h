#pragma once
// The schema of the suite's trading tables as code. Each table has a pair of
// definition procedures that fill its field list and its tag list (rebuilt from scratch
// on every call, so a procedure that needs a definition runs them first), an open
// procedure that opens or creates the table through the file layer and hides its
// deleted records, the key builders of its tags and its entry in the index rebuild.
//
// Key conventions: the branch id leads almost every key; ids are zero-padded digit
// texts (documents, contractors, goods 7 digits, warehouses 3, companies 4); numbers
// enter keys through STR, right-aligned with spaces; dates either as "yyyymmdd"
// (DTOS of a date field) or as a five-digit day number kept in a five-character field.
//
// Key builders take the branch (a one-character text) first. A date argument is a
// text: empty adds nothing; a text whose leading number is over 100 is taken as the
// stored "yyyymmdd" form, anything else as a display date. Trailing parts guarded by
// a condition ("when the line is over 0") end the key where they are left out, so a
// shorter key serves as a prefix for seeks and ranges.

#include "data/BQ_FILE.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>

// --- Handles of the tables the programs open at start-up (0 while not open) ---------
extern dbHndl hOsoby, hDokument, hKasa, hMagazyny, hNadplaty, hRabaty, hTowDok, hTowHurt, hTowMag, hTowKpl, hTowPz,
    hThTmp, hFirmy;

// --- The definition lists, refilled by the definition procedures -----------------------
extern dbFieldList dbfFieldsDokument, dbfFieldsTowDok, dbfFieldsOsoby, dbfFieldsFirmy, dbfFieldsBanki, dbfFieldsTowHurt,
    dbfFieldsTowMag, dbfFieldsTowPz, dbfFieldsTowKpl, dbfFieldsMagazyny, dbfFieldsKasa, dbfFieldsNadplaty,
    dbfFieldsRabaty, dbfFieldsKpir, dbfFieldsThTmp;
extern dbTagList dbfTagsDokument, dbfTagsTowDok, dbfTagsOsoby, dbfTagsFirmy, dbfTagsBanki, dbfTagsTowHurt,
    dbfTagsTowMag, dbfTagsTowPz, dbfTagsTowKpl, dbfTagsMagazyny, dbfTagsKasa, dbfTagsNadplaty, dbfTagsRabaty,
    dbfTagsKpir, dbfTagsThTmp;
// The index-file lists of the two tables that declare one.
extern dbIndexList dbfIndexDokument, dbfIndexTowDok;

// A definition list filled from a table of rows: a field's name, type, length and
// decimals; a tag's name, key expression and filter ("" for none).
namespace dbf4 {
struct FieldRow {
    const char* name;
    const char* type;
    int len;
    int dec;
};
struct TagRow {
    const char* name;
    const char* key;
    const char* filter;
};
void fill(dbFieldList& list, std::initializer_list<FieldRow> rows);
void fill(dbTagList& list, std::initializer_list<TagRow> rows);
} // namespace dbf4

void dbf4defFieldsDokument();
void dbf4defTagsDokument(); // also the index-file list
void dbf4defFieldsTowDok();
void dbf4defTagsTowDok(); // also the index-file list
void dbf4defFieldsOsoby();
void dbf4defTagsOsoby();
void dbf4defFieldsFirmy();
void dbf4defTagsFirmy();
void dbf4defFieldsBanki();
void dbf4defTagsBanki();
// The goods table: its seven optional fields and their tags follow the definition file.
void dbf4defTowHurtExtra(const QString& definitionFile);
void dbf4defFieldsTowHurt(); // reads "Tow_Hurt.def" first
void dbf4defTagsTowHurt(); // uses the optional fields read last
void dbf4defFieldsTowMag();
void dbf4defTagsTowMag();
void dbf4defFieldsTowPz();
void dbf4defTagsTowPz();
void dbf4defFieldsTowKpl();
void dbf4defTagsTowKpl();
void dbf4defFieldsMagazyny();
void dbf4defTagsMagazyny();
void dbf4defFieldsKasa();
void dbf4defTagsKasa();
void dbf4defFieldsNadplaty();
void dbf4defTagsNadplaty();
void dbf4defFieldsRabaty();
void dbf4defTagsRabaty();
void dbf4defFieldsKpir();
void dbf4defTagsKpir();
void dbf4defFieldsThTmp();
void dbf4defTagsThTmp();
// Copies of the TOW_MAG lists for a caller's own array (numbered from 1 as the lists).
void dbf4copyTowMagFields(dbFieldList& list);
void dbf4copyTowMagTags(dbTagList& list);

// --- Open procedures: the handle (0 on failure), also stored in `handle`. `mode` is the
// open's access mode and read-only bits (fl4open).
dbHndl dbf4openDokument(dbHndl& handle, int mode);
dbHndl dbf4openTowDok(dbHndl& handle, int mode);
dbHndl dbf4openOsoby(dbHndl& handle, int mode);
dbHndl dbf4openFirmy(dbHndl& handle, int mode);
dbHndl dbf4openBanki(dbHndl& handle, int mode);
// Without the structure check: the stored widths of the optional fields may lag the
// definition file until dbf4checkTowHurtDef applies it.
dbHndl dbf4openTowHurt(dbHndl& handle, int mode);
// The structure check of the open goods table against the current definition, in the
// tolerant mode and offering the repair: 0 no difference, 100 repaired (the table was
// closed by the repair and `handle` is 0 then), another value a difference left alone.
std::int16_t dbf4checkTowHurtDef(dbHndl& handle);
dbHndl dbf4openTowMag(dbHndl& handle, int mode);
dbHndl dbf4openTowPz(dbHndl& handle, int mode);
dbHndl dbf4openTowKpl(dbHndl& handle, int mode);
dbHndl dbf4openMagazyny(dbHndl& handle, int mode);
dbHndl dbf4openKasa(dbHndl& handle, int mode);
dbHndl dbf4openNadplaty(dbHndl& handle, int mode);
dbHndl dbf4openRabaty(dbHndl& handle, int mode);
dbHndl dbf4openKpir(dbHndl& handle, int mode); // the file is "KPiR"
// --- A stored document's version ----------------------------------------------------
// DOKUMENT.CHECK holds the phase letter of the last save and a counter of 1 to 999 from
// its second character: the version that every writer of a stored document's records
// raises, and that a copy loaded before is compared with before it is saved over it.
// The counter of the current DOKUMENT record of the table.
std::int16_t dbf4dokVersion(dbHndl h);
// The next counter after the given one: after 999 comes 1.
std::int16_t dbf4nextDokVersion(std::int32_t counter);
// The current record's counter raised by one in its buffer, its phase letter kept (or
// `phase` when one is given): the new counter. The caller writes the record.
std::int16_t dbf4raiseDokVersion(dbHndl h, QChar phase = QChar());

// The import program's record of the documents it imported (IMPORT, tag ImID).
extern dbHndl hImport;
extern dbFieldList dbfFieldsImport;
extern dbTagList dbfTagsImport;
void dbf4defFieldsImport();
void dbf4defTagsImport();
dbHndl dbf4openImport(dbHndl& handle, int mode);
// The lines of the import program's last import (TOW_IMP of the local folder, tags TiIDT,
// TiNAZWA, TiNRT), made anew for each import: the previous file and its index deleted
// (failures ignored), created, indexed and opened without boxes. Its handle, also in
// hTowImp; 0 when it could not be made.
extern dbHndl hTowImp;
extern dbFieldList dbfFieldsTowImp;
extern dbTagList dbfTagsTowImp;
dbHndl dbf4createTowImp();

// --- The temporary goods list of the local folder ------------------------------------
// A new, empty list (the program's own open list is closed first): its handle, also in
// hThTmp; 0 with a notice when another program still holds the previous list.
dbHndl dbf4createThTmp(const QString& tableName);
// The existing list, never created: its handle (0 when there is none), also in hThTmp.
dbHndl dbf4openThTmp(const QString& tableName);
// The description, order and flags of the list, from section "Menedżer raportów" of
// Solvshell.ini in the program folder; missing keys give "(brak danych)" and 0 and are
// not written.
void dbf4readThCriteria(QString& description, QString& order, std::int32_t& flags);
void dbf4writeThCriteria(const QString& description, const QString& order, std::int32_t flags);

// Rebuilds the index files of a table by its exact upper-case file name: 0, the
// rebuild's error, or -1 for a name this module does not keep. A table that the
// program has open stays open and gets its new index files.
int dbf4reindex(const QString& tableName);
// The rebuild of one table's index files (every file of `indexes`, or the one file
// named like the table): through the file layer when the table is closed, on the open
// table when this program has it open.
int dbf4rebuildTable(const QString& file, const dbTagList& tags, const dbIndexList* indexes);

// "yyyymmdd" from a date text: empty stays empty, eight characters whose leading number
// is over 100 stay as they are, anything else is read as a display date.
QString dbf4normDate(const QString& date);

// --- Key builders -------------------------------------------------------------------------
using int32 = std::int32_t;
QString dbf4keyBkIDBK(const QString& branch, int32 bank);
QString dbf4keyDkIDDK(const QString& branch, int32 contractor);
QString dbf4keyDkINDEKS(const QString& branch, int32 index);
QString dbf4keyDokIDF(const QString& branch, int32 document, const QString& kind);
QString dbf4keyDokTyp(const QString& branch, const QString& kind, const QString& date);
QString dbf4keyDokMTyp(const QString& branch, int32 warehouse, const QString& kind, const QString& date);
// The keys of tags DokNum and DokMNum up to the counter: the criterion letter and the
// date's period under it ("" for a criterion of none).
QString dbf4keyNumPeriod(const QString& criterion, const QString& date);
QString dbf4keyDokNum(const QString& branch, const QString& kind, const QString& criterion, const QString& date);
QString dbf4keyDokMNum(const QString& branch, int32 warehouse, const QString& kind, const QString& criterion,
                       const QString& date);
QString dbf4keyDokIddk(const QString& branch, int32 contractor, const QString& kind, const QString& date);
QString dbf4keyDokIddkNal(const QString& branch, int32 contractor, int32 account, const QString& letter,
                          const QString& date);
QString dbf4keyNrDate(const QString& branch, int32 account, const QString& date);
QString dbf4keyFiIdfi(const QString& branch, int32 company);
QString dbf4keyKasIdkp(const QString& branch, int32 cashDocument, const QString& type);
QString dbf4keyKasIdf(const QString& branch, int32 document, const QString& type);
QString dbf4keyKasIddk(const QString& branch, int32 contractor, int32 account, const QString& date);
QString dbf4keyKasData(const QString& branch, int32 cashDesk, const QString& date);
// The KasTyp tag has no branch: the argument is ignored.
QString dbf4keyKasTyp(const QString& branch, const QString& type, const QString& date);
// The key of tag KasTypNum up to the counter: the type as KasTyp's, then the criterion
// letter and the date's period under it (dbf4keyNumPeriod).
QString dbf4keyKasTypNum(const QString& type, const QString& criterion, const QString& date);
QString dbf4keyKasKonto(const QString& type, int32 account, const QString& date);
QString dbf4keyMgIDM(const QString& branch, int32 warehouse);
QString dbf4keyMgINDEKS(const QString& branch, int32 index);
QString dbf4keyNaIDK(const QString& branch, int32 contractor, int32 account);
QString dbf4keyRaTowOs(const QString& branch, int32 goodsGroup, int32 contractorGroup);
QString dbf4keyTDokIdf(const QString& branch, int32 document, int32 line, const QString& subLine);
QString dbf4keyTDokH(const QString& branch, int32 goods, int32 dayNumber);
QString dbf4keyTDokHIdm(const QString& branch, int32 warehouse, int32 goods, int32 dayNumber);
QString dbf4keyTDokIn(const QString& branch, int32 warehouse, int32 goods, int32 dayNumber);
QString dbf4keyThIDT(const QString& branch, int32 goods);
QString dbf4keyThGRUPA(const QString& branch, int32 group);
// A variant holding the key text.
QVariant dbf4keyThPROD(const QString& branch, int32 producer, const QString& namePart);
QString dbf4keyTmIDT(const QString& branch, int32 goods, int32 warehouse);
QString dbf4keyTmIDM(const QString& branch, int32 warehouse);
QString dbf4keyTmLOC(const QString& branch, int32 warehouse, const QString& location);
QString dbf4keyTPzIDD(const QString& branch, int32 supplier, int32 group);
QString dbf4keyTPzIDDT(const QString& branch, int32 supplier, int32 goods);
QString dbf4keyTPzIDT(const QString& branch, int32 goods, const QString& date);
QString dbf4keyTaxbookIDF(const QString& branch, int32 document);
QString dbf4keyTaxbookNR(const QString& branch, const QString& date, int32 number);
QString dbf4keyTaxbookREJ(const QString& branch, const QString& date, int32 registerNo);
// The key of an imported document on ImID: its number and the contractor's id, each
// right-aligned in 7, then the kind text; the number alone without a contractor.
QString dbf4keyImID(int32 number, int32 contractor, const QString& kindText);
QString dbf4keyTaxbookTYP(const QString& branch, const QString& date, const QString& kind, int32 registerNo);
