#pragma once

// Actions as JSON: the payload object of one action, the {"type", "data"}
// document that collaboration and action traces carry, and the way back.
// The undo head never travels: a decoded action gets the kind's own label and
// flags, stamped at decoding time.

#include "store/ActionFwd.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// A new object of the held record's fields; the action is not changed.
// Throws std::bad_variant_access for a valueless action.
juce::var encodeActionPayload (const Action& action);

// {"type": record name, "data": payload}.
// Kept for tests and the collab bench: one action as a whole document.
juce::var makeActionDocument (const Action& action);

// Reads the named kind from the payload (anything that is no object reads as
// an object without properties). An unknown name sets succeeded to false and
// gives a DeselectAllAction with its own fresh head.
Action decodeAction (const juce::String& typeName, const juce::var& payload, bool& succeeded);
Action decodeAction (const juce::String& typeName, const juce::var& payload);
} // namespace VirodadStore
