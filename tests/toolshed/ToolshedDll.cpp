/*
 * Loads the library into the fresh host before each test and condenses the exceptions it raised
 * into one comparable string.
 */
#include "ToolshedDll.h"

std::wstring ToolshedLibraryPath() { return tarnhost::BesideProgram(L"Toolshed.dll"); }

void ToolshedDll::SetUp()
{
    HostFixture::SetUp();
    std::string error;
    ASSERT_TRUE(tarnhost::LoadPlugin(ToolshedLibraryPath(), &error)) << error;
}

// Any count but one gives a text such as "(2 raised)", so a failed comparison shows how many there
// were.
std::string ToolshedDll::OnlyRaisedClass()
{
    std::vector<TULEobject> raised = tarnhost::RaisedExceptions();
    return raised.size() == 1 ? tarnhost::ClassNameOf(raised[0])
                              : "(" + std::to_string(raised.size()) + " raised)";
}

std::string ToolshedDll::OnlyRaisedMessage()
{
    std::vector<TULEobject> raised = tarnhost::RaisedExceptions();
    std::string message;
    if (raised.size() != 1 || !tarnhost::GetString(raised[0], "Message", &message))
        return "(no message)";
    return message;
}
