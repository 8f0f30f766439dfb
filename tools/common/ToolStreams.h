// ToolStreams: the tools' standard output and error carry their bytes as written, so a line ends
// in LF alone (the C runtime's text mode would turn every "\n" into CR LF).
#pragma once

// Puts standard output and standard error in binary mode; called first thing in a tool's main.
void UseLfLineEndings();
