#include "widgets/NoteNaming.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Virodad;

TEST (NoteNaming, SubscriptionsHearChangesAndMayEndDuringANotification)
{
    int first = 0, second = 0;
    std::unique_ptr<NoteNaming::ScopedSubscription> b;
    NoteNaming::ScopedSubscription a ([&]
                                      {
                                          ++first;
                                          b.reset(); // leaves while the pass is under way
                                      });
    b = std::make_unique<NoteNaming::ScopedSubscription> ([&] { ++second; });
    NoteNaming::listenerRegistry().add (&a); // already in: not added twice
    NoteNaming::notifyNamingChanged();
    EXPECT_EQ (first, 1);
    EXPECT_LE (second, 1); // called before it left, or skipped; never after
    const int heard = second;
    NoteNaming::notifyNamingChanged();
    EXPECT_EQ (first, 2);
    EXPECT_EQ (second, heard);
    EXPECT_EQ (NoteNaming::listenerRegistry().size(), 1);
}
} // namespace
