#pragma once

// The text form of collaboration messages: one JSON object per line, at most
// 15 decimal places, integers past 2^53 - 1 as decimal texts (peers in other
// languages read numbers as doubles).

#include "cloud/collab/CollabTypes.h"

namespace VirodadCollab
{
constexpr juce::int64 largestExactInteger = (juce::int64 (1) << 53) - 1;

// A deep copy with every integer outside -(2^53-1)..2^53-1 turned into its decimal text.
juce::var copyForWire (const juce::var& value);

juce::String writeCollabMessage (const juce::var& message);

// "/collab/project/<id>?token=<token>&sinceSeq=<n>&pv=3" under the base URL.
juce::String buildCollabAddress (const juce::String& baseUrl, const juce::String& projectId, const juce::String& token,
                                 juce::int64 sinceSeq);
constexpr int collabProtocolVersion = 3;

// The wait before reconnect attempt n (from 0): 1 s doubling, the exponent capped at 4, at most 15 s.
int reconnectDelayMs (int attempts);

Peer peerFromVar (const juce::var& object);
Lock lockFromVar (const juce::var& object);
} // namespace VirodadCollab
