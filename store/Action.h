#pragma once

// Every action record and the complete variant. Heavy: include it only where
// actions are built, inspected or stored by value; store/ActionFwd.h names the
// variant for declarations and store/ActionKinds.h gives per-kind facts.

#include "store/ActionFwd.h"
#include "store/actions/AutomationActions.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"

#include <variant>

namespace VirodadStore
{
static_assert (std::variant_size_v<Action> == 201);
static_assert (std::is_same_v<std::variant_alternative_t<0, Action>, SetBpmAction>);
static_assert (std::is_same_v<std::variant_alternative_t<20, Action>, AddTrackAction>);
static_assert (std::is_same_v<std::variant_alternative_t<119, Action>, ReplaceAutomationRangeAction>);
static_assert (std::is_same_v<std::variant_alternative_t<173, Action>, SelectContentAction>);
static_assert (std::is_same_v<std::variant_alternative_t<199, Action>, UndoAction>);
static_assert (std::is_same_v<std::variant_alternative_t<200, Action>, RedoAction>);
} // namespace VirodadStore
