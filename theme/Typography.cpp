/*
 * Maps stored keys and menu labels to canonical typography keys, ignoring case and outer spaces,
 * and holds the global preset. Text that is not recognised gets a default key and raises no error,
 * so callers can compare the results directly.
 */
#include "theme/Typography.h"

#include "theme/Typefaces.h"

namespace Virodad
{
namespace
{
struct FamilyTexts
{
    const char* key;
    const char* texts[3];
};

// Unused text slots are null and are skipped in the search. "fira sans" and "Fira Sans (Embedded)"
// both give "firaSans".
const FamilyTexts familyTable[] = {
    {"systemUi", {"systemUi", "System UI"}},
    {"firaSans", {"firaSans", "Fira Sans", "Fira Sans (Embedded)"}},
    {"interSans", {"interSans", "Inter", "Inter (Embedded)"}},
    {"humanistSans", {"humanistSans", "Humanist Sans"}},
    {"geometricSans", {"geometricSans", "Geometric Sans"}},
    {"editorialSerif", {"editorialSerif", "Editorial Serif", "Serif"}},
    {"monospaceUi", {"monospaceUi", "Monospace"}},
    {"condensedSans", {"condensedSans", "Condensed Sans"}},
};

// Expects text already trimmed, so spaces alone count as empty.
bool isInheritText (const juce::String& trimmed)
{
    return trimmed.isEmpty() || trimmed.equalsIgnoreCase ("inherit") ||
           trimmed.equalsIgnoreCase ("Follow Global Typography") ||
           trimmed.equalsIgnoreCase ("Follow Global UI Typography");
}

juce::String& globalPreset()
{
    static juce::String preset{"inherit"};
    return preset;
}
} // namespace

juce::String normaliseFontFamilyKey (const juce::String& text)
{
    const auto t = text.trim();
    for (const auto& family : familyTable)
        for (const auto* accepted : family.texts)
            if (accepted != nullptr && t.equalsIgnoreCase (accepted))
                return family.key;
    return "defaultSans";
}

juce::String normaliseTypographyPreset (const juce::String& text)
{
    const auto t = text.trim();
    // The inherit test comes first; the family lookup would turn empty text into "defaultSans".
    return isInheritText (t) ? juce::String ("inherit") : normaliseFontFamilyKey (t);
}

// Only keys match here, not labels: " ORBITRON " gives "orbitron", but "Fira Sans" gives
// "interface".
juce::String resolveFontFamilyKey (const juce::String& text)
{
    const auto t = text.trim();
    for (const auto& key : displayTypographyKeys())
        if (t.equalsIgnoreCase (key))
            return key;
    return "interface";
}

const juce::String& getGlobalTypographyPreset()
{
    return globalPreset();
}

void setGlobalTypographyPreset (const juce::String& value)
{
    globalPreset() = normaliseTypographyPreset (value);
}

// The display faces' keys and names: plain tables, so readers of stored names need no font data.
juce::StringArray displayTypographyKeys()
{
    return {"interface", "orbitron", "sixtyfour", "silkscreen", "firaSans", "interSans", "monospaceUi"};
}

// Same order as displayTypographyKeys, entry for entry.
juce::StringArray displayTypographyNames()
{
    return {TRANS ("Follow Interface Typography (Default)"),
            TRANS ("Orbitron"),
            TRANS ("Sixtyfour (Retro computer)"),
            TRANS ("Silkscreen (Pixel)"),
            TRANS ("Fira Sans"),
            TRANS ("Inter"),
            TRANS ("Monospace")};
}
} // namespace Virodad
