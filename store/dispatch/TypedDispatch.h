#pragma once

// One dispatch helper per action kind: wraps a filled record into an Action
// and hands it to the store. The caller builds the head; the helper adds
// nothing, so a typo in a call site cannot reach the store as the wrong kind.

#include "store/ActionFwd.h"

namespace VirodadStore
{
class StateStore;

// The generic helper; the named ones below forward to it.
template <typename Kind>
requires isActionKind<Kind>
void dispatchTypedAction (StateStore& store, const Kind& record);

#define VIRODAD_STORE_DECLARE_TYPED_DISPATCH(name, label, flags)                                                       \
    void dispatch##name (StateStore& store, const name& record);
VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_DECLARE_TYPED_DISPATCH)
#undef VIRODAD_STORE_DECLARE_TYPED_DISPATCH
} // namespace VirodadStore
