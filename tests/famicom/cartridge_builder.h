// iNES cartridges built in code. Every 8 KB of program ROM is filled with its own 8 KB bank
// number and every 1 KB of VROM with its 1 KB bank number, so a test reads which bank a slot
// shows. Each 16 KB bank ends in the same idle loop (JMP to itself at 0xxFF0) with all three
// vectors pointing at it, so any bank at 0xC000 runs. A cartridge may carry a program instead:
// it then sits at 0xx000 + 0x3000 of every bank and the reset vector points at 0xF000, so the
// program keeps running whichever bank a mapper puts at 0xC000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FcMachine;

struct FcTestCartridge {
  int mapper = 0;
  int prgBanks = 2;    // 16 KB
  int chrBanks = 1;    // 8 KB
  uint8_t flags6 = 0;  // mirroring, battery, trainer, four screens (mapper bits are added)
  int byte7 = -1;      // -1: the mapper's high nibble
  std::vector<uint8_t> trainer;  // 512 bytes when flags6 bit 2 is set
  std::vector<uint8_t> program;  // code assembled for 0xF000; empty: the idle loop runs

  std::vector<uint8_t> Build() const;
  // Writes the image into the test folder and returns its path.
  std::string Write(const std::string& name) const;
};

FcTestCartridge FcTestCart(int mapper, int prgBanks = 2, int chrBanks = 1);

constexpr uint16_t kFcTestIdleLoop = 0xFFF0;
constexpr uint16_t kFcTestProgramStart = 0xF000;

// Instructions that store bytes into the PPU address space from `address` on (LDA #, STA
// 0x2006 twice, then LDA #, STA 0x2007 for each byte).
std::vector<uint8_t> FcTestPpuStores(uint16_t address, const std::vector<uint8_t>& bytes);
// LDA #value, STA address.
std::vector<uint8_t> FcTestStore(uint16_t address, uint8_t value);
// PHA, the backdrop's palette address, PLA, STA 0x2007: the accumulator becomes the backdrop.
std::vector<uint8_t> FcTestBackdropFromA();
// A program for 0xF000: the pieces one after another, then a JMP to itself for ever.
std::vector<uint8_t> FcTestProgram(const std::vector<std::vector<uint8_t>>& pieces);

// The picture GetPicture gives for the cartridge, written under `name`: 256 x 240 palette
// indices, top line first; empty when the call fails.
std::vector<uint8_t> FcTestPicture(const FcTestCartridge& cart, const std::string& name);

// Loads a cartridge with FcLoad as the console row does, into a fresh machine (whatever `m`
// held is released first), its log captured; returns FcLoad's result.
int32_t FcTestLoad(FcMachine& m, const std::string& path, std::string* log = nullptr);
