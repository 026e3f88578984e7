// Sound logs: a recording of a console's sound-register writes, and its player, which the
// driver runs as console kind 5.
//
// File layout: the 16-character tag "KIVO Sound File ", a two-character console code ("PC",
// "FC", "GB"; "SF" may be recorded but is never played), the console's sound-state chunk, then
// three-byte records (address low, address high, value). Address 0xFFFF with value 0xFF marks
// the end of a frame; a trailing part shorter than a record is ignored.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char kSoundLogTag[] = "KIVO Sound File ";
constexpr std::size_t kSoundLogTagLength = sizeof kSoundLogTag - 1;

struct EmuMachine;

// Appends a record while the machine's run records a sound log; 0, or -1 on a short write.
int32_t SoundLogWrite(EmuMachine& machine, uint16_t address, uint8_t value);
