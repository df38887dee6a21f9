#pragma once
// The metadata of an Access database for the report author: tables, fields, indexes,
// relations, stored queries and their parameters, read into exported records.
//
// Every function takes the handle of dbInit and positions counted from 0; it answers 0
// for the handle 0, for a handle the library does not hold and for any DAO error (the
// record then stays as far as it was filled); the filling functions answer 1 on success.
// The field arrays of CIdxInfo and CRelInfo are made with new[] each time a record is
// filled and belong to the caller, who frees them with delete[] (the records' array
// deletion runs inside this library); copies of a record share the array.

#include "report/tablefeed/tablefeed_api.h"
#include "report/values/vq_string.h"

#include <cstdint>

struct TABLEFEED_API CTblInfo {
    vq_string m_strName;
    vq_string m_strAlias;
    int m_nFields = 0;
    int m_nIndexes = 0;
    int m_nRelations = 0; // of the whole database
    TABLEFEED_HEAP_MEMBERS
};

struct TABLEFEED_API CFldInfo {
    vq_string m_strName;
    int m_nType = 0; // DAO field type
    std::int32_t m_lSize = 0;
    TABLEFEED_HEAP_MEMBERS
};

struct TABLEFEED_API CIndexFieldInfo {
    vq_string m_strName;
    int m_bDescending = 0;
    TABLEFEED_HEAP_MEMBERS
};

struct TABLEFEED_API CIdxInfo {
    vq_string m_strName;
    CIndexFieldInfo* m_pFields = nullptr;
    std::int16_t m_nFields = 0;
    int m_bPrimary = 0;
    int m_bUnique = 0;
    TABLEFEED_HEAP_MEMBERS
};

struct TABLEFEED_API CRelationFieldInfo {
    vq_string m_strName;
    vq_string m_strForeignName;
    TABLEFEED_HEAP_MEMBERS
};

struct TABLEFEED_API CRelInfo {
    vq_string m_strName;
    vq_string m_strTable;
    vq_string m_strForeignTable;
    std::int32_t m_lAttributes = 0;
    CRelationFieldInfo* m_pFields = nullptr;
    int m_nFields = 0;
    TABLEFEED_HEAP_MEMBERS
};

struct TABLEFEED_API CQueryInfo {
    vq_string m_strName;
    std::int16_t m_nType = 0;
    int m_bUpdatable = 0;
    int m_bReturnsRecords = 0;
    vq_string m_strSQL;
    vq_string m_strConnect;
    std::int16_t m_nODBCTimeout = 0;
    TABLEFEED_HEAP_MEMBERS
};

struct TABLEFEED_API CParamInfo {
    vq_string m_strName;
    int m_nType = 0;
    TABLEFEED_HEAP_MEMBERS
};

TABLEFEED_API int dbGetTablesNo(unsigned long database);
// 0 for a system table (its counts written, its names not).
TABLEFEED_API int dbGetTableInfo(unsigned long database, int table, CTblInfo& info);
TABLEFEED_API int dbGetFieldInfo(unsigned long database, int table, int field, CFldInfo& info);
TABLEFEED_API int dbGetIdxInfo(unsigned long database, int table, int index, CIdxInfo& info);
// Relations belong to the database: the table is not used.
TABLEFEED_API int dbGetRelInfo(unsigned long database, int table, int relation, CRelInfo& info);
TABLEFEED_API int dbGetQueriesNo(unsigned long database);
TABLEFEED_API int dbGetQueryInfo(unsigned long database, int query, CQueryInfo& info);
TABLEFEED_API int dbGetQueryFieldCount(unsigned long database, int query);
TABLEFEED_API int dbGetQueryParamCount(unsigned long database, int query);
TABLEFEED_API int dbGetQueryFieldInfo(unsigned long database, int query, int field, CFldInfo& info);
TABLEFEED_API int dbGetQueryParamInfo(unsigned long database, int query, int param, CParamInfo& info);
