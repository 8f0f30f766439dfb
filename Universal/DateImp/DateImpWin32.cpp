/*
 * Does calendar arithmetic by turning the fields into 100-nanosecond tick counts and back, leaving
 * month lengths and validity to the Windows file-time routines. SetField only stores a raw value
 * and raises mChanged; the readers call EnsureInitialized and then Normalize, in that order,
 * before they use a field. LocalFileTime does this for whatever needs a tick count: GetSeconds,
 * ToFileTime and the day and week numbers. Texts come from the ANSI locale routines, so they are
 * in the locale's code page until Format converts them to UTF-8.
 */
#include "DateImpWin32.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "AsciiCase.h"
#include "PluginRuntimeError.h"
#include "TextEncodingUtil.h"
#include "UniversalReportSources.h"

namespace {
constexpr const char* kSource = kDateImpWin32Source;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

// Joins the halves by shifting because FILETIME is only 4-byte aligned, so its address must not be
// read as that of a 64-bit integer.
uint64_t ToTicks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME ToFILETIME(uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// Writes ticks only on success. SystemTimeToFileTime refuses impossible dates such as 30 February
// and years before 1601, and the validity checks of the callers rest on that; it ignores the day
// of the week.
bool CalendarTicks(const SYSTEMTIME& st, uint64_t& ticks)
{
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft))
        return false;
    ticks = ToTicks(ft);
    return true;
}

SYSTEMTIME CalendarTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    return st;
}

uint64_t TicksOf1904()
{
    static const uint64_t ticks = [] {
        uint64_t t = 0;
        CalendarTicks(CalendarTime(1904, 1, 1), t);
        return t;
    }();
    return ticks;
}

// The tag of the locale's ANSI code page, for the texts the A routines give back.
uint32_t LocaleTextEncoding()
{
    // With LOCALE_RETURN_NUMBER the call writes a binary DWORD instead of digits, which is why
    // codePage itself serves as the buffer.
    DWORD codePage = 0;
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPSTR>(&codePage), sizeof codePage) == 0)
        return SystemEncoding();
    return CodePageToTag(codePage);
}

std::string LocaleInfo(LCTYPE type)
{
    char buffer[256];
    const int written = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
    // The count includes the closing null, hence the minus one; a failed call counts 0.
    return written > 0 ? std::string(buffer, static_cast<size_t>(written - 1)) : std::string();
}

// 1 to 12 for a name whose three letters start one of the locale's month names, else 0.
int MonthFromName(const std::string& threeLetters)
{
    for (int m = 0; m < 12; ++m) {
        const std::string name = LocaleInfo(LOCALE_SMONTHNAME1 + m);
        if (name.size() >= 3 && _strnicmp(name.c_str(), threeLetters.c_str(), 3) == 0)
            return m + 1;
    }
    return 0;
}

// The long date picture with day and month names abbreviated: every run of four "d" or four "M"
// outside quoted text loses one letter, until none is left.
std::string AbbreviatedDatePicture(std::string picture)
{
    // One pass takes one letter from a run, so a run longer than four needs further passes. "dddd,
    // MMMM d, yyyy" becomes "ddd, MMM d, yyyy" in the first pass; the second finds nothing and
    // ends the loop.
    for (bool changed = true; changed;) {
        changed = false;
        bool quoted = false;
        for (size_t i = 0; i < picture.size(); ++i) {
            const char c = picture[i];
            if (c == '\'') {
                quoted = !quoted;
            } else if (!quoted && (c == 'd' || c == 'M') && picture.compare(i, 4, std::string(4, c)) == 0) {
                picture.erase(i, 1);
                changed = true;
            }
        }
    }
    return picture;
}
}

