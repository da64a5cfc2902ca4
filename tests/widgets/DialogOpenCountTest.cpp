#include "widgets/DialogOpenCount.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace Dialogs = Virodad::ThemedDialog;

TEST (DialogOpenCount, ListenerHearsFirstOpenAndLastClose)
{
    std::vector<bool> calls;
    Dialogs::setDialogOpenListener ([&] (bool open) { calls.push_back (open); });
    Dialogs::noteGuardedDialogOpened();
    Dialogs::noteGuardedDialogOpened();
    Dialogs::noteGuardedDialogClosed();
    Dialogs::noteGuardedDialogClosed();
    EXPECT_EQ (calls, (std::vector<bool>{true, false}));
    Dialogs::noteGuardedDialogClosed(); // already 0
    EXPECT_EQ (Dialogs::openGuardedDialogCount(), 0);
    EXPECT_EQ (calls.size(), 2u);

    Dialogs::noteGuardedDialogOpened();
    std::vector<bool> late;
    Dialogs::setDialogOpenListener ([&] (bool open) { late.push_back (open); });
    EXPECT_EQ (late, (std::vector<bool>{true}));
    Dialogs::noteGuardedDialogClosed();
    Dialogs::setDialogOpenListener ({});
}
} // namespace
