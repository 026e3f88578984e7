// Diagnostic output. Every message of the system goes through these two calls; the texts are
// part of the behaviour, the sink is not: standard output by default, redirectable.
#pragma once

#include <cstdio>

// Writes the text and a line break.
void LogLine(const char* text);
// Writes formatted text, as printf does.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the lines go: a stream (stdout by default) or nowhere (null).
void LogSetSink(std::FILE* sink);
std::FILE* LogSink();
