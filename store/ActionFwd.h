#pragma once

// Names the action variant without defining its 201 records, so headers can
// take an Action by reference without pulling in every record and the state
// types behind them. Include store/Action.h only where actions are built,
// inspected or copied.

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

template <typename Kind, typename Variant> struct ActionKindIndexOf;

template <typename Kind, typename... Kinds> struct ActionKindIndexOf<Kind, std::variant<Kinds...>>
{
    static constexpr std::size_t find()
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

    static constexpr std::size_t value = find();
    static_assert (value < sizeof...(Kinds), "not an action kind, or listed twice");
};
} // namespace detail

#define VIRODAD_STORE_ACTION_TYPE(name, label, flags) , name
using Action =
    detail::ActionVariantOf<detail::ActionListHead VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_ACTION_TYPE)>::type;
#undef VIRODAD_STORE_ACTION_TYPE

inline constexpr std::size_t actionKindCount = std::variant_size_v<Action>;

// Variant index of a record type, known at compile time.
template <typename Kind> inline constexpr std::size_t actionKindIndex = detail::ActionKindIndexOf<Kind, Action>::value;
} // namespace VirodadStore
