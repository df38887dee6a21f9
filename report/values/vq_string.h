#pragma once
// vq_string: the text type of the report side. Single-byte text in code page 1250,
// one reference-counted body shared between copies and copied only when a shared
// text would change. A body can carry a table of up to ten (start, length) ranges
// that mark embedded sub-expressions of a report expression.

#include "report/values/reportkit_api.h"

class vq_string;

// The shared body of a vq_string.
class REPORTKIT_API string_data {
public:
    enum { MaxSubExpr = 10 };

    char* m_pText = nullptr; // zero-terminated text (null only when allocation failed)
    int m_nCapacity = 0; // bytes of the text block, terminator included
    int m_nRefs = 0; // strings attached to this body
    int* m_pExpr = nullptr; // MaxSubExpr pairs (start, length), or null
    int m_nExprNo = 0; // ranges recorded

    string_data() = default;
    ~string_data();
    // Member-wise copy of all fields (nothing shared or counted): whole-record copies
    // inside the library only.
    string_data& operator=(const string_data&) = default;
    string_data(const string_data&) = delete;

    // Adds one reference; returns the count before the increment.
    int Connect(vq_string*);
    // Removes one reference and returns the remaining count; the last one frees the
    // body with its text and table.
    int Disconnect(vq_string*);
};

class REPORTKIT_API vq_string {
public:
    vq_string();
    vq_string(const vq_string& s);
    vq_string(const char* text);
    // n copies of c; with c == 0 an empty text with room for n bytes.
    vq_string(char c, int n);
    explicit vq_string(int v);
    explicit vq_string(unsigned int v);
    explicit vq_string(long v);
    explicit vq_string(unsigned long v);
    ~vq_string();

    vq_string& operator=(const vq_string& s);
    vq_string& operator=(const char* text);
    vq_string& operator=(char c);
    vq_string& operator=(unsigned char c);
    vq_string& operator=(int v);
    vq_string& operator=(unsigned int v);
    vq_string& operator=(long v);
    vq_string& operator=(unsigned long v);
    vq_string& operator=(float v); // six decimals, "." as the decimal point
    void Swap(vq_string& s);

    // Body access.
    string_data* GetData() const { return m_pData; }
    void Connect(string_data* data);
    void Disconnect(string_data* data);
    // A new empty body with room for n bytes, attached; returns its writable text.
    char* Create(int n, char);

    // Reading.
    int Len() const;
    int IsEmpty() const { return Len() == 0; }
    operator const char*() const { return m_pData ? m_pData->m_pText : nullptr; }
    char& operator[](int i); // no bounds check, no copy: writes reach every sharer
    char GetUChar(int i) const;
    int Find(char c, int from) const;
    int HasSubStr(const char* s) const;
    int InStr(const vq_string& s) const;

    // New texts; the source stays as it is.
    vq_string SubStr(int start, int n) const;
    vq_string LTrim() const;
    vq_string RTrim() const;
    vq_string Trim() const;
    vq_string operator+(const vq_string& s) const;
    vq_string operator+(const char* s) const;
    vq_string operator+(char c) const;
    vq_string operator+(unsigned char b) const; // the decimal text of b
    vq_string operator+(int v) const;
    vq_string operator+(unsigned int v) const;
    vq_string operator+(long v) const;
    vq_string operator+(unsigned long v) const;
    vq_string operator+(float v) const;

    // Appending in place.
    vq_string& operator+=(const vq_string& s);
    vq_string& operator+=(const char* s);
    vq_string& operator+=(char c);
    void SetLen(unsigned n);
    void Replace(vq_string from, vq_string to);

    // Sub-expression ranges.
    int GetSubExprNo() const;
    int GetSubExprInfo(int n, int& start, int& length) const;
    int SetSubExprInfo(int n, int start, int length);
    int StartSubExpr(int pos, int);
    int EndSubExpr(int pos, int);
    int SetSubExpr(vq_string s);
    vq_string GetSubExpr(int n) const;
    void ResetExpressions();
    int GetSubStr(vq_string src, vq_string& out, int& pos, char open, char close);
    int RestoreExpressions(char open, char close);

protected:
    string_data* CreateStringData(int n, int attach);
    int HasString(const char* text, const char* pattern) const;

private:
    // Text for reading: never null.
    const char* text() const;
    // Makes a new body holding len bytes of s (no table) and attaches it.
    void assign(const char* s, int len);
    // Makes sure a body and a sub-expression table exist.
    void ensureTable();

    string_data* m_pData = nullptr;
};

REPORTKIT_API int string_len(const char* s);
REPORTKIT_API int string_type(const char* s);
REPORTKIT_API int string_compare(const char* a, const char* b);

REPORTKIT_API int operator==(const vq_string& a, const vq_string& b);
REPORTKIT_API int operator!=(const vq_string& a, const vq_string& b);
REPORTKIT_API int operator<(const vq_string& a, const vq_string& b);
REPORTKIT_API int operator>(const vq_string& a, const vq_string& b);
REPORTKIT_API int operator<=(const vq_string& a, const vq_string& b);
REPORTKIT_API int operator>=(const vq_string& a, const vq_string& b);
REPORTKIT_API int operator==(const vq_string& a, const char* b);
REPORTKIT_API int operator!=(const vq_string& a, const char* b);
REPORTKIT_API int operator<(const vq_string& a, const char* b);
REPORTKIT_API int operator>(const vq_string& a, const char* b);
REPORTKIT_API int operator<=(const vq_string& a, const char* b);
REPORTKIT_API int operator>=(const vq_string& a, const char* b);
REPORTKIT_API int operator==(const char* a, const vq_string& b);
REPORTKIT_API int operator!=(const char* a, const vq_string& b);
REPORTKIT_API int operator<(const char* a, const vq_string& b);
REPORTKIT_API int operator>(const char* a, const vq_string& b);
REPORTKIT_API int operator<=(const char* a, const vq_string& b);
REPORTKIT_API int operator>=(const char* a, const vq_string& b);

// Ordering test of ranges of values: 1 when a sorts at or before b (numbers written
// with digits only compare by value).
REPORTKIT_API int IsLessEq(const vq_string& a, const vq_string& b);
// Case-mapped copies (ASCII and the Polish letters of code page 1250).
REPORTKIT_API vq_string UCase(const vq_string& s);
REPORTKIT_API vq_string LCase(const vq_string& s);
