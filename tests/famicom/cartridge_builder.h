// iNES cartridges built in code. Every 8 KB of program ROM is filled with its own 8 KB bank
// number and every 1 KB of VROM with its 1 KB bank number, so a test reads which bank a slot
// shows. Each 16 KB bank ends in the same idle loop (JMP to itself at 0xxFF0) with all three
// vectors pointing at it, so any bank at 0xC000 runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FcTestCartridge {
  int mapper = 0;
  int prgBanks = 2;    // 16 KB
  int chrBanks = 1;    // 8 KB
  uint8_t flags6 = 0;  // mirroring, battery, trainer, four screens (mapper bits are added)
  int byte7 = -1;      // -1: the mapper's high nibble
  std::vector<uint8_t> trainer;  // 512 bytes when flags6 bit 2 is set

  std::vector<uint8_t> Build() const;
  // Writes the image into the test folder and returns its path.
  std::string Write(const std::string& name) const;
};

FcTestCartridge FcTestCart(int mapper, int prgBanks = 2, int chrBanks = 1);

constexpr uint16_t kFcTestIdleLoop = 0xFFF0;

// Loads a cartridge with FcLoad, its log captured; returns FcLoad's result.
int32_t FcTestLoad(const std::string& path, std::string* log = nullptr);
