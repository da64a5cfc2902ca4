// Credential files: whatever the bytes, a read finishes, and a damaged file
// is never overwritten by a write.

#include "fuzz/FuzzInput.h"

#include "Common/OutsideText.h"
#include "platform/CredentialStore.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("virodad-fuzz-credentials-" + juce::String (getpid()))
                                 .getChildFile ("credentials.json");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    juce::StringPairArray entries;
    // The text the store itself reads from the file: made well formed first.
    const bool parsed = Virodad::FileCredentialStore::parseEntries (Virodad::readTextFile (file), entries);

    // No bytes leave no file, which reads as an empty store.
    const bool usable = parsed || size == 0;
    Virodad::FileCredentialStore store{file};
    juce::String value;
    const bool readable = store.read ("Virodad/remotePassword", value);
    VirodadFuzz::check (readable == usable, "read and parse agree");
    if (readable)
        VirodadFuzz::check (value == entries["Virodad/remotePassword"], "the entry read is the one parsed");

    const bool written = store.write ("Virodad/remotePassword", "pw");
    VirodadFuzz::check (written == usable, "only a readable store is written");
    if (!written)
    {
        juce::MemoryBlock now;
        file.loadFileAsData (now);
        VirodadFuzz::check (now.getSize() == size && (size == 0 || std::memcmp (now.getData(), data, size) == 0),
                            "a damaged store stays as it was");
    }
    return 0;
}