void DateImpWin32::SetFields(const SYSTEMTIME* st)
{
    if (!st) {
        PluginRuntimeError(kSource, __LINE__, "st");
        return;
    }
    mYear = static_cast<int16_t>(st->wYear);
    mMonth = static_cast<int16_t>(st->wMonth);
    mDay = static_cast<int16_t>(st->wDay);
    mHour = static_cast<int16_t>(st->wHour);
    mMinute = static_cast<int16_t>(st->wMinute);
    mSecond = static_cast<int16_t>(st->wSecond);
    mMilliseconds = static_cast<int16_t>(st->wMilliseconds);
    // SYSTEMTIME counts Sunday as 0 and the field counts it as 1; GetFields takes the one off
    // again.
    mDayOfWeek = static_cast<int16_t>(st->wDayOfWeek + 1);
}

void DateImpWin32::GetFields(SYSTEMTIME* st) const
{
    if (!st) {
        PluginRuntimeError(kSource, __LINE__, "st");
        return;
    }
    st->wYear = static_cast<WORD>(mYear);
    st->wMonth = static_cast<WORD>(mMonth);
    st->wDay = static_cast<WORD>(mDay);
    st->wHour = static_cast<WORD>(mHour);
    st->wMinute = static_cast<WORD>(mMinute);
    st->wSecond = static_cast<WORD>(mSecond);
    st->wMilliseconds = static_cast<WORD>(mMilliseconds);
    st->wDayOfWeek = static_cast<WORD>(mDayOfWeek > 0 ? mDayOfWeek - 1 : 0);
}

bool DateImpWin32::LocalFileTime(uint64_t& fileTime)
{
    EnsureInitialized();
    Normalize();
    SYSTEMTIME st;
    GetFields(&st);
    return CalendarTicks(st, fileTime);
}

void DateImpWin32::EnsureInitialized()
{
    if (mInitialized)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    SetFields(&now);
    mInitialized = true;
}

void DateImpWin32::Normalize()
{
    if (!mChanged || mNormalizing)
        return;
    mNormalizing = true;
    int year = mYear;
    int month = mMonth;
    // Month 13 of 2023 gives year 2023 + 12 / 12 = 2024 and month 12 % 12 + 1 = 1. Month 0 borrows
    // (12 - 0) / 12 = 1 year and becomes month 12 of the year before.
    if (month > 12) {
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
    } else if (month <= 0) {
        const int borrowed = (12 - month) / 12;
        year -= borrowed;
        month += 12 * borrowed;
    }
    uint64_t monthStart = 0;
    if (CalendarTicks(CalendarTime(year, month, 1), monthStart)) {
        // Everything below the month is one signed offset from the first of the month, so day 0 of
        // March is minus one day, the last of February. The sum is 64-bit because a large day
        // count in seconds exceeds 32 bits. A negative offset wraps in the unsigned addition below
        // and still lands on the earlier tick count.
        const int64_t offset = ((static_cast<int64_t>(mDay) - 1) * 24 + mHour) * 3600 +
                               static_cast<int64_t>(mMinute) * 60 + mSecond;
        const FILETIME ft = ToFILETIME(monthStart + static_cast<uint64_t>(offset * kTicksPerSecond));
        SYSTEMTIME st;
        if (FileTimeToSystemTime(&ft, &st)) {
            st.wMilliseconds = 0;
            SetFields(&st);
        }
    }
    // Reached after a failed conversion too: the fields then stay as they were set, and no new
    // attempt is made until mChanged is raised again.
    mInitialized = true;
    mChanged = false;
    mNormalizing = false;
}

void DateImpWin32::SetField(int32_t kind, int32_t value)
{
    // Setting one field of a date never set keeps "now" for the others.
    EnsureInitialized();
    const auto field = static_cast<int16_t>(value);
    switch (kind) {
    case kDateYear:
        mYear = field;
        break;
    case kDateMonth:
        mMonth = field;
        break;
    case kDateDay:
        mDay = field;
        break;
    case kDateHour:
        mHour = field;
        break;
    case kDateMinute:
        mMinute = field;
        break;
    case kDateSecond:
        mSecond = field;
        mMilliseconds = 0;
        break;
    // The day of the week, day of the year and week number are derived from the other fields, so
    // setting them changes nothing and leaves mChanged alone.
    default:
        return;
    }
    mChanged = true;
}

