// The 65816 core around the instructions: I/O byte order, reset, interrupt entry and priority,
// and the processor's state chunk.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "driver/state.h"
#include "fixtures/temp_file.h"
#include "superfamicom/cpu.h"
#include "superfamicom/cpu_bus_fixture.h"

namespace {

using SfcCpuCoreTest = SfcCpuBusTest;

TEST_F(SfcCpuCoreTest, SixteenBitIoReadsHighByteFirstAndWritesLowByteFirst) {
  MapIo(0x002000);
  // REP #$20; LDA $2140; STA $2118
  Poke(0x008000, {0xC2, 0x20, 0xAD, 0x40, 0x21, 0x8D, 0x18, 0x21});
  m.cpu.PC = 0x8000;
  m.cpu.flagX = 1;
  m.cpu.flagM = 1;
  for (int i = 0; i < 3; ++i) SfcCpuStep(m);
  std::vector<SfcIoCall> expected = {{0x002141, 0x10, false},
                                     {0x002140, 0x11, false},
                                     {0x002118, 0x11, true},
                                     {0x002119, 0x10, true}};
  EXPECT_EQ(ioCalls_, expected);
  EXPECT_EQ(m.cpu.A, 0x1011);
}

TEST_F(SfcCpuCoreTest, StackPullFromIoPageReadsLowByteFirst) {
  MapIo(0x002000);
  Poke(0x008000, {0x2B});  // PLD
  m.cpu.PC = 0x8000;
  m.cpu.S = 0x2FFD;
  m.cpu.flagE = 1;
  SfcCpuStep(m);
  ASSERT_EQ(ioCalls_.size(), 2u);
  EXPECT_EQ(ioCalls_[0].address, 0x002FFEu);
  EXPECT_EQ(ioCalls_[1].address, 0x002FFFu);
  EXPECT_EQ(m.cpu.D, 0x1110);
}

// Code is normally read a whole instruction at a time from its page; these cases must still
// reach the bus byte by byte, in the order of the data-access rules.
TEST_F(SfcCpuCoreTest, CodeOnAnIoPageIsFetchedThroughTheBus) {
  MapIo(0x00C000);
  m.cpu.PC = 0xC000;
  m.cpu.flagE = 1;
  ioReadValue_ = 0xA9;  // LDA #, then its operand
  SfcCpuStep(m);
  EXPECT_EQ(m.cpu.A, 0x00AA);
  EXPECT_EQ(m.cpu.PC, 0xC002);

  // A 16-bit immediate is data: high byte first. REP #$20 comes from RAM first.
  Poke(0x008000, {0xC2, 0x20});
  m.cpu.PC = 0x8000;
  SfcCpuUnpackStatus(m, 0x10);
  m.cpu.flagE = 0;
  SfcCpuStep(m);
  m.cpu.PC = 0xC000;
  ioCalls_.clear();
  ioReadValue_ = 0xA9;
  SfcCpuStep(m);
  std::vector<SfcIoCall> expected = {
      {0x00C000, 0xA9, false}, {0x00C002, 0xAA, false}, {0x00C001, 0xAB, false}};
  EXPECT_EQ(ioCalls_, expected);
  EXPECT_EQ(m.cpu.A, 0xAAAB);
  EXPECT_EQ(m.cpu.PC, 0xC003);
}

TEST_F(SfcCpuCoreTest, InstructionAcrossAPageEndTakesItsOperandFromTheNextPage) {
  MapIo(0x00A000);
  Poke(0x009FFF, {0xAD});  // LDA abs; the address bytes come from the I/O page
  Poke(0x003534, {0x77});
  m.cpu.PC = 0x9FFF;
  m.cpu.flagE = 1;
  ioReadValue_ = 0x34;
  m.cpu.cyclesLeft = 100;
  SfcCpuStep(m);
  std::vector<SfcIoCall> expected = {{0x00A000, 0x34, false}, {0x00A001, 0x35, false}};
  EXPECT_EQ(ioCalls_, expected);
  EXPECT_EQ(m.cpu.A, 0x0077);
  EXPECT_EQ(m.cpu.PC, 0xA002);
  EXPECT_EQ(m.cpu.cyclesLeft, 96);
}

TEST_F(SfcCpuCoreTest, ResetEntersEmulationModeAtTheResetVector) {
  Poke(0x00FFFC, {0x00, 0x90});
  Poke(0x009000, {0xA9, 0x12, 0xEA});  // LDA #$12 in the 8-bit table, then NOP
  m.cpu.A = 0xAB00;
  SfcCpuReset(m);
  EXPECT_EQ(m.cpu.PC, 0x9000);
  EXPECT_EQ(m.cpu.S, 0x01FF);
  EXPECT_EQ(SfcCpuPackStatus(m), 0x34);
  EXPECT_EQ(m.cpu.flagE, 1);
  SfcCpuStep(m);
  EXPECT_EQ(m.cpu.PC, 0x9002);
  EXPECT_EQ(m.cpu.A, 0x0012);
}

TEST_F(SfcCpuCoreTest, InterruptEntryPushesFourBytesInEmulationMode) {
  Poke(0x00FFEA, {0x00, 0xC0});
  m.cpu.flagE = 1;
  m.cpu.PBR = 0x020000;
  m.cpu.PC = 0x8123;
  m.cpu.S = 0x01FF;
  m.cpu.flagD = 1;
  SfcCpuUnpackStatus(m, 0x09);  // C and D
  SfcCpuInterrupt(m, kSfcVectorNmi);
  EXPECT_EQ(m.cpu.S, 0x01FB);
  EXPECT_EQ(Peek(0x0001FF), 0x02);
  EXPECT_EQ(Peek(0x0001FE), 0x81);
  EXPECT_EQ(Peek(0x0001FD), 0x23);
  EXPECT_EQ(Peek(0x0001FC), 0x09);
  EXPECT_EQ(m.cpu.PC, 0xC000);
  EXPECT_EQ(m.cpu.PBR, 0u);
  EXPECT_EQ(SfcCpuPackStatus(m), 0x05);  // D cleared, I set
}

TEST_F(SfcCpuCoreTest, InterruptDuringWaiReturnsPastIt) {
  Poke(0x00FFEE, {0x00, 0xD0});
  Poke(0x008000, {0xCB});
  m.cpu.PC = 0x8000;
  m.cpu.S = 0x01FF;
  m.cpu.cyclesLeft = 100;
  SfcCpuStep(m);
  EXPECT_EQ(m.cpu.PC, 0x8000);
  EXPECT_EQ(m.cpu.cyclesLeft, 0);
  SfcCpuInterrupt(m, kSfcVectorIrq);
  EXPECT_EQ(m.cpu.PC, 0xD000);
  EXPECT_EQ(Peek(0x0001FE), 0x80);
  EXPECT_EQ(Peek(0x0001FD), 0x01);
}

TEST_F(SfcCpuCoreTest, NmiGoesFirstAndIrqWaitsForIClear) {
  Poke(0x00FFEA, {0x00, 0xC0});
  Poke(0x00FFEE, {0x00, 0xD0});
  m.cpu.S = 0x01FF;
  m.cpu.intPending = kSfcIntNmi | kSfcIntIrq;
  SfcCpuTakeInterrupts(m);
  EXPECT_EQ(m.cpu.PC, 0xC000);
  EXPECT_EQ(m.cpu.intPending, kSfcIntIrq);
  SfcCpuTakeInterrupts(m);
  EXPECT_EQ(m.cpu.PC, 0xC000);  // I is set: the IRQ still waits
  m.cpu.flagI = 0;
  SfcCpuTakeInterrupts(m);
  EXPECT_EQ(m.cpu.PC, 0xD000);
  EXPECT_EQ(m.cpu.intPending, 0);
}

TEST_F(SfcCpuCoreTest, StateChunkRestoresRegistersInNativeMode) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // The status has X set: the index registers come back 8 bits wide, without the high bytes
  // a file may hold.
  m.cpu.A = 0x1234;
  m.cpu.X = 0x1256;
  m.cpu.Y = 0x3478;
  m.cpu.S = 0x01F0;
  m.cpu.PC = 0x8ABC;
  SfcCpuUnpackStatus(m, 0xF3);
  m.cpu.flagE = 1;
  m.cpu.intPending = kSfcIntNmi;
  StateIo save(file, StateIo::Direction::kSave);
  SfcCpuSerialize(m.cpu, save);
  EXPECT_EQ(save.Result(), 0);

