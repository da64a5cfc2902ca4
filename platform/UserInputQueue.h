#pragma once

namespace Virodad
{
// Whether keyboard or pointer input is waiting in the message thread's
// queue, without taking it out. Asked once per UI clock pass by the shell's
// busy predicate.
bool isUserInputPending();
} // namespace Virodad
