// Windows' error texts with their inserts filled: %1 is the subject, every other insert goes, and
// no placeholder is left for a person to read.
#include <gtest/gtest.h>

#include <windows.h>

#include "WindowsMessage.h"

namespace {

TEST(WindowsMessage, InsertsAreFilledOrLeftOut)
{
    const struct {
        const wchar_t* text;
        const wchar_t* filled;
    } cases[] = {
        {L"%1 is not a valid Win32 application.\r\n", L"C:\\a.dll is not a valid Win32 application.\r\n"},
        {L"Bad EXE format for %1.", L"Bad EXE format for C:\\a.dll."},
        {L"Copy %1 to %2?", L"Copy C:\\a.dll to ?"},
        {L"%1!s! and %12 and %1", L"C:\\a.dll and  and C:\\a.dll"},
        {L"100%% sure%nnext%tcell", L"100% sure\nnext\tcell"},
        {L"ends here%0 but not this", L"ends here"},
        {L"a lone %", L"a lone %"},
        {L"%1!unclosed", L"C:\\a.dll!unclosed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillInserts(c.text, L"C:\\a.dll"), c.filled) << c.text;
}

TEST(WindowsMessage, TheSystemTextOfABadImageNamesTheFile)
{
    const std::wstring text = WindowsMessage(ERROR_BAD_EXE_FORMAT, L"C:\\a.dll");
    EXPECT_NE(text.find(L"C:\\a.dll"), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L'%'), std::wstring::npos) << text;
    EXPECT_EQ(WindowsMessage(0xDEADBEEF, L"x"), L"");
    EXPECT_EQ(WindowsReason(0xDEADBEEF, L"x"), "Windows error 3735928559");
    const std::string reason = WindowsReason(ERROR_BAD_EXE_FORMAT, L"C:\\a.dll");
    EXPECT_NE(reason.find("C:\\a.dll"), std::string::npos) << reason;
    EXPECT_NE(reason.find(" (Windows error 193)"), std::string::npos) << reason;
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
}

}  // namespace
