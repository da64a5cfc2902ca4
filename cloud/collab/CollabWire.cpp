/*
 * Builds the text and the address a collaboration connection sends, and reads peers and locks back
 * out of parsed JSON. writeCollabMessage does not call copyForWire, so a message that may hold
 * large integers has to go through copyForWire first.
 */
#include "cloud/collab/CollabWire.h"

#include "cloud/CloudRequest.h"

#include "Common/JsonReaders.h"

namespace VirodadCollab
{
juce::var copyForWire (const juce::var& value)
{
    if (value.isInt64())
    {
        // 9007199254740991 stays a number, 9007199254740993 becomes the text "9007199254740993". A
        // 32-bit integer cannot reach the limit and falls through to the last return.
        const auto n = (juce::int64)value;
        if (n > largestExactInteger || n < -largestExactInteger)
            return juce::String (n);
        return value;
    }
    if (value.isArray())
    {
        juce::Array<juce::var> copy;
        for (const auto& element : *value.getArray())
            copy.add (copyForWire (element));
        return copy;
    }
    if (auto* object = value.getDynamicObject())
    {
        // The unique_ptr owns the copy while its properties are filled; the var then takes it over
        // by reference count.
        auto copy = std::make_unique<juce::DynamicObject>();
        for (const auto& property : object->getProperties())
            copy->setProperty (property.name, copyForWire (property.value));
        return juce::var (copy.release());
    }
    return value;
}

juce::String writeCollabMessage (const juce::var& message)
{
    return juce::JSON::toString (message, true, 15);
}

juce::String buildCollabAddress (const juce::String& baseUrl, const juce::String& projectId, const juce::String& token,
                                 juce::int64 sinceSeq)
{
    return trimTrailingSlashes (baseUrl) + "/collab/project/" + percentEncodePath (projectId) + "?token="
           + percentEncodeParameter (token) + "&sinceSeq=" + juce::String (sinceSeq) + "&pv="
           + juce::String (collabProtocolVersion);
}

int reconnectDelayMs (int attempts)
{
    // Attempts 0 to 4 give 1000, 2000, 4000, 8000 and 16000 ms, the last cut to 15000. The clamp
    // also keeps the shift defined for negative or very large counts.
    const int exponent = juce::jlimit (0, 4, attempts);
    return juce::jmin (15000, 1000 << exponent);
}

Peer peerFromVar (const juce::var& object)
{
    return {Virodad::readJsonString (object, "connId", {}), Virodad::readJsonString (object, "userId", {}),
            Virodad::readJsonString (object, "email", {}), Virodad::readJsonString (object, "color", {})};
}

Lock lockFromVar (const juce::var& object)
{
    return {Virodad::readJsonString (object, "scope", {}),     Virodad::readJsonString (object, "ownerConn", {}),
            Virodad::readJsonString (object, "ownerUser", {}), Virodad::readJsonString (object, "color", {}),
            Virodad::readJsonString (object, "mode", {}),      Virodad::readJsonInt64 (object, "expiresAt", 0)};
}
} // namespace VirodadCollab
