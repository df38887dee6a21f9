#pragma once
// The dues tables of the previous data version: the receivables and payments of one table
// (KASAV2), the invoices (FAKTURY) and the goods lines of purchase and sales invoices
// (TOW_DOST, TOW_SPRZ), as code: their field and tag lists, their opens, the rebuild of
// their index files, the key builders of their tag shapes and a tag lookup by table name.
// The programs of this data version keep receivables in DOKUMENT; these tables are for
// whatever opens or rebuilds the old ones.
//
// Unlike T3_DBF's zero-padded keys, numbers in these keys are STR(n,w,0): right-aligned
// with blanks. A date argument is a text: with a leading value over 100 (over 1000 in
// dbf4keyPrMTYP) it is a stored "yyyymmdd", otherwise a display date; an empty date adds
// nothing. In the Nz keys a date is its five-digit day number, in the Pr keys "yyyymmdd".

#include "data/BQ_FILE.h"

#include <QString>
#include <cstdint>

extern dbFieldList dbfFieldsKasaV2, dbfFieldsFaktury, dbfFieldsTowDost, dbfFieldsTowSprz;
extern dbTagList dbfTagsKasaV2, dbfTagsFaktury, dbfTagsTowDost, dbfTagsTowSprz;

// Each rebuilds its list from nothing, sized to its count.
void dbf4defFieldsKasaV2();
void dbf4defTagsKasaV2();
void dbf4defFieldsFaktury();
void dbf4defTagsFaktury();
void dbf4defFieldsTowDost();
void dbf4defTagsTowDost();
void dbf4defFieldsTowSprz();
void dbf4defTagsTowSprz();

// Define the lists and open the table in the data folder with its index file in the index
// folder (fl4open with the caller's option): the handle, also stored in `handle`; 0 when
// the open failed.
dbHndl dbf4openKasaV2(dbHndl& handle, int option);
dbHndl dbf4openFaktury(dbHndl& handle, int option);
dbHndl dbf4openTowDost(dbHndl& handle, int option);
dbHndl dbf4openTowSprz(dbHndl& handle, int option);

// The field list rebuilt and copied to the caller.
void dbf4copyKasaV2Fields(dbFieldList& out);
void dbf4copyTowDostFields(dbFieldList& out);
void dbf4copyTowSprzFields(dbFieldList& out);

// The tag list of a table by its exact name: "FAKTURY" gives its seven tags (0);
// "TOW_HURT" and "TOW_MAG" show that the list is no longer supplied (1); the other tables
// of the suite leave `out` as it is (0); any other name 1.
int GetTags(const QString& tableName, dbTagList& out);

// Rebuilds the index file of "KASAV2", "FAKTURY", "TOW_DOST" or "TOW_SPRZ" (exact names):
// 0 or the rebuild's error. An open table of any name first has its index files closed
// and deleted; a name not of these four then gives -1. A table this program has open is
// rebuilt in place and stays open.
int dbf4reindexDues(const QString& tableName);

// Key builders (see above).
QString dbf4keyNzIDF(const QString& branch, std::int32_t id, const QString& kind);
QString dbf4keyNzIDKP(const QString& branch, std::int32_t id, const QString& kind);
QString dbf4keyNzIddk(const QString& branch, std::int32_t contractor, std::int32_t account, const QString& kind,
                      const QString& date);
QString dbf4keyNzKonto(const QString& branch, std::int16_t number, const QString& date);
QString dbf4keyNzKasDAT(const QString& branch, std::int32_t number, const QString& date);
QString dbf4keyNzTyp(const QString& kind, const QString& date);
QString dbf4keyNzTypDat(const QString& kind, std::int32_t account, const QString& date);
QString dbf4keyPrIDF(const QString& branch, std::int32_t id, const QString& letter);
QString dbf4keyPrIDFP(const QString& branch, std::int32_t id, const QString& letter);
QString dbf4keyPrTYP(const QString& kind, const QString& date);
QString dbf4keyPrMTYP(const QString& branch, std::int32_t warehouse, const QString& kind, const QString& date);
QString dbf4keyPrIDDK(const QString& branch, std::int32_t contractor, const QString& kind, const QString& date);
QString dbf4keyIdfPoz(const QString& branch, std::int32_t document, std::int32_t line);
QString dbf4keyIdfpIdt(const QString& branch, std::int32_t id, std::int32_t goods);
