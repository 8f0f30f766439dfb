/*
 * Checks the Windows date class against fixed calendar facts and the system's own clock and
 * locale. Most tests build a date with DateOf, or set it from seconds or a file time, then read it
 * back through GetField or Ymd. Seconds count from the start of 1904 in local time, while file
 * times are UTC, so the file time test crosses between the two. The parsing and formatting tests
 * depend on the user's locale and skip themselves when its date order or month names differ from
 * what they expect.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <limits>
#include <string>

#include "DateImp/DateImpWin32.h"
#include "TextEncodingUtil.h"

namespace {
// Copies by length after conversion to UTF-8, so the result doesn't depend on the encoding Format
// chose.
std::string Text(const EncodedString& s)
{
    const EncodedString utf8 = ToUTF8(s);
    return std::string(utf8.Data(), utf8.Length());
}

EncodedString Str(const char* text) { return EncodedString::CreateFromCString(text); }

// Starts from 1904-1-1 and sets the fields from largest to smallest. Day 1 exists in each month,
// so setting the month before the day can't pass through a date the month lacks, which would roll
// over.
DateImpWin32 DateOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    DateImpWin32 date;
    date.SetSeconds(0);
    date.SetField(kDateYear, year);
    date.SetField(kDateMonth, month);
    date.SetField(kDateDay, day);
    date.SetField(kDateHour, hour);
    date.SetField(kDateMinute, minute);
    date.SetField(kDateSecond, second);
    return date;
}

// Fields are not padded with zeros, so expected strings read "2016-1-1" and not "2016-01-01".
std::string Ymd(DateImpWin32& date)
{
    return std::to_string(date.GetField(kDateYear)) + "-" + std::to_string(date.GetField(kDateMonth)) + "-" +
           std::to_string(date.GetField(kDateDay));
}
}

TEST(Date, SecondsCountFrom1904)
{
    DateImpWin32 origin;
    origin.SetSeconds(0);
    EXPECT_EQ(origin.GetSeconds(), 0);
    EXPECT_EQ(Ymd(origin), "1904-1-1");
    EXPECT_EQ(origin.GetField(kDateHour), 0);
    EXPECT_EQ(origin.GetField(kDateSecond), 0);
    EXPECT_EQ(origin.GetField(kDateDayOfWeek), 6);  // a Friday

    // The comparison is exact: the fractions .5 and .25 have exact binary forms and are whole
    // numbers of 100 ns file time ticks. -86400 is one day before the origin.
    for (double seconds : {3514060800.0, 0.5, 3382059967.5, 86399.25, -86400.0}) {
        DateImpWin32 date;
        date.SetSeconds(seconds);
        EXPECT_EQ(date.GetSeconds(), seconds);
    }
    // 40672 days lie between 1904-1-1 and 2015-5-10, and 40672 * 86400 = 3514060800.
    DateImpWin32 may = DateOf(2015, 5, 10);
    EXPECT_EQ(may.GetSeconds(), 3514060800.0);

    // Values no file time can hold leave the date alone.
    for (double bad : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
        DateImpWin32 date;
        date.SetSeconds(0);
        date.SetSeconds(bad);
        EXPECT_EQ(date.GetSeconds(), 0);
    }
}

TEST(Date, FieldsOutOfRangeRollOver)
{
    // Each row sets one field on a valid date and names the day it must land on. Months count on
    // from January: 25 in 2015 is 24 months later, January 2017, and -12 is 13 months earlier,
    // December 2013. Day 0 is the last day of the month before, so it depends on the leap year.
    const struct {
        int field;
        int value;
        int year, month, day;
        const char* expected;
    } cases[] = {
        {kDateMonth, 13, 2015, 5, 10, "2016-1-10"},  {kDateMonth, 0, 2015, 5, 10, "2014-12-10"},
        {kDateMonth, 25, 2015, 5, 10, "2017-1-10"},  {kDateMonth, -12, 2015, 5, 10, "2013-12-10"},
        {kDateDay, 0, 2016, 3, 5, "2016-2-29"},      {kDateDay, 0, 2015, 3, 5, "2015-2-28"},
        {kDateDay, 32, 2015, 12, 5, "2016-1-1"},     {kDateHour, 24, 2015, 12, 31, "2016-1-1"},
        {kDateMinute, -1, 2015, 1, 1, "2014-12-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        DateImpWin32 date = DateOf(c.year, c.month, c.day);
        date.SetField(c.field, c.value);
        EXPECT_EQ(Ymd(date), c.expected);
    }
}

TEST(Date, DayAndWeekOfYear)
{
    // Days of the week run from 1 for Sunday to 7 for Saturday, and a new week starts on Sunday.
    // 2015-1-1 is a Thursday in week 1, so Sunday 2015-1-4 already opens week 2.
    const struct {
        int year, month, day;
        int dayOfYear, weekOfYear, dayOfWeek;
    } cases[] = {
        {2016, 12, 31, 366, 53, 7}, {2015, 12, 31, 365, 53, 5}, {2015, 1, 1, 1, 1, 5},
        {2015, 1, 3, 3, 1, 7},      {2015, 1, 4, 4, 2, 1},      {2016, 3, 1, 61, 10, 3},
    };
    for (const auto& c : cases) {
        // The last second of the day must still count as that day, not the next.
        DateImpWin32 date = DateOf(c.year, c.month, c.day, 23, 59, 59);
        SCOPED_TRACE(Ymd(date));
        EXPECT_EQ(date.GetField(kDateDayOfYear), c.dayOfYear);
        EXPECT_EQ(date.GetField(kDateWeekOfYear), c.weekOfYear);
        EXPECT_EQ(date.GetField(kDateDayOfWeek), c.dayOfWeek);
    }
    DateImpWin32 date;
    // A field number that isn't known reads as 0.
    EXPECT_EQ(date.GetField(99), 0);
}

TEST(Date, FileTimesRoundTripThroughLocalTime)
{
    // 2015-01-15 12:34:56 UTC, away from any daylight-saving change.
    const uint64_t utc = 130657988960000000ULL;
    DateImpWin32 date;
    date.SetFromFileTime(utc);
    EXPECT_EQ(date.ToFileTime(), utc);

    // FILETIME holds the low 32 bits first, then the high 32. The expected hour comes from the
    // system's conversion because it depends on the machine's time zone.
    FILETIME utcTime = {static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    FILETIME local;
    SYSTEMTIME fields;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utcTime, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &fields));
    EXPECT_EQ(date.GetField(kDateHour), fields.wHour);
    EXPECT_EQ(date.GetField(kDateMinute), 34);

    // GetSeconds gives local seconds, so getting the same UTC value back shows that ToFileTime
    // undoes the zone shift.
    DateImpWin32 back;
    back.SetSeconds(date.GetSeconds());
    EXPECT_EQ(back.ToFileTime(), utc);
}

TEST(Date, CurrentSecondsIsNow)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    DateImpWin32 date;
    date.SetSeconds(CurrentSeconds());
    EXPECT_EQ(date.GetField(kDateYear), now.wYear);
    EXPECT_GT(CurrentSeconds(), 3.7e9);  // after 2021
}

namespace {
// In a date picture M is the month, d the day and y the year. "M/d/yyyy" finds them at 0, 2 and 4
// and passes; "dd.MM.yyyy" finds M at 3 after d at 0 and fails.
bool LocaleIsMonthDayYear()
{
    char picture[80];
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, picture, sizeof picture);
    const std::string p = picture;
    return p.find('M') < p.find('d') && p.find('d') < p.find('y');
}
}

TEST(Date, ParseReadsTheLocaleOrderAndCompletesTwoDigitYears)
{
    if (!LocaleIsMonthDayYear())
        GTEST_SKIP() << "the locale's short date is not month-day-year";
    SYSTEMTIME utcNow;
    GetSystemTime(&utcNow);
    // Integer division drops the last two digits: 2024 / 100 * 100 is 2000, so "99" is expected to
    // become 2099.
    const int century = utcNow.wYear / 100 * 100;

    // A day the month lacks, such as 2/30, is refused here, though SetField would roll it over. A
    // text without a year is refused too.
    const struct {
        const char* text;
        bool ok;
        std::string expected;
    } cases[] = {
        {"12/31/99", true, std::to_string(century + 99) + "-12-31"},
        {"2/29/2016", true, "2016-2-29"},
        {"Dec 31, 1999", true, "1999-12-31"},
        {"march 5 2001", true, "2001-3-5"},
        {"2/30/2015", false, "2010-6-7"},
        {"12/31", false, "2010-6-7"},
        {"Foo 1 2001", false, "2010-6-7"},
        {"", false, "2010-6-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The starting value shows what Parse touches: success replaces the day and clears hour
        // and minute but keeps the 10 seconds, while failure leaves the date as it was.
        DateImpWin32 date = DateOf(2010, 6, 7, 8, 9, 10);
        EXPECT_EQ(date.Parse(Str(c.text)), c.ok);
        EXPECT_EQ(Ymd(date), c.expected);
        if (c.ok) {
            EXPECT_EQ(date.GetField(kDateHour), 0);
            EXPECT_EQ(date.GetField(kDateMinute), 0);
            EXPECT_EQ(date.GetField(kDateSecond), 10);
        } else {
            EXPECT_EQ(date.GetField(kDateHour), 8);
        }
    }
}

TEST(Date, FormatUsesTheLocaleAndAbbreviatesNames)
{
    DateImpWin32 date = DateOf(2015, 9, 10, 14, 5, 6);
    for (int kind : {kDateFormatShort, kDateFormatLong, kDateFormatAbbreviated, kDateFormatTime,
                     kDateFormatTimeWithSeconds})
        EXPECT_FALSE(Text(date.Format(kind)).empty()) << kind;
    EXPECT_TRUE(Text(date.Format(99)).empty());

    const std::string full = Text(date.Format(kDateFormatLong));
    if (full.find("September") == std::string::npos)
        GTEST_SKIP() << "month names are not English: " << full;
    const std::string abbreviated = Text(date.Format(kDateFormatAbbreviated));
    // Both checks are needed, since the full name "September" also contains "Sep".
    EXPECT_EQ(abbreviated.find("September"), std::string::npos) << abbreviated;
    EXPECT_NE(abbreviated.find("Sep"), std::string::npos) << abbreviated;
    EXPECT_NE(Text(date.Format(kDateFormatTimeWithSeconds)).find("06"), std::string::npos);
}
