// Every demo cartridge's frame-81 picture, byte for byte against the committed PNG beside this
// file (the plug-in's palette indices), one row per cartridge. The SUPER FAMICOM HiROM build
// holds the LoROM program with its tiles in the lower half of the image, so it must give the
// very same picture. The full pictures (FAMICOM, GAMEBOY, SUPER FAMICOM) are checked the same
// way, 24-bit, against their own PNGs.
#include <gtest/gtest.h>

#include <string>

#include "driver/emu.h"
#include "fixtures/indexed_png.h"
#include "fixtures/plugin_pictures.h"
#include "fixtures/temp_file.h"

namespace {

struct GoldenCase {
  const char* name;
  const char* cartridge;
  const char* picture;
};

const GoldenCase kGoldenCases[] = {
    {"PceDemo", "demo/pce/demo.pce", "tests/golden/pce-demo.png"},
    {"FamicomDemo", "demo/famicom/demo.nes", "tests/golden/famicom-demo.png"},
    {"GameboyDemo", "demo/gameboy/demo.gb", "tests/golden/gameboy-demo.png"},
    {"GameboyColour", "demo/gameboy/color.gbc", "tests/golden/gameboy-color.png"},
    {"GameboySuper", "demo/gameboy/super.sgb", "tests/golden/gameboy-super.png"},
    {"SuperFamicomLoRom", "demo/superfamicom/demo.smc", "tests/golden/superfamicom-demo.png"},
    {"SuperFamicomHiRom", "demo/superfamicom/hirom.smc", "tests/golden/superfamicom-demo.png"},
    {"SuperFamicomLayers", "demo/superfamicom/layers.smc", "tests/golden/superfamicom-layers.png"},
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, Frame81IsTheCommittedPicture) {
  const GoldenCase& c = GetParam();
  const std::string source = KIVO_SOURCE_DIR;
  IndexedImage expected = ReadIndexedPng(source + "/" + c.picture);
  ASSERT_GT(expected.width, 0) << c.picture << " is not an 8-bit palette PNG";
  LogCapture log;
  IndexedImage actual = IndexedImageFromDib(PluginPicture(source + "/" + c.cartridge));
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_TRUE(actual == expected) << c.cartridge << " differs from " << c.picture
                                  << "; look with: kivo " << c.cartridge << " -o out.png\n"
                                  << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Demos, Golden, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& row) { return std::string(row.param.name); });

const GoldenCase kFullGoldenCases[] = {
    {"SuperFamicomLayers", "demo/superfamicom/layers.smc",
     "tests/golden/superfamicom-layers-full.png"},
    {"GameboyDemo", "demo/gameboy/demo.gb", "tests/golden/gameboy-demo-full.png"},
    {"GameboyColor", "demo/gameboy/color.gbc", "tests/golden/gameboy-color-full.png"},
    // Effects the plug-in's picture does not show (tests/gameboy/effects): a palette changed
    // in the middle of a line, the window's own line counter, ten objects a line in X order,
    // the boot program's logo, DIV and TIMA after timed waits.
    {"GameboyMidLinePalette", "tests/gameboy/effects/midbgp.gb",
     "tests/golden/gameboy-midbgp-full.png"},
    {"GameboyWindowLines", "tests/gameboy/effects/window.gb",
     "tests/golden/gameboy-window-full.png"},
    {"GameboyObjects", "tests/gameboy/effects/objects.gb", "tests/golden/gameboy-objects-full.png"},
    {"GameboyBootLogo", "tests/gameboy/effects/logo.gb", "tests/golden/gameboy-logo-full.png"},
    {"GameboyTimerProbe", "tests/gameboy/effects/probe.gb", "tests/golden/gameboy-probe-full.png"},
};

class FullGolden : public ::testing::TestWithParam<GoldenCase> {};

// The full picture is drawn during the plug-in's own run, from the same frame.
TEST_P(FullGolden, Frame81IsTheCommittedPicture) {
  const GoldenCase& c = GetParam();
  const std::string source = KIVO_SOURCE_DIR;
  RgbImage expected = ReadRgbPng(source + "/" + c.picture);
  ASSERT_GT(expected.width, 0) << c.picture << " is not a 24-bit PNG";
  LogCapture log;
  EmuRunPlan plan = PluginRecipe(source + "/" + c.cartridge);
  plan.picture = EmuPictureModel::kFull;
  PluginRunReport report;
  ASSERT_FALSE(PluginPicture(plan, &report).empty()) << log.Text();
  RgbImage actual{report.screen.width, report.screen.height, std::move(report.screen.rgb)};
  EXPECT_TRUE(actual == expected) << c.cartridge << " differs from " << c.picture
                                  << "; look with: kivo --picture full " << c.cartridge
                                  << " -o out.png\n";
}

INSTANTIATE_TEST_SUITE_P(Demos, FullGolden, ::testing::ValuesIn(kFullGoldenCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
