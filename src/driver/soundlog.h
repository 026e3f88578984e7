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

extern int32_t SoundLogConsole;  // 1 PC-Engine, 2 FAMICOM, 3 GAMEBOY
extern uint8_t* SoundLogData;
extern uint32_t SoundLogRecordCount;
extern uint32_t SoundLogIndex;

// Appends a record while a sound log is being recorded; 0, or -1 on a short write.
int32_t SoundLogWrite(uint16_t address, uint8_t value);

int32_t SoundLogLoad(const char* path);
void SoundLogRun();
void SoundLogUnload();
