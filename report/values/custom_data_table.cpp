/*
 * Gives the abstract table interface its constructors, assignment and destructor, which copy and
 * keep nothing.
 */
#include "report/values/custom_data_table.h"

CCustomDataTable::CCustomDataTable(unsigned long) { }
CCustomDataTable::CCustomDataTable(const CCustomDataTable&) { }
CCustomDataTable& CCustomDataTable::operator=(const CCustomDataTable&) { return *this; }
CCustomDataTable::~CCustomDataTable() = default;
