#include "platform/UserInputQueue.h"

namespace Virodad
{
// JUCE owns the X connection here and offers no way to look into its queue
// without taking events out, so input never counts as pending: clock
// entries then never give up a run to input.
bool isUserInputPending()
{
    return false;
}
} // namespace Virodad
