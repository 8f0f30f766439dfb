// Command lines for child processes, in the form the child's CommandLineToArgvW (and the C
// runtime's argument parsing) splits back into the same arguments.
#pragma once

#include <string>
#include <vector>

// One argument, quoted when it has to be.
std::wstring QuotedArgument(const std::wstring& argument);
// The arguments, each quoted as needed, joined by spaces.
std::wstring CommandLineOf(const std::vector<std::wstring>& arguments);
// The full path of this program's executable file.
std::wstring ProgramPath();
