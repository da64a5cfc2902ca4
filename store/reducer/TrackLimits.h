#pragma once

namespace VirodadStore
{
// The engine hosts this many tracks; the state never holds more.
constexpr int maxTrackCount = 128;
} // namespace VirodadStore
