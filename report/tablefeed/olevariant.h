#pragma once
// OleVariant: the OLE Automation variant in which the data source meets the DAO layer:
// a VT_* type word and its value. The DAO layer's own variant (dao::Variant) carries
// the same codes for the values Access has; this one can carry any type word, flags
// included, so that every code reads the way the report side expects. Texts are the
// report side's CP1250 bytes; the platform codec turns them into the DAO layer's
// Unicode and back.

#include "platform/dao/variant.h"

#include <cstdint>
#include <string>

enum : unsigned short {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_STREAM = 66,
    VT_STORAGE = 67,
    VT_STREAMED_OBJECT = 68,
    VT_STORED_OBJECT = 69,
    VT_BLOB_OBJECT = 70,
    VT_CF = 71,
    VT_CLSID = 72,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

struct OleVariant {
    unsigned short vt = VT_EMPTY;
    std::int64_t i = 0; // VT_I2, VT_I4, VT_UI1, VT_BOOL (-1 true); VT_CY in ten-thousandths
    double d = 0; // VT_R4, VT_R8, VT_DATE (days since 1899-12-30)
    std::string bytes; // VT_BSTR (CP1250), VT_ARRAY | VT_UI1

    void Clear() { *this = OleVariant(); }
};

// The name of a type code as the report side reads it ("VT_I4" ...); null for a code
// without one.
const char* oleTypeName(unsigned short vt);

OleVariant oleFromDao(const dao::Variant& v);
dao::Variant daoFromOle(const OleVariant& v);
