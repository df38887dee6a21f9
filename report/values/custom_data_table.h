#pragma once
// CCustomDataTable: the one interface through which the report engine reads every
// table of a report's data sources, whether the table comes from the engine's own
// dBASE source or from a source library loaded by name. The header is shared by both
// sides; its operations keep their slot order (0 the destructor, 1 OpenTable ...
// 15 IsDeleted), since a source library is compiled against it.
//
// Results of the moving operations: 0 done, 1 at the beginning or nothing to move,
// 2 at the end or not found, 1000 another failure. Record numbers 20000 to 20009 name
// ten remembered positions (RecNo stores one, Go returns to it); Go(1) and Go(2) move
// to the first and the last record.
//
// A table is made by its library and ended inside it: by CloseTable(0) or by deleting
// it through the virtual destructor, whose body lies in the library that made it.

#include "report/values/arrays.h"
#include "report/values/reportkit_api.h"
#include "report/values/vq_string.h"
#include "report/values/vq_variant.h"

class REPORTKIT_API CCustomDataTable {
public:
    explicit CCustomDataTable(unsigned long database = 0);
    CCustomDataTable(const CCustomDataTable&);
    CCustomDataTable& operator=(const CCustomDataTable&);
    virtual ~CCustomDataTable();

    virtual int OpenTable(unsigned long database, vq_string name, int kind, vq_string text, int options,
                          string_array* names, variant_array* values)
        = 0;
    // keep 0 also ends the table (the object is gone afterwards).
    virtual int CloseTable(int keep) = 0;
    virtual int Go(long record) = 0;
    virtual int Skip(long count) = 0;
    virtual long RecNo(int slot) = 0;
    virtual vq_variant GetFieldValue(vq_string name) = 0;
    virtual vq_variant GetFieldNoValue(int position) = 0;
    virtual int GoTop() = 0;
    virtual int Seek(variant_array* keys, int mode) = 0;
    virtual int SetIndex(vq_string name) = 0;
    virtual int SetOrderBy(vq_string expression) = 0;
    virtual int IsBOF() = 0;
    virtual int IsEOF() = 0;
    virtual int SetSeekExpr(vq_string expression) = 0;
    virtual int IsDeleted() = 0;
};

// The entry points a source library exports under their bare names (extern "C"); the
// engine finds them with dlsym.
extern "C" {
using dbInitFn = unsigned long (*)(int, vq_string path, int, vq_string password);
using dbOpenFn = CCustomDataTable* (*)(unsigned long database, vq_string name, int kind, vq_string text, int options,
                                       string_array* names, variant_array* values);
using dbCloseFn = int (*)(unsigned long database);
}