int32_t DateImpWin32::GetField(int32_t kind)
{
    EnsureInitialized();
    Normalize();
    switch (kind) {
    case kDateYear:
        return mYear;
    case kDateMonth:
        return mMonth;
    case kDateDay:
        return mDay;
    case kDateHour:
        return mHour;
    case kDateMinute:
        return mMinute;
    case kDateSecond:
        return mSecond;
    case kDateDayOfWeek:
        return mDayOfWeek;
    case kDateDayOfYear:
    case kDateWeekOfYear: {
        uint64_t date = 0;
        uint64_t newYear = 0;
        if (!LocalFileTime(date) ||
            !CalendarTicks(CalendarTime(mYear, 1, 1, mHour, mMinute, mSecond), newYear))
            return 0;
        // Both moments have the same time of day, so they lie whole days apart but for the
        // milliseconds, which the rounding removes. 1 February gives index 31, day 32.
        const double days = static_cast<double>(static_cast<int64_t>(date - newYear)) / kTicksPerDay;
        const int32_t index = static_cast<int32_t>(std::lround(days));
        if (kind == kDateDayOfYear)
            return index + 1;
        SYSTEMTIME first;
        const FILETIME ft = ToFILETIME(newYear);
        if (!FileTimeToSystemTime(&ft, &first))
            return 0;
        // Weeks begin on Sunday and week 1 holds 1 January. When that is a Monday (1), 6 January
        // gives (5 + 1) / 7 + 1 = 1 and Sunday the 7th gives (6 + 1) / 7 + 1 = 2.
        return (index + first.wDayOfWeek) / 7 + 1;
    }
    default:
        return 0;
    }
}

EncodedString DateImpWin32::Format(int32_t kind)
{
    EnsureInitialized();
    Normalize();
    SYSTEMTIME st;
    GetFields(&st);
    char buffer[256];
    int written = 0;
    switch (kind) {
    case kDateFormatShort:
        written = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, sizeof buffer);
        break;
    case kDateFormatLong:
        written = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, buffer, sizeof buffer);
        break;
    case kDateFormatAbbreviated: {
        const std::string picture = AbbreviatedDatePicture(LocaleInfo(LOCALE_SLONGDATE));
        written = GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, picture.c_str(), buffer, sizeof buffer);
        break;
    }
    case kDateFormatTime:
        written = GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, buffer, sizeof buffer);
        break;
    case kDateFormatTimeWithSeconds:
        written = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, sizeof buffer);
        break;
    default:
        return {};
    }
    // The count includes the closing null, so 1 means an empty text and 0 a failed call.
    if (written <= 1)
        return {};
    return ToUTF8(EncodedString::Create(buffer, LocaleTextEncoding(), written - 1));
}

double DateImpWin32::GetSeconds()
{
    uint64_t ticks = 0;
    if (!LocalFileTime(ticks))
        return 0;
    // For a date before 1904 the unsigned difference wraps, and the signed cast makes it negative:
    // midnight on 31 December 1903 gives -86400.
    return static_cast<double>(static_cast<int64_t>(ticks - TicksOf1904())) / kTicksPerSecond;
}

void DateImpWin32::SetSeconds(double seconds)
{
    // The test is a negation so that NaN is turned away too. Its upper bound leaves room in
    // int64_t for the 1904 ticks added afterwards.
    const double offset = seconds * kTicksPerSecond;
    // Beyond what a file time can hold there is no date to take; the fields stay as they are.
    if (!(offset >= -static_cast<double>(TicksOf1904()) && offset < 9.0e18))
        return;
    const FILETIME ft = ToFILETIME(TicksOf1904() + static_cast<uint64_t>(static_cast<int64_t>(offset)));
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&ft, &st))
        return;
    SetFields(&st);
    mInitialized = true;
    // These fields are already in range, and a clear mChanged keeps Normalize from dropping the
    // milliseconds: 86400.5 stays half a second past midnight on 2 January 1904.
    mChanged = false;
}

void DateImpWin32::SetFromFileTime(uint64_t utcFileTime)
{
    const FILETIME utc = ToFILETIME(utcFileTime);
    FILETIME local;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st))
        return;
    SetFields(&st);
    mInitialized = true;
    // Makes the next read run Normalize, which cuts the milliseconds, so ToFileTime gives whole
    // seconds and not the exact ticks passed in.
    mChanged = true;
}

