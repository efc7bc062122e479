// Result codes shared by every subsystem: 0 success, 1 nothing to do, negative failure.
#pragma once

#include <cstdint>

constexpr int32_t S_OK = 0;
constexpr int32_t S_FALSE = 1;
constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr int32_t E_INVALIDARG = static_cast<int32_t>(0x80070057u);
constexpr int32_t E_POINTER = static_cast<int32_t>(0x80004003u);
constexpr int32_t E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);

// Whole-file saves and loads.
constexpr int32_t E_FILE_OPEN = -11;
constexpr int32_t E_FILE_IO = -12;
constexpr int32_t E_FILE_MAP = -13;

constexpr bool Succeeded(int32_t result) { return result >= 0; }
constexpr bool Failed(int32_t result) { return result < 0; }
