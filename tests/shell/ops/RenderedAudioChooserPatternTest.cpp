#include "shell/ops/ImportExportFormatRegistry.h"

#include <gtest/gtest.h>

// The audio export's chooser offers the chosen format's extension alone when a
// rendered-audio exporter writes it, and every rendered-audio extension otherwise.
TEST (RenderedAudioChooserPattern, TheChosenExtensionWhenItIsWrittenElseEveryOne)
{
    const auto& registry = Virodad::ImportExportFormatRegistry::instance();
    const struct
    {
        const char* extension;
        const char* pattern;
    } cases[] = {{".wav", "*.wav"}, {".flac", "*.flac"}, {".mp3", "*.mp3"}, {".ogg", "*.flac;*.mp3;*.wav"}, {".mid", "*.flac;*.mp3;*.wav"}};
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::renderedAudioChooserPattern (registry, c.extension), c.pattern) << c.extension;
}
