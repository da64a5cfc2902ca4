#include "arrangement/presenter/ArrangementIntent.h"

#include <type_traits>

namespace Virodad::Arrangement
{
// Every record must move without throwing, so that moving an intent never
// leaves it valueless.
#define VIRODAD_CHECK_INTENT_NOTHROW_MOVE(name)                                                                        \
    static_assert (std::is_nothrow_move_constructible_v<name>, #name " must move without throwing");
VIRODAD_ARRANGEMENT_INTENT_KINDS (VIRODAD_CHECK_INTENT_NOTHROW_MOVE)
#undef VIRODAD_CHECK_INTENT_NOTHROW_MOVE

namespace
{
// Positions in list order, so no constructor searches the alternatives for its type.
enum class IntentKindIndex : std::size_t
{
#define VIRODAD_INTENT_KIND_INDEX(name) name,
    VIRODAD_ARRANGEMENT_INTENT_KINDS (VIRODAD_INTENT_KIND_INDEX)
#undef VIRODAD_INTENT_KIND_INDEX
        count
};

static_assert (static_cast<std::size_t> (IntentKindIndex::count) == std::variant_size_v<ArrangementIntentVariant>);

struct EmptiesTheIntent
{
};

struct ThrowsOnConversion
{
    [[noreturn]] operator BeginBatchIntent() const { throw EmptiesTheIntent(); }
};

// Every access goes through a non-const view, read-only where the intent is
// const: the variant instantiates its access chain per const-ness.
ArrangementIntentVariant& mutableView (const ArrangementIntent& intent)
{
    return const_cast<ArrangementIntent&> (intent);
}
} // namespace

// Records are placed with emplace() on top of the default alternative: the
// variant's own copy and converting constructors recurse through every
// alternative before the target one.
ArrangementIntent::ArrangementIntent() noexcept = default;

#define VIRODAD_INTENT_CONSTRUCTORS(name)                                                                              \
    ArrangementIntent::ArrangementIntent (const name& record)                                                          \
    {                                                                                                                  \
        emplace<static_cast<std::size_t> (IntentKindIndex::name)> (record);                                            \
    }                                                                                                                  \
    ArrangementIntent::ArrangementIntent (name&& record) noexcept                                                      \
    {                                                                                                                  \
        emplace<static_cast<std::size_t> (IntentKindIndex::name)> (std::move (record));                                \
    }
VIRODAD_ARRANGEMENT_INTENT_KINDS (VIRODAD_INTENT_CONSTRUCTORS)
#undef VIRODAD_INTENT_CONSTRUCTORS

// Copies of a valueless intent are valueless, as with a plain variant. A
// failed emplace is the only way to get there without the variant's own
// assignment.
void ArrangementIntent::becomeValueless() noexcept
{
    try
    {
        emplace<0> (ThrowsOnConversion());
    }
    catch (const EmptiesTheIntent&)
    {
    }
}

void ArrangementIntent::copyFrom (const ArrangementIntent& other)
{
    if (other.valueless_by_exception())
        becomeValueless();
    else
        std::visit ([this] (auto& record) { emplace<std::remove_cvref_t<decltype (record)>> (std::as_const (record)); },
                    mutableView (other));
}

void ArrangementIntent::moveFrom (ArrangementIntent& other) noexcept
{
    if (other.valueless_by_exception())
        becomeValueless();
    else
        std::visit ([this] (auto& record) { emplace<std::remove_cvref_t<decltype (record)>> (std::move (record)); },
                    mutableView (other));
}

ArrangementIntent::ArrangementIntent (const ArrangementIntent& other) : ArrangementIntentVariant()
{
    copyFrom (other);
}

ArrangementIntent::ArrangementIntent (ArrangementIntent&& other) noexcept : ArrangementIntentVariant()
{
    moveFrom (other);
}

ArrangementIntent& ArrangementIntent::operator= (const ArrangementIntent& other)
{
    // Through a copy, so that a throwing copy leaves this intent as it was.
    if (this != &other)
    {
        ArrangementIntent copy (other);
        moveFrom (copy);
    }

    return *this;
}

ArrangementIntent& ArrangementIntent::operator= (ArrangementIntent&& other) noexcept
{
    if (this != &other)
        moveFrom (other);

    return *this;
}

ArrangementIntent::~ArrangementIntent() = default;
} // namespace Virodad::Arrangement
