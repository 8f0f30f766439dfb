// toolshed: runs Toolshed.dll's utilities from the command line through the stand-in host.
//
//   toolshed escape     standard input, as bytes, to its backslash-escaped form
//   toolshed unescape   an escaped text back to its bytes
//
// Both read all of standard input and write the result to standard output, byte for byte. A
// decoding error prints the exception's message on standard error and exits with status 1.
#include "TarnHost.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kUsageError = 2;

struct Subcommand {
  const char* name;
  const char* declaration;
};

const Subcommand kSubcommands[] = {
    {"escape", "EncodeBackslashEscapeVCP(s As String) As String"},
    {"unescape", "DecodeBackslashEscapeVCP(s As String) As String"},
};

int Usage() {
  std::fputs("usage: toolshed escape|unescape < input > output\n", stderr);
  return kUsageError;
}

std::string ReadAll(FILE* in) {
  std::string bytes;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
  return bytes;
}

// The message of the first exception the plug-in raised; false when it raised none.
bool RaisedMessage(std::string* message) {
  std::vector<TULEobject> raised = tarnhost::RaisedExceptions();
  if (raised.empty()) return false;
  if (!tarnhost::GetString(raised.front(), "Message", message)) message->clear();
  return true;
}

int Run(const Subcommand& subcommand) {
  std::string error;
  if (!tarnhost::LoadPlugin(tarnhost::BesideProgram(L"Toolshed.dll"), &error)) {
    std::fprintf(stderr, "toolshed: %s\n", error.c_str());
    return 1;
  }
  tarnhost::AnyFunction method = tarnhost::FindModuleMethod("Toolshed", subcommand.declaration);
  if (!method) {
    std::fprintf(stderr, "toolshed: Toolshed.dll has no \"%s\"\n", subcommand.declaration);
    return 1;
  }
  TULEstring input = tarnhost::NewString(ReadAll(stdin));
  TULEstring output = tarnhost::Call<TULEstring>(method, input);
  std::string message;
  int status = 0;
  if (RaisedMessage(&message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    status = 1;
  } else {
    std::string bytes = tarnhost::Bytes(output);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  tarnhost::ReleaseString(output);
  tarnhost::ReleaseString(input);
  tarnhost::ReleaseRaisedExceptions();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc != 2) return Usage();
  for (const Subcommand& subcommand : kSubcommands) {
    if (std::strcmp(argv[1], subcommand.name) != 0) continue;
    tarnhost::Install();
    int status = Run(subcommand);
    std::fflush(stdout);
    tarnhost::Reset();
    return status;
  }
  return Usage();
}
