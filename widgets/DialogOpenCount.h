#pragma once

#include <functional>

// How many counted themed dialog windows sit on the desktop (a window made
// with a parent component is not counted), and the listener told when that
// number becomes or stops being above zero. Message thread.
namespace Virodad::ThemedDialog
{
void noteGuardedDialogOpened();
void noteGuardedDialogClosed();
int openGuardedDialogCount();

// Called at once with true when a counted window is already open.
void setDialogOpenListener (std::function<void (bool)> listener);
} // namespace Virodad::ThemedDialog
