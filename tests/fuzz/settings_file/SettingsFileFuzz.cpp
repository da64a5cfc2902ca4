// Settings files: whatever the bytes, the load finishes (a damaged file is set
// aside), and what it leaves is written and read back to the same document.

#include "fuzz/FuzzInput.h"

#include "app/settings/SettingsFile.h"
#include "app/settings/SettingsFormat.h"
#include "widgets/WindowPositionMemory.h"

namespace
{
class MemoryCredentials : public Virodad::CredentialStore
{
public:
    bool read (const juce::String& name, juce::String& value) override
    {
        value = entries[name];
        return true;
    }
    bool write (const juce::String& name, const juce::String& value) override
    {
        entries.set (name, value);
        return true;
    }
    juce::StringPairArray entries;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = VirodadFuzz::scratchFolder ("settings");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("settings.xml");
    VirodadFuzz::writeWholeFile (file, data, size);

    MemoryCredentials credentials;
    Virodad::SettingsContext context;
    context.midiDeviceHandler = context.pianoRoll = context.browser = context.arrangement = (size % 2) == 0;

    Virodad::SettingsFile settings{file, credentials};
    Virodad::SettingsValues values;
    settings.load (values, context);
    VirodadFuzz::check (settings.save (values, context), "save after load");
    const auto first = file.loadFileAsString();

    Virodad::SettingsValues again;
    Virodad::SettingsFile reread{file, credentials};
    VirodadFuzz::check (!reread.load (again, context).damaged, "a saved file reads back");
    VirodadFuzz::check (reread.save (again, context), "second save");
    VirodadFuzz::check (file.loadFileAsString() == first, "a second save writes the same document");

    // The window memory reads the same element; its own round trip is exact.
    if (const auto root = juce::parseXML (first))
    {
        WindowPositionMemory memory;
        memory.loadFromXml (*root);
        VirodadFuzz::check (memory.size() <= WindowPositionMemory::capacity, "at most 200 windows");
        juce::XmlElement saved ("Settings"), resaved ("Settings");
        memory.saveToXml (saved);
        WindowPositionMemory back;
        back.loadFromXml (saved);
        back.saveToXml (resaved);
        VirodadFuzz::check (saved.isEquivalentTo (&resaved, false), "window positions read back the same");
    }
    return 0;
}
