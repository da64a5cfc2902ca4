#pragma once

// Every action record and the action variant. Heavy: include it only where
// actions are built, inspected or stored by value; store/ActionFwd.h declares
// the type for signatures and store/ActionKinds.h gives per-kind facts.

#include "store/ActionFwd.h"
#include "store/actions/AutomationActions.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace VirodadStore
{
// A std::variant of the 201 records in catalogue order. std::visit, std::get,
// std::holds_alternative, index() and valueless_by_exception() work as on the
// plain variant.
//
// Construction, copying, moving and destruction are compiled once, in
// Action.cpp. The standard variant instantiates its machinery for 201
// alternatives in every file that copies or builds one, which costs minutes
// and gigabytes per file. For the same reason, assign records with operator=
// rather than emplace(), and read the head with getActionUndoInfo() rather
// than a visit of your own.
struct Action : ActionVariant
{
    // Holds SetBpmAction with empty fields, as a default variant does.
    Action() noexcept;

#define VIRODAD_STORE_ACTION_CONSTRUCTORS(name, label, flags)                                                          \
    Action (const name& record);                                                                                       \
    Action (name&& record) noexcept;
    // Every record converts implicitly, as into a plain variant.
    VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_ACTION_CONSTRUCTORS)
#undef VIRODAD_STORE_ACTION_CONSTRUCTORS

    Action (const Action& other);
    Action (Action&& other) noexcept;
    Action& operator= (const Action& other);
    Action& operator= (Action&& other) noexcept;
    ~Action();

    template <typename Kind>
    requires isActionKind<std::remove_cvref_t<Kind>> Action& operator= (Kind&& record)
    {
        return *this = Action (std::forward<Kind> (record));
    }

private:
    void becomeValueless() noexcept;
    void copyFrom (const Action& other);
    void moveFrom (Action& other) noexcept;
};

// The head of whichever record the action holds.
// Throws std::bad_variant_access for a valueless action.
const ActionUndoInfo& getActionUndoInfo (const Action& action);
ActionUndoInfo& getActionUndoInfo (Action& action);

static_assert (sizeof (Action) == sizeof (ActionVariant));
static_assert (std::is_same_v<std::variant_alternative_t<0, ActionVariant>, SetBpmAction>);
static_assert (std::is_same_v<std::variant_alternative_t<20, ActionVariant>, AddTrackAction>);
static_assert (std::is_same_v<std::variant_alternative_t<119, ActionVariant>, ReplaceAutomationRangeAction>);
static_assert (std::is_same_v<std::variant_alternative_t<173, ActionVariant>, SelectContentAction>);
static_assert (std::is_same_v<std::variant_alternative_t<199, ActionVariant>, UndoAction>);
static_assert (std::is_same_v<std::variant_alternative_t<200, ActionVariant>, RedoAction>);
} // namespace VirodadStore

// Lets std::variant_size_v and std::variant_alternative_t name Action itself.
template <> struct std::variant_size<VirodadStore::Action> : std::variant_size<VirodadStore::ActionVariant>
{
};

template <std::size_t Index>
struct std::variant_alternative<Index, VirodadStore::Action>
    : std::variant_alternative<Index, VirodadStore::ActionVariant>
{
};

static_assert (std::variant_size_v<VirodadStore::Action> == 201);
static_assert (
    std::is_same_v<std::variant_alternative_t<200, const VirodadStore::Action>, const VirodadStore::RedoAction>);
