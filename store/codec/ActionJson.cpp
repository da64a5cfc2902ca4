#include "store/codec/ActionJson.h"

#include "store/Action.h"
#include "store/ActionKinds.h"
#include "store/codec/ActionJsonRecords.h"

#include <array>
#include <utility>
#include <variant>

// The only file that dispatches over all kinds: both tables are built here once,
// from plain function pointers, so no visit over the 201 alternatives is compiled.

namespace VirodadStore
{
namespace
{
template <typename Record>
concept HasPayloadCodec = requires (const Record& record, Record& target, ActionJson::PayloadWriter& out,
                                    const juce::var& in)
{
    ActionJson::writePayload (record, out);
    ActionJson::readPayload (in, target);
};

template <std::size_t Index> using RecordAt = std::variant_alternative_t<Index, ActionVariant>;

using Encoder = juce::var (*) (const Action&);
using Decoder = Action (*) (const juce::var&);

template <std::size_t... Indices> constexpr bool everyKindHasACodec (std::index_sequence<Indices...>)
{
    return (HasPayloadCodec<RecordAt<Indices>> && ...);
}

static_assert (everyKindHasACodec (std::make_index_sequence<actionKindCount>()),
               "every action kind needs a payload writer and reader");

template <std::size_t Index> juce::var encodeAt (const Action& action)
{
    ActionJson::PayloadWriter out;
    ActionJson::writePayload (*std::get_if<Index> (static_cast<const ActionVariant*> (&action)), out);
    return out.result();
}

template <std::size_t Index> Action decodeAt (const juce::var& payload)
{
    RecordAt<Index> record{};
    ActionJson::readPayload (payload, record);
    record.undo = makeActionUndoInfoForKind (Index);
    return Action (std::move (record));
}

template <std::size_t... Indices> constexpr auto makeEncoders (std::index_sequence<Indices...>)
{
    return std::array<Encoder, sizeof...(Indices)>{&encodeAt<Indices>...};
}

template <std::size_t... Indices> constexpr auto makeDecoders (std::index_sequence<Indices...>)
{
    return std::array<Decoder, sizeof...(Indices)>{&decodeAt<Indices>...};
}

constexpr auto encoders = makeEncoders (std::make_index_sequence<actionKindCount>());
constexpr auto decoders = makeDecoders (std::make_index_sequence<actionKindCount>());

Action unknownTypeFallback()
{
    DeselectAllAction fallback;
    fallback.undo = makeActionUndoInfoFor<DeselectAllAction>();
    return Action (std::move (fallback));
}
} // namespace

juce::var encodeActionPayload (const Action& action)
{
    if (action.valueless_by_exception())
        throw std::bad_variant_access();

    return encoders[action.index()](action);
}

juce::var makeActionDocument (const Action& action)
{
    auto* object = new juce::DynamicObject();
    juce::var document (object);
    object->setProperty ("type", getActionTypeName (action));
    object->setProperty ("data", encodeActionPayload (action));
    return document;
}

Action decodeAction (const juce::String& typeName, const juce::var& payload, bool& succeeded)
{
    succeeded = true;
    const auto name = typeName.toStdString();

    if (const auto index = findActionKindIndex (name); index.has_value())
        return decoders[*index](payload);

    succeeded = false;
    return unknownTypeFallback();
}

Action decodeAction (const juce::String& typeName, const juce::var& payload)
{
    bool succeeded = true;
    return decodeAction (typeName, payload, succeeded);
}
} // namespace VirodadStore
