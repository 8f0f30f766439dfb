// DateImpWin32: the calendar date on Windows. Conversions go through the system's SYSTEMTIME and
// FILETIME routines; local and UTC times are converted with the current time-zone rules.
#pragma once

#include "DateImp.h"

struct _SYSTEMTIME;

class DateImpWin32 : public DateImp {
public:
    void Normalize() override;
    void EnsureInitialized() override;
    void SetField(int32_t kind, int32_t value) override;
    int32_t GetField(int32_t kind) override;
    EncodedString Format(int32_t kind) override;
    double GetSeconds() override;
    void SetSeconds(double seconds) override;
    bool Parse(const EncodedString& text) override;
    void SetFromFileTime(uint64_t utcFileTime) override;
    uint64_t ToFileTime() override;

private:
    void SetFields(const _SYSTEMTIME* st);
    void GetFields(_SYSTEMTIME* st) const;
    // The normalised fields as a file time on the local clock; false when they do not form a
    // valid date.
    bool LocalFileTime(uint64_t& fileTime);

    bool mInitialized = false;
    bool mChanged = false;
    int16_t mDay = 0;
    int16_t mMonth = 0;
    int16_t mYear = 0;
    int16_t mHour = 0;
    int16_t mMinute = 0;
    int16_t mSecond = 0;
    int16_t mDayOfWeek = 0;
    int16_t mMilliseconds = 0;
    bool mNormalizing = false;
};

// The seconds value of the local time now.
double CurrentSeconds();
