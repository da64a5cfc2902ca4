/*
 * Holds two fixed tables, the mouse presets and the texts for each field's numbers, with lookups
 * over them. The numbers passed to make are positions in the text lists, so both tables must
 * change together.
 */
#include "Common/PianoRollInteractionPresets.h"

namespace Virodad
{
namespace
{
// The default tool and the double click on a note are 0 in every preset; the arguments set the
// rest.
PianoRollInteractionSettings make (int bareClick, int drag, bool pencilB, int doubleEmpty, bool velocityLine,
                                   bool dim, bool names, const char* id)
{
    PianoRollInteractionSettings s;
    s.defaultTool = 0;
    s.bareClickEmpty = bareClick;
    s.dragEmpty = drag;
    s.momentaryPencilB = pencilB ? 1 : 0;
    s.doubleClickEmpty = doubleEmpty;
    s.doubleClickNote = 0;
    s.activePreset = id;
    s.showVelocityLine = velocityLine;
    s.dimNotesByVelocity = dim;
    s.showNoteNames = names;
    return s;
}
} // namespace

const std::vector<PianoRollInteractionPreset>& getPianoRollInteractionPresets()
{
    // Built on the first call and never changed, so pointers from findPianoRollInteractionPreset
    // stay valid while the program runs.
    static const std::vector<PianoRollInteractionPreset> presets{
        {"virodad", "Virodad default", make (0, 0, false, 1, true, true, true, "virodad")},
        {"fl", "FL Studio", make (0, 1, false, 0, false, true, true, "fl")},
        {"ableton", "Ableton Live", make (1, 0, true, 0, false, true, false, "ableton")},
        {"cubase", "Cubase", make (1, 0, false, 0, false, true, true, "cubase")},
        {"logic", "Logic Pro", make (1, 0, false, 0, true, false, false, "logic")},
        {"reaper", "Reaper", make (1, 1, false, 0, false, true, true, "reaper")}};
    return presets;
}

const PianoRollInteractionPreset* findPianoRollInteractionPreset (const juce::String& id)
{
    for (const auto& p : getPianoRollInteractionPresets())
        if (id == p.id)
            return &p;
    return nullptr;
}

bool applyPianoRollInteractionPreset (PianoRollInteractionSettings& settings, const juce::String& id)
{
    const auto* preset = findPianoRollInteractionPreset (id);
    if (preset == nullptr)
        return false;
    // Replaces the whole struct, so settings changed by hand are lost too.
    settings = preset->settings;
    return true;
}

const std::vector<PianoRollFieldTexts>& pianoRollFieldTexts()
{
    // Reordering a list changes what existing numbers mean; new texts belong at the end.
    static const std::vector<PianoRollFieldTexts> fields{
        {"defaultTool", {"multitool", "pencil"}, 0},
        {"bareClickEmpty", {"draw", "select", "nothing"}, 1},
        {"dragEmpty", {"marquee", "draw"}, 0},
        {"doubleClickEmpty", {"create", "createDragLength", "nothing"}, 0},
        {"doubleClickNote", {"properties", "delete", "nothing"}, 0}};
    return fields;
}

juce::String pianoRollFieldText (const juce::String& field, int value)
{
    // A number out of range takes the fallback text: 7 for "bareClickEmpty" gives "select". An
    // unknown field gives an empty string.
    for (const auto& f : pianoRollFieldTexts())
        if (field == f.field)
            return value >= 0 && value < f.texts.size() ? f.texts[value] : f.texts[f.fallback];
    return {};
}

// An unknown field, like an unknown text, leaves the caller's number as it was.
int parsePianoRollFieldText (const juce::String& field, const juce::String& text, int current)
{
    for (const auto& f : pianoRollFieldTexts())
        if (field == f.field)
        {
            const int i = f.texts.indexOf (text); // exact, case-sensitive
            return i >= 0 ? i : current;
        }
    return current;
}
} // namespace Virodad
