#pragma once
// The text of a report string as a std::string, for comparisons in the model's tests.

#include "report/values/vq_string.h"

#include <string>

inline std::string str(const vq_string& s)
{
    const char* t = s;
    return t ? std::string(t) : std::string();
}
