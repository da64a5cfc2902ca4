// Settings files: whatever the bytes, the load finishes (a damaged file is set
// aside), and what it leaves is written and read back to the same document.

#include "fuzz/FuzzInput.h"

#include "app/settings/SettingsFile.h"
#include "app/settings/SettingsFormat.h"
#include "widgets/WindowPositionMemory.h"

#include <algorithm>
#include <array>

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
    const auto file = folder.getChildFile ("settings.xml");
    // A damaged file is set aside under the first free name: the one the last
    // input left goes, so each input starts from the same folder. Cheaper than
    // clearing the folder, which walks it.
    static const auto setAside = folder.getChildFile ("settings.xml.damaged");
    setAside.deleteFile();
    VirodadFuzz::writeWholeFile (file, data, size);

    MemoryCredentials credentials;
    Virodad::SettingsContext context;
    context.midiDeviceHandler = context.pianoRoll = context.browser = context.arrangement = (size % 2) == 0;

    Virodad::SettingsFile settings{file, credentials};
    Virodad::SettingsValues values;
    settings.load (values, context);
    VirodadFuzz::check (settings.save (values, context), "save after load");
    const auto first = file.loadFileAsString();

    // What follows depends only on the saved text and the context, and most
    // inputs (the damaged ones) save one of a few documents: one already read
    // back and saved again by this process is not read twice.
    static std::array<juce::uint64, 64> verified{};
    static std::size_t nextVerified = 0;
    const auto key = ((juce::uint64)first.hashCode64() << 1) | (juce::uint64)(size % 2);
    if (std::find (verified.begin(), verified.end(), key) != verified.end())
        return 0;

    Virodad::SettingsValues again;
    Virodad::SettingsFile reread{file, credentials};
    VirodadFuzz::check (!reread.load (again, context).damaged, "a saved file reads back");
    VirodadFuzz::check (reread.save (again, context), "second save");
    VirodadFuzz::check (file.loadFileAsString() == first, "a second save writes the same document");

    // The window memory the second load read from the saved document; its own
    // round trip is exact. (Taken from the load rather than a third parse.)
    const auto& memory = again.windowPositions;
    VirodadFuzz::check (memory.size() <= WindowPositionMemory::capacity, "at most 200 windows");
    juce::XmlElement saved ("Settings"), resaved ("Settings");
    memory.saveToXml (saved);
    WindowPositionMemory back;
    back.loadFromXml (saved);
    back.saveToXml (resaved);
    VirodadFuzz::check (saved.isEquivalentTo (&resaved, false), "window positions read back the same");
    verified[nextVerified++ % verified.size()] = key;
    return 0;
}
