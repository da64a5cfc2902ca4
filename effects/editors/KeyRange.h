#pragma once

// The pitch effect's keyboard range: both ends moved out to white keys, then
// widened one white key at a time (down first) until it holds four.
struct WidenedKeyRange
{
    int low = 0, high = 0, whiteKeys = 0;
};

bool isBlackKey (int note) noexcept;
WidenedKeyRange widenKeyRange (int low, int high) noexcept;
