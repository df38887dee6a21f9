#pragma once
// vq_number: the fixed-point decimal of the report side. A 64-bit value scaled by a
// power of ten (12.3456 with factor 10000 is held as 123456), the number of decimals
// that the general format prints, and a currency flag. Rescaling rounds half away from
// zero one decimal at a time. Printing follows one process-wide format setting: a
// named format or a picture of 0, # and a decimal point.

#include "report/values/reportkit_api.h"
#include "report/values/vq_string.h"

class REPORTKIT_API vq_number {
public:
    vq_number();
    vq_number(long long value, long factor, int digits); // value already scaled
    vq_number(long n); // n with factor 10000
    vq_number(double x, long factor, int digits);
    vq_number(const vq_number& o);

    void InitData(long factor, int digits);
    // Takes the other's value rescaled to this number's factor; factor, digits and
    // the currency flag stay.
    vq_number& operator=(const vq_number& o);
    vq_number& operator=(double x);
    void FormatAsCurrency(int flag);

    long long GetNumber() const { return m_nValue; }
    long GetFactor() const { return m_nFactor; }
    int GetDigits() const { return m_nDigits; }
    double GetDouble() const;
    explicit operator double() const { return GetDouble(); }
    explicit operator long() const; // truncated toward zero
    long GetInteger() const; // floor

    int operator==(const vq_number& o) const;
    int operator!=(const vq_number& o) const;
    int operator<(const vq_number& o) const;
    int operator>(const vq_number& o) const;
    int operator<=(const vq_number& o) const;
    int operator>=(const vq_number& o) const;

    vq_number operator+(const vq_number& o) const;
    vq_number operator-(const vq_number& o) const;
    vq_number operator*(const vq_number& o) const;
    vq_number operator/(const vq_number& o) const;
    vq_number operator%(const vq_number& o) const;
    vq_number& operator+=(vq_number o);
    vq_number& operator-=(vq_number o);
    vq_number& operator*=(vq_number o);
    vq_number& operator/=(vq_number o);
    vq_number& operator%=(vq_number o);

    vq_number operator+(double x) const;
    vq_number operator-(double x) const;
    vq_number operator*(double x) const;
    vq_number operator/(double x) const;
    vq_number& operator+=(double x);
    vq_number& operator-=(double x);
    vq_number& operator*=(double x);
    vq_number& operator/=(double x);

    // The number printed by the current format, with groups and decimal symbol.
    operator vq_string() const;
    // The number printed by the format text read as a C-style pattern for one
    // floating value (our own interpreter, never the C printf).
    vq_string GetStr() const;
    // The number printed by the picture in the current format (no groups yet).
    vq_string GetFormattedString() const;
    // text with digit-group symbols inserted; the result lives in one process-wide
    // buffer that the next call overwrites.
    char* InsertRangeSeparators(char* text) const;

    static void SetFormatString(vq_string format, vq_string separators);
    static vq_string GetFormatString();
    static void SetFormatSeparators(vq_string s);
    static vq_string GetFormatSeparators();
    static void SetFormatMode(long mode);
    static long GetFormatMode();
    static void SetNumberFormatChars(char group, char decimal, int groupDigits, int fractionDigits);
    static void GetNumberFormatChars(char& group, char& decimal, int& groupDigits, int& fractionDigits);
    static void SetCurrencyFormatChars(char group, char decimal, int groupDigits, int fractionDigits);
    static void GetCurrencyFormatChars(char& group, char& decimal, int& groupDigits, int& fractionDigits);
    static char GetDecimalSep();
    static void SetDecimalSep(char c);

private:
    long long GetCompatibleNumber(const vq_number& o, long factor) const;
    void ReplaceCommaChar(vq_string& text) const;

    long long m_nValue;
    int m_nFactor;
    int m_nDigits;
    int m_nCurrency;

    static vq_string m_sFormatStr;
    static vq_string m_sSeparators;
    static long m_nFormatMode;
    static char m_sGroupSymbol;
    static char m_sCommaSymbol;
    static int m_sGrpDigitsNo;
    static int m_sFractCharsNo;
    static char m_sCurGroupSymbol;
    static char m_sCurCommaSymbol;
    static int m_sCurGrpDigitsNo;
    static int m_sCurFractCharsNo;
};
