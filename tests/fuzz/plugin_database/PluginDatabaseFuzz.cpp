// "plugins.json", the database of scanned plug-ins: what the reader takes
// from any text, written again, must read back to the same rows.

#include "fuzz/FuzzInput.h"

#include "plugins/PluginDatabase.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Virodad;

    const auto read = parsePluginDatabaseText (VirodadFuzz::textFromBytes (data, size));
    if (read.status != PluginDatabaseText::Status::read)
        return 0;

    PluginDatabaseState state;
    state.dbVersion = read.dbVersion;
    state.favouritesImportedToStars = read.favouritesImportedToStars;
    const auto written = pluginDatabaseToText (read.rows, state, read.scannerSignature, juce::Time (0));
    const auto again = parsePluginDatabaseText (written);
    VirodadFuzz::check (again.status == PluginDatabaseText::Status::read, "a written database reads again");
    VirodadFuzz::check (again.rows == read.rows, "a written database keeps its rows");
    return 0;
}
