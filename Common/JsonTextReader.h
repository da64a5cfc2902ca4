#pragma once

// A faster reader of JSON text into juce::var. For every document
// juce::JSON::parse accepts as valid JSON it gives the same tree: the same
// value types (whole numbers as int while their magnitude fits in 31 bits,
// else int64; numbers with a fraction or exponent as double, rounded the
// same way), the same string bytes (each \u escape on its own, as JUCE
// does) and the same property order (a repeated name keeps its first place
// and its last value). Its speed comes from looking up each distinct
// property name in the global identifier pool once per document rather than
// once per property, and from reading numbers straight from the text.
//
// It also takes what JUCE's parser takes beyond strict JSON (single-quoted
// string values, whitespace after a minus, leading zeros, text after the
// document), and refuses, rather than guesses at, the rest.

#include <juce_core/juce_core.h>

#include <memory>

namespace Virodad
{
// Far more properties in one object, and distinct property names in one
// document, than any document of ours holds. JUCE's property sets and its
// identifier pool look names up one by one, so a hostile file of millions
// would take hours.
constexpr int maxJsonObjectProperties = 10000;
constexpr int maxJsonDistinctNames = 1 << 14;

// Reads outside JSON. The document must be an object or an array (empty or
// blank text reads as void, as with JUCE); nesting deeper than
// maxJsonNestingDepth, an object with more than maxJsonObjectProperties
// properties or more than maxJsonDistinctNames names fails. On failure result is void and the Result says why and
// at which byte.
juce::Result readJsonText (const juce::String& text, juce::var& result);

// Property names kept from one document to the next, for a reader of many
// small messages: each name then goes to the global identifier pool, whose
// lock every thread shares, only the first time it comes up. Used by one
// thread at a time; past maxKeptNames it starts over before a document.
class JsonNameCache
{
public:
    static constexpr int maxKeptNames = 4096;

    JsonNameCache();
    ~JsonNameCache();
    JsonNameCache (const JsonNameCache&) = delete;
    JsonNameCache& operator= (const JsonNameCache&) = delete;

private:
    struct Names;
    std::unique_ptr<Names> names;
    friend juce::Result readJsonText (const juce::String&, juce::var&, JsonNameCache&);
};

// As above, the names looked up in cache first.
juce::Result readJsonText (const juce::String& text, juce::var& result, JsonNameCache& cache);
} // namespace Virodad
