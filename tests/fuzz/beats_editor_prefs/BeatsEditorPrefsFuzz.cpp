// The beats editor's preference file: whatever its bytes, the settings read
// are within their limits, and written then read again they come back the same.

#include "fuzz/FuzzInput.h"

#include "editors/beats/BeatsEditorPrefs.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto p = BeatsEditorPrefs::fromJsonText (VirodadFuzz::textFromBytes (data, size));
    VirodadFuzz::check (p.colourScheme >= 0 && p.colourScheme <= 2, "a colour scheme is 0..2");
    VirodadFuzz::check (p.cellWidth > 0 && p.cellWidth <= BeatsEditorPrefs::maxCellWidth, "a cell width is positive and bounded");
    VirodadFuzz::check (p.maxVoices >= 1 && p.maxVoices <= 16, "voices per drum are 1..16");
    VirodadFuzz::check (p.rowTint >= 0 && p.rowTint <= 15 && p.rowTint % 3 == 0, "a tint is one of the menu's steps");
    VirodadFuzz::check (BeatsEditorPrefs::fromJsonText (p.toJsonText()) == p, "written settings read back the same");
    return 0;
}
