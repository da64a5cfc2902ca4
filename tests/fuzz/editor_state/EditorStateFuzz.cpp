// Any JSON into a built-in editor's state reader, as the editors' setState
// reads it (the document itself and each of its members): what is read must
// read back to itself, so a restored panel publishes exactly what it shows.

#include "fuzz/FuzzInput.h"

#include "effects/editors/EditorFamily.h"

#include <algorithm>

namespace
{
void checkRow (const EditorFamily::Row& row, const juce::var& input)
{
    const auto once = EditorFamily::readState (row.typeId, row.midi, input);
    if (!once.isObject())
        VirodadFuzz::fail (juce::String (row.typeId) + ": the read state is no object");
    const auto twice = EditorFamily::readState (row.typeId, row.midi, once);
    const auto a = juce::JSON::toString (once, true), b = juce::JSON::toString (twice, true);
    if (a != b)
        VirodadFuzz::fail (juce::String (row.typeId) + ": " + a + " reads back as " + b);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = VirodadFuzz::jsonFromBytes (data, size);
    // One editor reads each input, picked by its length (a seed for one editor is
    // padded to its length): all thirty-five made every input cost thirty-five
    // times as much. A member named after an editor's type goes to that editor.
    const auto& rows = EditorFamily::rows();
    const auto& row = rows[size % rows.size()];
    checkRow (row, document);
    if (auto* o = document.getDynamicObject())
        for (const auto& p : o->getProperties())
        {
            const auto named = std::find_if (rows.begin(), rows.end(),
                                             [&p] (const EditorFamily::Row& r) { return p.name.toString() == r.typeId; });
            checkRow (named != rows.end() ? *named : row, p.value);
        }
    return 0;
}
