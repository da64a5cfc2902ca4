#pragma once

#include <cstdint>

// The process-wide counter that numbers new tracks and effect slots, one
// number each from 2 (1 is the master). One atomic fetch-and-add, so objects
// made on different threads never share a number.
uint64_t takeEngineSerial() noexcept;
