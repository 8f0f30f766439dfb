// QzxOptions: qzx's command line, one command and its arguments. The paths are as typed (UTF-8);
// a path inside the volume uses "/" between names.
#pragma once

#include <optional>
#include <string>

#include "ToolCommandLine.h"

enum class QzxCommand { kCreate, kList, kExtract, kAdd, kMakeFolder, kRemove, kCheck };

struct QzxOptions {
    QzxCommand command = QzxCommand::kCheck;
    std::string volume;  // every command's volume file
    std::string folder;  // create: the folder whose tree is copied in
    std::string dir;     // extract: the folder written into
    std::string file;    // add: the file copied in
    std::string path;    // add, mkdir, rm: the path inside the volume
    bool json = false;   // list: one JSON array instead of text lines
};

// Reads qzx's arguments into options. No value when qzx goes on with them; otherwise the help,
// the version or the error, with the status to exit with.
std::optional<CommandLineAnswer> ParseQzxCommandLine(int argc, const wchar_t* const* argv,
                                                     QzxOptions& options);
