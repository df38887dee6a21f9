#pragma once
// The named array classes of the value layer and the two plain records that only the
// report engine fills: the pens and the stored page buffers of a paper.

#include "report/values/reportkit_api.h"
#include "report/values/vq_array.h"
#include "report/values/vq_string.h"

// A pen of a paper: three texts and five numbers that the report engine sets and
// reads; copied member by member.
struct REPORTKIT_API penInfo {
    vq_string s1;
    vq_string s2;
    long l1;
    long l2;
    vq_string s3;
    long l3;
    long l4;
    long l5;
};

// A stored page buffer of a paper: a plain record copied as a whole; the library
// never looks into it and never frees what it points to.
struct REPORTKIT_API pageBufferData {
    long nPage;
    long nFlags;
    long nSize;
    void* pData;
};

REPORTKIT_DECLARE_ARRAY(string_array, vq_string, 0)
REPORTKIT_DECLARE_ARRAY(long_array, long, 0)
REPORTKIT_DECLARE_ARRAY(pen_array, penInfo, 0)
REPORTKIT_DECLARE_ARRAY(pagebuf_array, pageBufferData, 0)
