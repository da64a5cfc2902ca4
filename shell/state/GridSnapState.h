#pragma once

#include <optional>

namespace Virodad
{
// The grid combo ids last read (saved in the settings). A grid snap set by a
// control command becomes the arrangement's choice; one no combo entry has is
// kept in commandGridSnapBeats until a combo changes. A load or an undo step,
// which bring their own grid snap, is brought back to the choice. Message
// thread (shell/ops/AppShellGridSnap.cpp).
struct ShellGridSnapState
{
    int arrangementGridChoice = 14, pianoRollGridChoice = 14;
    std::optional<double> commandGridSnapBeats;
    bool applyingGridSnapChoice = false;
    int gridSnapActionToken = 0;
};
} // namespace Virodad
