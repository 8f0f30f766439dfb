// The Japanese converters on any bytes, each on its own and chained through Shift-JIS.
#include "FuzzTarget.h"
#include "JapaneseEncodings.h"

TARN_FUZZ_TARGET(japanese_encodings)
{
    const EncodedString input = EncodedString::Create(reinterpret_cast<const char*>(data), kEncodingUnknown,
                                                      static_cast<int32_t>(size));
    const EncodedString fromEUC = EUCJPToShiftJIS(input);
    const EncodedString fromISO = ISO2022JPToShiftJIS(input);
    ShiftJISToEUCJP(input);
    ShiftJISToISO2022JP(input);
    EUCJPToShiftJIS(ShiftJISToEUCJP(fromEUC));
    ISO2022JPToShiftJIS(ShiftJISToISO2022JP(fromISO));
}
