// DateImp: a calendar date held as local calendar fields. The seconds value that file items and
// volumes exchange is a double counting seconds since 1904-01-01 00:00:00 on the local clock (the
// fields are taken as if they were UTC for the subtraction, so there is no time-zone shift).
// File times are Windows UTC file times in 100-nanosecond units since 1601.
//
// Fields set out of range (month 13, day 0, hour 25...) roll over into the neighbouring units the
// next time the date is read. The virtual operations keep a fixed slot order.
#pragma once

#include <cstdint>

#include "TULEstring.h"

enum DateField : int32_t {
    kDateYear = 0,
    kDateMonth = 1,
    kDateDay = 2,
    kDateHour = 3,
    kDateMinute = 4,
    kDateSecond = 5,
    kDateDayOfWeek = 6,  // 1 = Sunday ... 7 = Saturday
    kDateDayOfYear = 7,  // 1-based
    kDateWeekOfYear = 8,
};

enum DateFormat : int32_t {
    kDateFormatShort = 0,
    kDateFormatLong = 1,
    kDateFormatAbbreviated = 2,
    kDateFormatTime = 3,
    kDateFormatTimeWithSeconds = 4,
};

class DateImp {
public:
    virtual ~DateImp() = default;
    virtual void Normalize() = 0;
    // Fills a date that was never set with the local time now.
    virtual void EnsureInitialized() = 0;
    // Kinds kDateYear to kDateSecond; setting the second also clears the milliseconds.
    virtual void SetField(int32_t kind, int32_t value) = 0;
    // Kinds kDateYear to kDateWeekOfYear; 0 for any other kind.
    virtual int32_t GetField(int32_t kind) = 0;
    // Locale text of the date or time (UTF-8); empty when the locale gives nothing.
    virtual EncodedString Format(int32_t kind) = 0;
    virtual double GetSeconds() = 0;
    virtual void SetSeconds(double seconds) = 0;
    // Reads a month, day and year in the order of the locale's short date; false leaves the date
    // unchanged.
    virtual bool Parse(const EncodedString& text) = 0;
    virtual void SetFromFileTime(uint64_t utcFileTime) = 0;
    virtual uint64_t ToFileTime() = 0;
};
