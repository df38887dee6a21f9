#pragma once
// Field values of the Access data layer: a small tagged value in the manner of an
// OLE Automation variant. The type codes are the VT_* codes, so that a caller that
// speaks VARIANT can switch on them directly; binary data reads as VT_ARRAY|VT_UI1.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace dao {

class Variant {
public:
    enum Type : int {
        Empty = 0, // VT_EMPTY
        Null = 1, // VT_NULL
        Integer = 2, // VT_I2
        Long = 3, // VT_I4
        Single = 4, // VT_R4
        Double = 5, // VT_R8
        Currency = 6, // VT_CY: 64-bit integer of ten-thousandths
        Date = 7, // VT_DATE: days since 1899-12-30, time as the fraction
        Text = 8, // VT_BSTR
        Boolean = 11, // VT_BOOL: true is -1
        Byte = 17, // VT_UI1
        Binary = 0x2011 // VT_ARRAY | VT_UI1
    };

    Variant() = default;
    static Variant null()
    {
        Variant v;
        v.m_type = Null;
        return v;
    }
    static Variant fromBool(bool b)
    {
        Variant v;
        v.m_type = Boolean;
        v.m_i = b ? -1 : 0;
        return v;
    }
    static Variant fromByte(uint8_t b)
    {
        Variant v;
        v.m_type = Byte;
        v.m_i = b;
        return v;
    }
    static Variant fromInteger(int16_t i)
    {
        Variant v;
        v.m_type = Integer;
        v.m_i = i;
        return v;
    }
    static Variant fromLong(int32_t i)
    {
        Variant v;
        v.m_type = Long;
        v.m_i = i;
        return v;
    }
    static Variant fromSingle(float f)
    {
        Variant v;
        v.m_type = Single;
        v.m_d = f;
        return v;
    }
    static Variant fromDouble(double d)
    {
        Variant v;
        v.m_type = Double;
        v.m_d = d;
        return v;
    }
    // Currency from its exact scaled integer (12.3456 is 123456).
    static Variant fromCurrency(int64_t tenThousandths)
    {
        Variant v;
        v.m_type = Currency;
        v.m_i = tenThousandths;
        return v;
    }
    static Variant fromDate(double oleDate)
    {
        Variant v;
        v.m_type = Date;
        v.m_d = oleDate;
        return v;
    }
    // Date from its parts (month 1..12); invalid parts give a Null value.
    static Variant fromDate(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
    static Variant fromText(const QString& s)
    {
        Variant v;
        v.m_type = Text;
        v.m_s = s;
        return v;
    }
    static Variant fromBinary(const QByteArray& b)
    {
        Variant v;
        v.m_type = Binary;
        v.m_b = b;
        return v;
    }

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Empty; }
    bool isNull() const { return m_type == Null; }
    bool isEmptyOrNull() const { return m_type == Empty || m_type == Null; }
    bool isNumeric() const;

    // Conversions; a value that does not convert gives 0 / empty text.
    bool toBool() const;
    int32_t toLong() const; // rounds half to even, as CLng does
    int64_t toInt64() const;
    double toDouble() const;
    int64_t toCurrency() const; // ten-thousandths, rounding half to even
    double toOleDate() const; // Date (and numbers) as an OLE date
    QString toString() const; // text form ("." decimal point, dates yyyy-mm-dd hh:mm:ss)
    QByteArray toBinary() const;

    // Broken-down OLE date (month 1..12); false when this is not a date-like value.
    bool dateParts(int* year, int* month, int* day, int* hour, int* minute, int* second) const;

    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    // The Jet ordering of two values: Null before everything, numbers by value,
    // text without regard to case; < 0, 0, > 0.
    static int compare(const Variant& a, const Variant& b);

private:
    Type m_type = Empty;
    int64_t m_i = 0;
    double m_d = 0;
    QString m_s;
    QByteArray m_b;
};

// OLE date helpers (days since 1899-12-30; negative dates count the time forward).
double oleDateFromParts(int year, int month, int day, int hour, int minute, double second, bool* ok = nullptr);
bool oleDateToParts(double d, int* year, int* month, int* day, int* hour, int* minute, int* second);

} // namespace dao