uint64_t DateImpWin32::ToFileTime()
{
    uint64_t ticks = 0;
    if (!LocalFileTime(ticks))
        return 0;
    const FILETIME local = ToFILETIME(ticks);
    FILETIME utc;
    if (!LocalFileTimeToFileTime(&local, &utc))
        return 0;
    return ToTicks(utc);
}

bool DateImpWin32::Parse(const EncodedString& text)
{
    EnsureInitialized();

    struct Token {
        std::string text;
        bool isName;
    };
    std::vector<Token> tokens;
    bool haveName = false;
    const char* p = text.Data();
    const char* const end = p + text.Length();
    // Stops at the third token, so text after the date, such as a time, is not looked at.
    while (p < end && tokens.size() < 3) {
        const char* start = p;
        if (IsAsciiDigit(*p)) {
            while (p < end && IsAsciiDigit(*p))
                ++p;
            tokens.push_back({std::string(start, p), false});
        } else if (IsAsciiLetter(*p)) {
            while (p < end && IsAsciiLetter(*p))
                ++p;
            // Only the first word of three or more letters becomes a token; in "5th March 2024"
            // the "th" is dropped.
            if (!haveName && p - start >= 3) {
                haveName = true;
                tokens.push_back({std::string(start, start + 3), true});
            }
        } else {
            ++p;
        }
    }
    if (tokens.size() < 3)
        return false;

    // Month, day and year come in the order of their first letters in the short date picture.
    const std::string picture = LocaleInfo(LOCALE_SSHORTDATE);
    // A letter missing from the picture has position npos and sorts last.
    std::vector<std::pair<size_t, int>> order = {
        {picture.find('M'), kDateMonth}, {picture.find('d'), kDateDay}, {picture.find('y'), kDateYear}};
    std::stable_sort(order.begin(), order.end());

    int values[3] = {0, 0, 0};  // by kDateYear, kDateMonth, kDateDay
    size_t yearDigits = 0;
    size_t next = 0;
    for (const Token& token : tokens) {
        if (token.isName) {
            const int month = MonthFromName(token.text);
            if (month == 0)
                return false;
            values[kDateMonth] = month;
            continue;
        }
        // A month given by name leaves the numbers to the other two places. With "M/d/yyyy", "5
        // Mar 2024" skips the month place, so 5 is the day and 2024 the year.
        if (haveName && order[next].second == kDateMonth)
            ++next;
        const int kind = order[next++].second;
        values[kind] = std::atoi(token.text.c_str());
        if (kind == kDateYear)
            yearDigits = token.text.size();
    }
    // A year of one or two digits falls in the current century: in 2024, "31" becomes 2031.
    if (yearDigits <= 2) {
        SYSTEMTIME utcNow;
        GetSystemTime(&utcNow);
        values[kDateYear] += utcNow.wYear / 100 * 100;
    }

    const int year = values[kDateYear];
    const int month = values[kDateMonth];
    const int day = values[kDateDay];
    // Naming the day already held keeps its hour and minute, which a different day sets to zero.
    if (year == mYear && month == mMonth && day == mDay) {
        mChanged = true;
        return true;
    }
    uint64_t ticks = 0;
    // The ranges are checked before CalendarTime narrows to 16 bits, where year 67560 would pass
    // for 2024. CalendarTicks then refuses days the month lacks. No field is written until both
    // have passed.
    if (year < 0 || year > 0x7FFF || month < 1 || month > 12 || day < 1 || day > 31 ||
        !CalendarTicks(CalendarTime(year, month, day), ticks))
        return false;
    mYear = static_cast<int16_t>(year);
    mMonth = static_cast<int16_t>(month);
    mDay = static_cast<int16_t>(day);
    mHour = 0;
    mMinute = 0;
    mMilliseconds = 0;
    mChanged = true;
    return true;
}

double CurrentSeconds()
{
    DateImpWin32 now;
    now.EnsureInitialized();
    return now.GetSeconds();
}
