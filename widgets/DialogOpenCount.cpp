/*
 * Keeps one shared count and calls the listener only when it crosses zero: going from 0 to 1
 * reports true, 1 to 2 reports nothing.
 */
#include "widgets/DialogOpenCount.h"

#include <algorithm>

namespace Virodad::ThemedDialog
{
namespace
{
int count = 0;
std::function<void (bool)> dialogOpenListener;

void changeCount (int delta)
{
    const bool wasOpen = count > 0;
    // Clamped at zero, so an unmatched close cannot swallow the next open.
    count = std::max (count + delta, 0);
    if ((count > 0) != wasOpen && dialogOpenListener)
        dialogOpenListener (count > 0);
}
} // namespace

void noteGuardedDialogOpened()
{
    changeCount (1);
}

void noteGuardedDialogClosed()
{
    changeCount (-1);
}

int openGuardedDialogCount()
{
    return count;
}

void setDialogOpenListener (std::function<void (bool)> listener)
{
    dialogOpenListener = std::move (listener);
    if (count > 0 && dialogOpenListener)
        dialogOpenListener (true);
}
} // namespace Virodad::ThemedDialog
