#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// Replaces a file's content so that a crash, a kill or a full disk at any
// moment leaves either the previous file or the complete new one: the bytes
// go to a temporary file beside the target, are flushed to the disk, and
// the temporary file is renamed over the target (one atomic step), after
// which the folder entry is flushed too. On failure the temporary file is
// removed and the target is untouched. A target with further hard links is
// written in place once the complete temporary file is on disk, so every
// name sees the new content (a rename would split them); only a crash during
// that copy can tear it, and the temporary file then holds the new content.
// Stands in for Windows' write-through
// file replacement (ReplaceFileW with a flushed temporary file).
juce::Result replaceFileDurably (const juce::File& target, const void* data, size_t size);
} // namespace Virodad
