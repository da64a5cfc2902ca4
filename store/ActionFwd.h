#pragma once

// Declares the action type and names its alternatives without defining the
// 201 records, so headers can take an Action by reference without pulling in
// every record and the state types behind them. Include store/Action.h only
// where actions are built, inspected or copied.

#include "store/ActionKindList.h"

#include <cstddef>
#include <type_traits>
#include <variant>

namespace VirodadStore
{
#define VIRODAD_STORE_DECLARE_ACTION(name, label, flags) struct name;
VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_DECLARE_ACTION)
#undef VIRODAD_STORE_DECLARE_ACTION

namespace detail
{
// The list macro yields a leading comma before every name; a dummy first
// parameter absorbs the first one.
struct ActionListHead;

template <typename Head, typename... Kinds> struct ActionVariantOf
{
    using type = std::variant<Kinds...>;
};

// Position of Kind among the alternatives, or their count when it is not one
// of them exactly once.
template <typename Kind, typename... Kinds> constexpr std::size_t findActionKind (const std::variant<Kinds...>*)
{
    constexpr bool matches[] = {std::is_same_v<Kind, Kinds>...};
    std::size_t found = sizeof...(Kinds);
    std::size_t count = 0;

    for (std::size_t i = 0; i < sizeof...(Kinds); ++i)
    {
        if (matches[i])
        {
            found = i;
            ++count;
        }
    }

    return count == 1 ? found : sizeof...(Kinds);
}
} // namespace detail

#define VIRODAD_STORE_ACTION_TYPE(name, label, flags) , name
using ActionVariant =
    detail::ActionVariantOf<detail::ActionListHead VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_ACTION_TYPE)>::type;
#undef VIRODAD_STORE_ACTION_TYPE

// The variant itself, as a class so that copying and destroying it is compiled
// once (store/Action.cpp) instead of in every file that passes actions around.
struct Action;

inline constexpr std::size_t actionKindCount = std::variant_size_v<ActionVariant>;

template <typename Kind>
inline constexpr bool isActionKind = detail::findActionKind<Kind> ((const ActionVariant*)nullptr) < actionKindCount;

// Variant index of a record type, known at compile time.
template <typename Kind>
requires isActionKind<Kind>
inline constexpr std::size_t actionKindIndex = detail::findActionKind<Kind> ((const ActionVariant*)nullptr);
} // namespace VirodadStore
