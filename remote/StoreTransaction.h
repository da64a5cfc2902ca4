#pragma once

// Runs a compound edit as one store transaction, so one undo step takes it
// back; the transaction is closed also when the body throws.
#include "store/StateStore.h"

#include <utility>

namespace Virodad
{
template <typename Body>
decltype (auto) runInStoreTransaction (VirodadStore::StateStore& store, const juce::String& label, Body&& body)
{
    VirodadStore::StateStore::ScopedTransaction transaction (store, label);
    return std::forward<Body> (body)();
}
} // namespace Virodad
