// Addresses of the picture processor's registers, shared by the plug-in's model (video.cpp) and
// the full picture's register file (full_ppu.cpp).
#pragma once

#include <cstdint>

constexpr uint32_t kSfcRegOamAddress = 0x2102;
constexpr uint32_t kSfcRegOamData = 0x2104;
constexpr uint32_t kSfcRegBgMode = 0x2105;
constexpr uint32_t kSfcRegMosaic = 0x2106;
constexpr uint32_t kSfcRegBg1Map = 0x2107;  // .. 0x210A for backgrounds 1-4
constexpr uint32_t kSfcRegBg12Chars = 0x210B;
constexpr uint32_t kSfcRegBg34Chars = 0x210C;
constexpr uint32_t kSfcRegBg1HScroll = 0x210D;  // then V, and so on up to 0x2114
constexpr uint32_t kSfcRegBg4VScroll = 0x2114;
constexpr uint32_t kSfcRegVramMode = 0x2115;
constexpr uint32_t kSfcRegVramAddressLow = 0x2116;
constexpr uint32_t kSfcRegVramAddressHigh = 0x2117;
constexpr uint32_t kSfcRegVramDataLow = 0x2118;
constexpr uint32_t kSfcRegVramDataHigh = 0x2119;
constexpr uint32_t kSfcRegCgramAddress = 0x2121;
constexpr uint32_t kSfcRegCgramData = 0x2122;
constexpr uint32_t kSfcRegProductLow = 0x2134;  // MPYL, then MPYM and MPYH
constexpr uint32_t kSfcRegCounterLatch = 0x2137;
constexpr uint32_t kSfcRegOamRead = 0x2138;
constexpr uint32_t kSfcRegVramReadLow = 0x2139;
constexpr uint32_t kSfcRegVramReadHigh = 0x213A;
constexpr uint32_t kSfcRegCgramRead = 0x213B;
constexpr uint32_t kSfcRegHorizontalCounter = 0x213C;
constexpr uint32_t kSfcRegVerticalCounter = 0x213D;
constexpr uint32_t kSfcRegStatus77 = 0x213E;
constexpr uint32_t kSfcRegStatus78 = 0x213F;
constexpr uint8_t kSfcVramIncrementOnHigh = 0x80;
constexpr uint16_t kSfcVramSteps[4] = {1, 32, 128, 128};
constexpr uint32_t kSfcRegDisplay = 0x2100;       // INIDISP
constexpr uint32_t kSfcRegSpriteSelect = 0x2101;  // OBSEL
constexpr uint32_t kSfcRegOamAddressHigh = 0x2103;
constexpr uint32_t kSfcRegMode7Select = 0x211A;  // M7SEL
constexpr uint32_t kSfcRegMode7First = 0x211B;   // A, B, C, D, X, Y up to 0x2120
constexpr uint32_t kSfcRegMode7Last = 0x2120;
constexpr uint32_t kSfcRegWindowBg12 = 0x2123;      // W12SEL, then W34SEL and WOBJSEL
constexpr uint32_t kSfcRegWindow1Left = 0x2126;     // WH0, then its right edge WH1
constexpr uint32_t kSfcRegWindow2Left = 0x2128;     // WH2, then WH3
constexpr uint32_t kSfcRegWindowBgLogic = 0x212A;   // WBGLOG
constexpr uint32_t kSfcRegWindowObjLogic = 0x212B;  // WOBJLOG
constexpr uint32_t kSfcRegMainScreen = 0x212C;      // TM
constexpr uint32_t kSfcRegSubScreen = 0x212D;       // TS
constexpr uint32_t kSfcRegMainWindows = 0x212E;     // TMW
constexpr uint32_t kSfcRegSubWindows = 0x212F;      // TSW
constexpr uint32_t kSfcRegMathSelect = 0x2130;      // CGWSEL
constexpr uint32_t kSfcRegMathLayers = 0x2131;      // CGADSUB
constexpr uint32_t kSfcRegFixedColour = 0x2132;     // COLDATA
constexpr uint32_t kSfcRegScreenSetting = 0x2133;   // SETINI
