// Diagnostic output. Every message of the system goes through these two calls; the texts are
// part of the behaviour, the sink is not.
//
// Where the lines go until a program chooses (LogSetSink): on Windows, standard output, as an
// image viewer's plug-in always had it. Elsewhere the library lives inside someone else's
// program, whose standard output is its own, so it stays silent unless the environment
// variable KIVO_LOG names a sink: "stderr", "stdout", or a file path, to which lines are
// appended.
#pragma once

#include <cstdio>

// Writes the text and a line break.
void LogLine(const char* text);
// Writes formatted text, as printf does.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the lines go: a stream, or nowhere (null). Overrides the default above.
void LogSetSink(std::FILE* sink);
std::FILE* LogSink();
