// Whole runs with the plug-in's recipe: every kind of bank controller starts at 0x0100 and
// reaches the 81st frame, and the picture has the size the cartridge asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cart_fixture.h"
#include "driver/emu.h"
#include "driver/frame.h"
#include "fixtures/temp_file.h"
#include "fixtures/test_run.h"
#include "gameboy/console.h"
#include "gameboy/machine.h"
#include "plugin/picture_call.h"

namespace {

struct Picture {
  int32_t result = -1;
  int32_t frames = 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // bottom line first
};

// The run a picture call makes of the file, with the host's options as set now.
Picture Take(const std::string& path) {
  EmuResult result;
  Picture picture;
  LogCapture log;
  picture.result = EmuRun(PluginRecipe(path), result);
  if (picture.result != 0 || result.pixels == nullptr) return picture;
  picture.frames = result.frames;
  picture.width = result.width;
  picture.height = result.height;
  picture.pixels.assign(result.pixels.get(), result.pixels.get() + result.width * result.height);
  return picture;
}

TEST(GbRunTest, EveryControllerRunsToTheEightyFirstFrame) {
  // EI; HALT; JR back to the HALT: the vertical-blank interrupt wakes it every frame.
  const std::vector<uint8_t> program = {0x3E, 0x01, 0xE0, 0xFF, 0xFB, 0x76, 0x18, 0xFD};
  for (uint8_t type : std::initializer_list<uint8_t>{0x00, 0x01, 0x05, 0x0F, 0x11, 0x19, 0x1C}) {
    GbTestCartPlan plan = GbCart(type, 1, 3);
    plan.program = program;
    plan.code.push_back({0x40, {0xD9}});  // RETI
    Picture picture = Take(TestWriteFile("run.gb", GbTestCart(plan)));
    ASSERT_EQ(picture.result, 0) << int{type};
    EXPECT_EQ(picture.frames, 81) << int{type};
    EXPECT_EQ(picture.width, 160);
    EXPECT_EQ(picture.height, 144);
    // Blank video RAM and BGP 0xFC: every pixel is shade 0, the light green.
    EXPECT_TRUE(std::all_of(picture.pixels.begin(), picture.pixels.end(),
                            [](uint8_t p) { return p == 152; }));
  }
}

TEST(GbRunTest, SuperFrameCentresTheScreenWhenTheOptionAllowsIt) {
  GbTestCartPlan plan = GbCart(0x00, 0, 0, 0, 3);
  plan.program = {0x18, 0xFE};
  std::string path = TestWriteFile("frame.sgb", GbTestCart(plan));
  EXPECT_EQ(Take(path).width, 160) << "built-in options: no Super GAMEBOY frame";
  EmuSetOption(25, 1);
  Picture picture = Take(path);
  EmuSetOption(25, 0);
  ASSERT_EQ(picture.result, 0);
  ASSERT_EQ(picture.width, 256);
  ASSERT_EQ(picture.height, 224);
  // Rows are bottom-up: the screen covers rows 40..183 and columns 48..207.
  EXPECT_EQ(picture.pixels[100 * 256 + 48], 152);
  EXPECT_EQ(picture.pixels[100 * 256 + 207], 152);
  EXPECT_EQ(picture.pixels[40 * 256 + 100], 152);
  EXPECT_EQ(picture.pixels[183 * 256 + 100], 152);
}

// A program that writes LY over and over restarts the frame only once between two frame ends,
// so frames still end and the picture comes back.
TEST(GbRunTest, WritingLyOverAndOverStillEndsFrames) {
  GbTestCartPlan plan = GbCart(0x00);
  plan.program = {0xE0, 0x44, 0x18, 0xFC};  // loop: LDH (LY),A; JR loop
  std::string path = TestWriteFile("rewind.gb", GbTestCart(plan));
  EXPECT_EQ(Take(path).result, 0);
}

// Everything an instruction or a tick can change that the comparison below looks at.
constexpr int kRegisters = 13;  // where B C D E H L - A start in MachineSnapshot::cpu

struct MachineSnapshot {
  // PC SP KEY1 IF IE, C N H Z V flags, interrupts off, budget, EI delay, then B C D E H L - A
  std::vector<int32_t> cpu;
  std::vector<uint8_t> wram, io;
  int32_t lineTick, ly;
};

// The load starts both runs from the same machine: timer accumulators, skip counter and all.
MachineSnapshot RunTwoFrames(const std::string& path, bool stepped) {
  auto machine = std::make_unique<GbMachine>();
  GbMachine& m = *machine;
  {
    LogCapture log;
    EXPECT_EQ(GbTestLoadFile(m, path), 0);
  }
  // The first frame is not drawn, so the frame limit is what ends the run, after two frames.
  TestRun run(kConsoleGameboy, m, 1);
  run.plan().frameLimit = 1;
  if (stepped) {
    GbCpuBegin(m);
    while (GbCpuRunStep(m)) {
    }
  } else {
    run.RunOnce();
  }
  MachineSnapshot snapshot{};
  snapshot.cpu = {m.cpu.PC,          m.cpu.SP,          m.cpu.KEY1,   m.cpu.IF,       m.cpu.IE,
                  m.cpu.flagC,       m.cpu.flagN,       m.cpu.flagH,  m.cpu.zeroByte, m.cpu.flagV,
                  m.cpu.irqDisabled, m.cpu.cycleBudget, m.cpu.eiDelay};
  for (int reg = 0; reg < 8; ++reg) snapshot.cpu.push_back(m.cpu.r[reg]);
  snapshot.wram.assign(m.cartridge.wram, m.cartridge.wram + kGbWramSize);
  snapshot.io.assign(m.bus.ioRegs, m.bus.ioRegs + kGbIoRegsSize);
  snapshot.lineTick = m.lcd.lineTick;
  snapshot.ly = m.lcd.lcdRegs[kGbLy];
  GbUnload(m);
  return snapshot;
}

// The run loop skips work the instruction-by-instruction loop does (a second test of the EI
// delay, the dispatch of a HALT that only waits); both must end in the same machine.
TEST(GbRunTest, FastLoopEndsWhereSteppingEveryInstructionEnds) {
  GbTestCartPlan plan = GbCart(0x00);
  plan.program = {
      0xF3, 0x31, 0xFE, 0xFF,  // DI; LD SP,FFFE
      0x3E, 0x05, 0xE0, 0xFF,  // IE = vertical blank and timer
      0x3E, 0x05, 0xE0, 0x07,  // TAC: timer on, fastest rate
      0x21, 0x00, 0xC0,        // LD HL,C000
      0xFB, 0x76, 0x34,        // loop: EI; HALT; INC (HL)
      0xF3, 0xFB, 0xF3,        // DI; EI; DI: interrupts come on after the DI
      0xFB, 0x00, 0x2C,        // EI; NOP; INC L
      0x18, 0xF5,              // JR loop
  };
  plan.code.push_back({0x40, {0x04, 0xD9}});  // vertical blank: INC B; RETI
  plan.code.push_back({0x50, {0x0C, 0xD9}});  // timer: INC C; RETI
  std::string path = TestWriteFile("loops.gb", GbTestCart(plan));
  MachineSnapshot fast = RunTwoFrames(path, false);
  MachineSnapshot stepped = RunTwoFrames(path, true);
  EXPECT_GT(fast.cpu[kRegisters + kGbRegB], 0) << "no vertical-blank interrupt was served";
  EXPECT_GT(fast.cpu[kRegisters + kGbRegC], 0) << "no timer interrupt was served";
  EXPECT_GT(fast.wram[0], 0) << "the HALT never ended";
  EXPECT_EQ(fast.cpu, stepped.cpu);
  EXPECT_EQ(fast.lineTick, stepped.lineTick);
  EXPECT_EQ(fast.ly, stepped.ly);
  EXPECT_TRUE(fast.wram == stepped.wram);
  EXPECT_TRUE(fast.io == stepped.io);
}

// The fast loop reads code straight from the page under PC; code that runs into a page's end,
// straddles it, runs in high RAM or switches the bank under itself must still see the bytes the
// bus shows.
TEST(GbRunTest, CodeAtPageEndsInHighRamAndUnderABankSwitchRunsAsStepped) {
  GbTestCartPlan plan = GbCart(0x01, 0x01);  // MBC1, four banks
  plan.program = {
      0xF3, 0x31, 0xFE, 0xFF,  // DI; LD SP,FFFE
      0x3E, 0x14, 0xE0, 0x80,  // FF80: INC D
      0x3E, 0xC9, 0xE0, 0x81,  // FF81: RET
      0xCD, 0x80, 0xFF,        // loop (0x010C): CALL FF80
      0xC3, 0x00, 0x0F,        // JP 0F00: NOPs up to the page's end
  };
  plan.code.push_back({0x0FFE,
                       {0x21, 0x34, 0x12,              // LD HL,1234 across 0x1000
                        0x3E, 0x01, 0xEA, 0x00, 0x20,  // bank 1
                        0xC3, 0x00, 0x41}});           // JP 4100
  plan.code.push_back({0x4100,
                       {0x3E, 0x02, 0xEA, 0x00, 0x20,       // bank 2, under PC
                        0x04, 0x18, 0xFE}});                // INC B; JR $: never runs
  plan.code.push_back({0x8105, {0x0C, 0xC3, 0x0C, 0x01}});  // INC C; JP loop
  std::string path = TestWriteFile("pages.gb", GbTestCart(plan));
  MachineSnapshot fast = RunTwoFrames(path, false);
  MachineSnapshot stepped = RunTwoFrames(path, true);
  EXPECT_EQ(fast.cpu[kRegisters + kGbRegB], 0) << "code of the old bank ran after the switch";
  EXPECT_GT(fast.cpu[kRegisters + kGbRegC], 0) << "the new bank's code never ran";
  EXPECT_GE(fast.cpu[kRegisters + kGbRegD], fast.cpu[kRegisters + kGbRegC]) << "high RAM";
  EXPECT_EQ(fast.cpu[kRegisters + kGbRegH] << 8 | fast.cpu[kRegisters + kGbRegL], 0x1234);
  EXPECT_EQ(fast.cpu, stepped.cpu);
  EXPECT_EQ(fast.lineTick, stepped.lineTick);
  EXPECT_TRUE(fast.wram == stepped.wram);
  EXPECT_TRUE(fast.io == stepped.io);
}

// The run loop does the work of quiet ticks late, in one go; whatever the I/O page shows in
// between must be what ticking one by one shows, at every point of a line and of the frame.
TEST(GbRunTest, RegistersReadBetweenTicksMatchSteppedTicks) {
  GbTestCartPlan plan = GbCart(0x00);
  plan.program = {
      0xF3, 0x31, 0xFE, 0xFF,  // DI; LD SP,FFFE
      0x3E, 0x04, 0xE0, 0x07,  // TAC: timer on, slowest rate
      0x3E, 0x40, 0xE0, 0x41,  // STAT: LYC interrupt on, so LYC ticks are not quiet
      0x21, 0x00, 0xC0,        // LD HL,C000
      // loop (0x010F): LY, STAT, DIV, TIMA and IF into (HL+)
      0xF0, 0x44, 0x22, 0xF0, 0x41, 0x22, 0xF0, 0x04, 0x22, 0xF0, 0x05, 0x22, 0xF0, 0x0F, 0x22,
      0x7D, 0xE0, 0x45,  // LD A,L; LDH (LYC),A: LYC moves on
      0x06, 0x07,        // LD B,7
      0x05, 0x20, 0xFD,  // wait: DEC B; JR NZ,wait
      0x7C, 0xFE, 0xD0,  // LD A,H; CP D0
      0x20, 0xE4,        // JR NZ,loop
      0x26, 0xC0,        // LD H,C0
      0x18, 0xE0,        // JR loop
  };
  std::string path = TestWriteFile("reads.gb", GbTestCart(plan));
  MachineSnapshot fast = RunTwoFrames(path, false);
  MachineSnapshot stepped = RunTwoFrames(path, true);
  EXPECT_EQ(fast.cpu, stepped.cpu);
  EXPECT_EQ(fast.lineTick, stepped.lineTick);
  EXPECT_EQ(fast.ly, stepped.ly);
  EXPECT_TRUE(fast.wram == stepped.wram);
  EXPECT_TRUE(fast.io == stepped.io);
  // The reads saw the lines go by and the timer run.
  EXPECT_NE(fast.wram[0], fast.wram[5 * 200]);
  EXPECT_NE(fast.wram[3], fast.wram[3 + 5 * 200]);
}

}  // namespace
