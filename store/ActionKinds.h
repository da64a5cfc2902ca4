#pragma once

// Fixed facts of every action kind, looked up by variant index: record name,
// undo label and class flags. Usable without the record definitions.

#include "store/ActionFwd.h"
#include "store/ActionUndoInfo.h"

#include <optional>
#include <string_view>

namespace VirodadStore
{
struct ActionKindFacts
{
    std::string_view name;      // record name, e.g. "SetBpmAction"
    std::string_view undoLabel; // the label every dispatch site uses
    bool recordsUndo = false;
    bool mergeable = false;
    bool localOnly = false; // never forwarded to collaboration peers
};

// All by-index look-ups throw std::out_of_range for an index >= actionKindCount.
const ActionKindFacts& getActionKindFacts (std::size_t kindIndex);
std::string_view getActionKindName (std::size_t kindIndex);
bool isLocalOnlyActionKind (std::size_t kindIndex);

// The variant index of a record name ("SetBpmAction" -> 0); empty for any other text.
std::optional<std::size_t> findActionKindIndex (std::string_view name) noexcept;

// A fresh head for the kind: its label and flags, stamped now. Used wherever an
// action arrives without a trusted head (JSON documents, replays).
ActionUndoInfo makeActionUndoInfoForKind (std::size_t kindIndex);

template <typename Kind> ActionUndoInfo makeActionUndoInfoFor()
{
    return makeActionUndoInfoForKind (actionKindIndex<Kind>);
}

// The plain record name of the held alternative, such as "SetTrackVolumeAction".
// Throws std::bad_variant_access for a valueless variant.
juce::String getActionTypeName (const Action& action);

// Local-only actions stay on this machine during collaboration.
// Throws std::bad_variant_access for a valueless variant.
bool isLocalOnlyAction (const Action& action);
} // namespace VirodadStore