  static_cast<SfcCpuRegisters&>(m.cpu) = SfcCpuRegisters{};
  m.cpu.D = 0x4321;
  m.cpu.DBR = 0x7E0000;
  m.cpu.flagE = 1;
  m.cpu.intPending = 0;
  std::rewind(file);
  StateIo load(file, StateIo::Direction::kLoad);
  SfcCpuSerialize(m.cpu, load);
  EXPECT_EQ(load.Result(), 0);
  std::fclose(file);

  EXPECT_EQ(m.cpu.A, 0x1234);
  EXPECT_EQ(m.cpu.X, 0x0056);
  EXPECT_EQ(m.cpu.Y, 0x0078);
  EXPECT_EQ(m.cpu.S, 0x01F0);
  EXPECT_EQ(m.cpu.PC, 0x8ABC);
  EXPECT_EQ(SfcCpuPackStatus(m), 0xF3);
  EXPECT_EQ(m.cpu.intPending, kSfcIntNmi);
  EXPECT_EQ(m.cpu.flagE, 0);
  EXPECT_EQ(m.cpu.D, 0x4321);
  EXPECT_EQ(m.cpu.DBR, 0x7E0000u);
}

TEST_F(SfcCpuCoreTest, StateChunkWithAnotherTagFails) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("SUPER FAMICOM CPX", file);
  std::rewind(file);
  LogCapture log;
  m.cpu.A = 0x5555;
  StateIo load(file, StateIo::Direction::kLoad);
  SfcCpuSerialize(m.cpu, load);
  EXPECT_EQ(load.Result(), -1);
  EXPECT_EQ(m.cpu.A, 0x5555);
  std::fclose(file);
  EXPECT_EQ(log.Text(), "  Tag Error SUPER FAMICOM CPU\n");
}

}  // namespace
