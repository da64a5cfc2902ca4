#include "arrangement/presenter/ArrangementIntent.h"

#include "Common/OutOfLineVariant.h"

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
} // namespace

// Records are placed with emplace() at their index, on top of the default
// alternative.
VIRODAD_DEFINE_OUT_OF_LINE_VARIANT (ArrangementIntent, ArrangementIntentVariant);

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
} // namespace Virodad::Arrangement
