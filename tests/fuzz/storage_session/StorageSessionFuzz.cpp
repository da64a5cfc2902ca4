// A storage folder's session marker, whatever its bytes: a read finishes,
// gives a process id in range, and what it gives is written and read back
// the same.

#include "fuzz/FuzzInput.h"

#include "shell/ops/StorageSession.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("virodad-fuzz-session-" + juce::String (getpid()));
    folder.createDirectory();
    Virodad::StorageSession::markerOf (folder).replaceWithData (data, size);

    const auto read = Virodad::StorageSession::read (folder);
    if (!read.has_value())
        return 0;
    VirodadFuzz::check (read->processId >= 0, "a process id below 0");
    VirodadFuzz::check (read->write (folder), "a marker read is written again");
    const auto again = Virodad::StorageSession::read (folder);
    VirodadFuzz::check (again.has_value() && again->processId == read->processId && again->running == read->running
                            && again->projectPath == read->projectPath,
                        "a written marker reads back the same");
    return 0;
}
