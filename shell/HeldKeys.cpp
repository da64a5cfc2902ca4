/*
 * Answers key queries from an installed probe if there is one, otherwise from JUCE.
 */
#include "shell/HeldKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::HeldKeys
{
namespace
{
// The function-local static is built on first use, so a call during static initialisation is fine
// too.
std::function<bool (int)>& probe()
{
    static std::function<bool (int)> installed;
    return installed;
}
} // namespace

bool isDown (int keyCode)
{
    if (const auto& p = probe())
        return p (keyCode);
    return juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

void setProbeForTesting (std::function<bool (int)> p) { probe() = std::move (p); }
} // namespace Virodad::HeldKeys
