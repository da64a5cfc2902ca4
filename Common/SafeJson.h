#pragma once

// The one way outside JSON (project files, action traces, settings, plug-in
// lists, messages from peers) is parsed. JUCE's parser recurses once per
// nesting level, so a small file of brackets can overflow the stack; the
// nesting is measured first, without recursion.

#include <juce_core/juce_core.h>

namespace Virodad
{
// Far above the nesting of any real document, far below what overflows a 1 MB stack.
constexpr int maxJsonNestingDepth = 512;

// Parses outside JSON; rejects nesting deeper than maxJsonNestingDepth (counted on the raw text, strings and
// escapes skipped) before JUCE parses it. On failure result is void and the Result says why.
juce::Result parseJsonSafely (const juce::String& text, juce::var& result);

class JsonNameCache;

// For a stream of messages on one thread (a control connection): the same
// checks, read by our own reader with property names kept in cache from one
// message to the next, so that threads reading at once do not queue on the
// global identifier pool.
juce::Result parseJsonSafely (const juce::String& text, juce::var& result, JsonNameCache& cache);
} // namespace Virodad
