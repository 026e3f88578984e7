// Driving the driver directly for measurements: one picture through the exports, or a number
// of frames with drawing skipped.
#pragma once

#include <cstdint>
#include <string>

// One GetPicture with the plug-in's recipe; true when a picture came back. With `full`, the
// console draws the kivo tool's full picture as well (the SUPER FAMICOM's every layer).
bool BenchPicture(const std::string& path, bool full = false);
// Runs `frames` frames of the cartridge without drawing; true when it loaded and ran.
bool BenchFrames(const std::string& path, int32_t frames);
