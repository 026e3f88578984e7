// Which files the kivo tool and the KDE plug-in take for cartridges: the library's own rule
// (KivoIsCartridge in kivo.h), so that a command line, a file manager and the library agree.
#pragma once

#include <cstddef>
#include <string>

// By the name alone (the plug-in's endings and the SUPER FAMICOM's .sfc and .fig).
bool ToolIsCartridgeName(const std::string& name);
// By the first bytes, for names that do not tell: an iNES header or a sound log's tag.
bool ToolIsCartridgeHead(const unsigned char* head, std::size_t size);

// True when the name ends in `ending`, letters compared in either case.
bool ToolNameEndsWith(const std::string& name, const char* ending);
