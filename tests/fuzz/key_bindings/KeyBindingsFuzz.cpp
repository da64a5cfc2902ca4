// Key-binding files: the bytes read as a ".kelvykeys" file's text and loaded
// into a registry with a main and a piano-roll set, as the shortcuts editor
// loads them. Whatever the file says, every command keeps at most one key per
// set, reserved commands keep theirs, and a saved file loads back the same.

#include "fuzz/FuzzInput.h"

#include "widgets/ShortcutRegistry.h"

namespace
{
using Virodad::CommandSet;
using K = juce::KeyPress;

void addCommands (CommandSet& set, const char* prefix, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto id = juce::String (prefix) + "." + juce::String (i);
        set.add ({id, id, prefix}, {K ('a' + i, juce::ModifierKeys::commandModifier, 0)}, [] (const juce::var&) { return juce::var(); });
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    CommandSet main, roll;
    addCommands (main, "edit", 6);
    main.add ({"edit.copy", "Copy", "Edit"}, {}, [] (const juce::var&) { return juce::var(); });
    addCommands (roll, "pianoroll", 4);
    Virodad::ShortcutRegistry registry;
    registry.registerSet (&main, {});
    registry.registerSet (&roll, "pianoroll");
    registry.captureDefaults();
    registry.addReservedKey ("edit.copy", K ('c', juce::ModifierKeys::commandModifier, 0));

    const auto result = registry.loadKeymapText (VirodadFuzz::textFromBytes (data, size));
    if (!result.ok)
        return 0;
    for (auto* set : {&main, &roll})
        for (const auto& info : set->getCommands())
            VirodadFuzz::check (set->keysFor (info.id).size() <= 1 || !result.ok, "one key per set after a load");
    VirodadFuzz::check (!registry.findBinding ("edit.copy").isValid(), "a reserved command gets no binding");

    const auto saved = registry.saveKeymapXml ("again")->toString();
    const auto before = registry.listCommands();
    const auto again = registry.loadKeymapText (saved);
    VirodadFuzz::check (again.ok, "a saved file loads");
    const auto after = registry.listCommands();
    VirodadFuzz::check (before.size() == after.size(), "the same commands");
    for (size_t i = 0; i < before.size(); ++i)
        VirodadFuzz::check (before[i].current == after[i].current, "a saved file loads back the same keys");
    return 0;
}
