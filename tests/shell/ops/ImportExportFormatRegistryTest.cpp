/*
 * Checks how file formats are registered and looked up. Lookups combine a normalised extension
 * with a kind of content, and the lists they give become file chooser patterns. Most tests read
 * the shared registry, while the one that adds handlers fills a registry of its own so that the
 * others keep their exact counts.
 */
#include "shell/ops/ImportExportFormatRegistry.h"

#include <gtest/gtest.h>

using Registry = Virodad::ImportExportFormatRegistry;

namespace
{
// Returns a pointer to a handler that the registry still owns, or null for an unknown id.
const Virodad::ImportFormatHandler* importById (const juce::String& id)
{
    for (const auto& h : Registry::instance().importHandlers())
        if (h->descriptor().id == id)
            return h.get();
    return nullptr;
}
} // namespace

TEST (ImportExportFormatRegistry, ExtensionsAreMatchedNormalised)
{
    const auto* midi = importById ("midi");
    ASSERT_NE (midi, nullptr);
    EXPECT_TRUE (midi->canHandle (juce::File ("/tmp/song.MID")));
    EXPECT_TRUE (midi->canHandle (juce::File ("/tmp/song.midi")));
    EXPECT_FALSE (midi->canHandle (juce::File ("/tmp/song")));
    // Only the last extension counts: this file is a ".bak", whatever stands before it.
    EXPECT_FALSE (midi->canHandle (juce::File ("/tmp/song.mid.bak")));

    const auto& r = Registry::instance();
    // Case, surrounding spaces and a missing leading dot make no difference to the lookup.
    for (const auto* ext : {"wav", " .WAV ", ".wav"})
        EXPECT_NE (r.findExportHandler (ext, Registry::exportAudioClip), nullptr) << ext;
    // The kind is part of the key: mp3 is offered for rendered audio but not for an audio clip.
    EXPECT_EQ (r.findExportHandler (".mp3", Registry::exportAudioClip), nullptr);
    EXPECT_NE (r.findExportHandler (".mp3", Registry::exportRenderedAudio), nullptr);
}

TEST (ImportExportFormatRegistry, ListsKeepTheirOrderPatternsAreSorted)
{
    const auto& r = Registry::instance();
    // The extension list keeps ".wav" first, while the chooser pattern built from it is sorted by
    // name.
    EXPECT_EQ (r.exportExtensions (Registry::exportAudioClip), juce::StringArray ({".wav", ".flac", ".aif", ".aiff"}));
    EXPECT_EQ (Virodad::makeFileChooserPattern (r.exportExtensions (Registry::exportAudioClip)), "*.aif;*.aiff;*.flac;*.wav");
    EXPECT_EQ (Virodad::makeFileChooserPattern (r.importExtensions (Registry::importAudioSample)),
               "*.aif;*.aiff;*.flac;*.mp3;*.ogg;*.wav");
    EXPECT_EQ (Virodad::makeFileChooserPattern (r.importExtensions (Registry::importMidi)), "*.mid;*.midi");
    // No handler has the kind 42, so the list is empty; an empty list in turn gives an empty
    // pattern.
    EXPECT_TRUE (r.importExtensions (42).isEmpty());
    EXPECT_EQ (Virodad::makeFileChooserPattern ({}), "");
    EXPECT_EQ (r.importHandlers().size(), 6u);
    EXPECT_EQ (r.exportHandlers().size(), 6u);
}

// The menu's MIDI import lists clip files first; the audio export offers rendered audio.
TEST (ImportExportFormatRegistry, TheUsersPatternsComeFromTheirKinds)
{
    const auto& r = Registry::instance();
    EXPECT_EQ (Virodad::midiOrClipImportPattern (r), "*.kelvclip;*.mid;*.midi");
    EXPECT_EQ (Virodad::renderedAudioExportPattern (r), "*.flac;*.mp3;*.wav");
}

TEST (ImportExportFormatRegistry, DuplicateAndEmptyIdsAreRefused)
{
    Registry r;
    r.registerBuiltInFormats();
    const auto before = r.exportHandlers().size();
    // The smallest handler that can be registered. Only its id varies, so acceptance or refusal
    // depends on that id.
    struct Fake final : Virodad::ExportFormatHandler
    {
        Virodad::FormatDescriptor d;
        explicit Fake (const char* id) { d.id = id; }
        const Virodad::FormatDescriptor& descriptor() const override { return d; }
        int kind() const override { return 1; }
        bool canHandle (const juce::String&) const override { return true; }
        juce::var getOptions() const override { return {}; }
        juce::Result exportFile (const juce::File&) override { return juce::Result::ok(); }
    };
    EXPECT_FALSE (r.registerExportHandler (std::make_unique<Fake> ("midi")));
    EXPECT_FALSE (r.registerExportHandler (std::make_unique<Fake> ("")));
    EXPECT_FALSE (r.registerExportHandler (nullptr));
    EXPECT_EQ (r.exportHandlers().size(), before);
    // The refused handler with the same id has not replaced the built-in one.
    EXPECT_EQ (r.findExportHandler ("mid", Registry::exportMidi)->descriptor().displayName, "MIDI File");
    // An unused id is accepted, which shows that the refusals above were not due to the handler
    // type.
    EXPECT_TRUE (r.registerExportHandler (std::make_unique<Fake> ("other")));
}
