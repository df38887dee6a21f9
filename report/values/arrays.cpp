/*
 * Expands the defining macro once for each array the header declares.
 */
#include "report/values/arrays.h"

REPORTKIT_DEFINE_ARRAY(string_array, vq_string)
REPORTKIT_DEFINE_ARRAY(long_array, long)
REPORTKIT_DEFINE_ARRAY(pen_array, penInfo)
REPORTKIT_DEFINE_ARRAY(pagebuf_array, pageBufferData)
