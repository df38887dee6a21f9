#pragma once
// vq_date: the date and time of the report side, one 32-bit word plus a valid flag.
// Bits 31-20 hold the year from 1600, bits 19-16 the 0-based month, bits 15-11 the
// day and bits 10-0 the minute of the day, so that two dates order as two unsigned
// words. Printing follows one process-wide format (a named format or a pattern of
// letter tokens) with Polish day and month names that can be replaced at run time.

#include "report/values/reportkit_api.h"
#include "report/values/vq_string.h"

#include <cstdint>

class REPORTKIT_API vq_date {
public:
    vq_date(); // 1 January 1900, 00:00
    vq_date(int year, int month, int day, int hour, int minute); // month 1-12
    vq_date(long t); // C time value, local time
    vq_date(const vq_string& text); // yyyy-mm-dd, yyyy.mm.dd, yyyymmdd
    vq_date(const vq_date& d);

    vq_date& operator=(const vq_date& d);
    vq_date& operator=(long t);
    vq_date& operator=(const vq_string& text);

    int GetYear() const;
    int GetMonth() const; // 0-based
    int GetDay() const;
    int GetMinuteofDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetQuarter() const;
    int LeapYear() const;
    static int LeapYear(int year);
    int GetLastDay() const;
    int GetLastDay(int month0) const;
    int GetDayOfYear() const;
    int GetDayOfWeek() const; // 0 Sunday .. 6 Saturday
    const char* GetNameDay() const;
    const char* GetAbbrevDayName() const;
    const char* GetNameMonth() const;
    const char* GetAbbrevMonthName() const;

    void SetYear(int y);
    void SetMonth(int month0);
    void SetDay(int d);
    void SetMinuteofDay(int m);
    void SetHour(int h);
    void SetMinute(int m);
    void SetDateTime(int year, int month, int day, int hour, int minute);

    void AddYear(int n);
    void AddMonth(int n);
    void AddDay(int n);
    void AddHour(int n);
    void AddMinute(int n);
    void SubYear(int n);
    void SubMonth(int n);
    void SubDay(int n);
    void SubHour(int n);
    void SubMinute(int n);
    vq_date AddDateTime(int years, int months, int days, int hours, int minutes) const;
    vq_date SubDateTime(int years, int months, int days, int hours, int minutes) const;

    int operator==(const vq_date& d) const;
    int operator!=(const vq_date& d) const;
    int operator<=(const vq_date& d) const;
    int operator>=(const vq_date& d) const;
    int operator==(long t) const;
    int operator!=(long t) const;
    int operator<=(long t) const;
    int operator>=(long t) const;
    int IdenticalDate(const vq_date& d) const;
    int IdenticalTime(const vq_date& d) const;

    // The date printed by the current format; empty for an invalid date. The text
    // stays good until the next conversion or FormatDateByStr in the process.
    operator const char*() const;
    vq_string FormatDateByStr(const vq_string& pattern) const;
    void Format(vq_string& out, int kind) const;
    vq_string GetFormattedShortDate() const;
    vq_string GetFormattedLongDate() const;
    vq_string GetFormattedShortTime() const;
    vq_string GetFormattedMediumTime() const;
    vq_string GetFormattedGeneralDate() const;
    vq_string AddFullDateTime() const;

    static void SetFormatString(vq_string format, vq_string separators);
    static vq_string GetFormatString();
    static void SetFormatSeparators(vq_string s);
    static vq_string GetFormatSeparators();
    static void KeepFormat(int keep);
    static void SetMonthName(int month0, const vq_string& name);
    static void SetAbbrevMonthName(int month0, const vq_string& name);
    static void SetDayName(int day, const vq_string& name); // 0 = Sunday
    static void SetAbbrevDayName(int day, const vq_string& name);
    static vq_string& GetMonthName(int month0);
    static vq_string& GetAbbrevMonthName(int month0);
    static vq_string& GetDayName(int day);
    static vq_string& GetAbbrevDayName(int day);
    static void SetAMPMSymbols(vq_string am, vq_string pm, vq_string amShort, vq_string pmShort);
    static void GetAMPMSymbols(vq_string& am, vq_string& pm, vq_string& amShort, vq_string& pmShort);
    static void SetShortDateFormat(const vq_string& pattern);
    static void SetLongDateFormat(const vq_string& pattern);
    static vq_string& GetShortDateFormat();
    static vq_string& GetLongDateFormat();

private:
    void TestDay();
    void setFields(int year, int month0, int day, int minuteOfDay);
    long long serialDay() const;
    bool setSerialDay(long long serial);
    void moveYears(long long n);
    void moveMonths(long long n);
    void moveDays(long long n);
    void moveMinutes(long long n);
    void formatInto(const char* pattern, int depth, vq_string& out) const;
    vq_string formatPattern(const char* pattern, int depth) const;
    vq_string timeOnDial(bool twoDigitHour) const;
    bool afterNoon() const;

    std::uint32_t m_nDate;
    int m_bValid;

    static vq_string m_sFormatStr;
    static vq_string m_sSeparators;
    static vq_string m_sShortDate;
    static vq_string m_sLongDate;
    static vq_string m_sDayNames[7];
    static vq_string m_sAbbrevDayNames[7];
    static vq_string m_sMonthNames[12];
    static vq_string m_sAbbrevMonthNames[12];
    static vq_string m_sAMSymbol;
    static vq_string m_sPMSymbol;
    static vq_string m_sAMShortSymbol;
    static vq_string m_sPMShortSymbol;
    static int m_bKeepFormat;
    static vq_string m_sResult;
};
