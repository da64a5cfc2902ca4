#pragma once

// The one list of the file formats the program imports and exports, for the
// file choosers' patterns and the "is this a MIDI file" kind of question. The
// handlers describe formats only; reading and writing stay in the workflows
// that own them. Built on first use, then only read (message thread).

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Virodad
{
struct FormatDescriptor
{
    juce::String id, displayName;
    juce::StringArray extensions; // with their leading "."
    juce::String defaultExtension;
};

// Trimmed, lower case, with a leading "." unless empty.
juce::String normaliseExtension (const juce::String& extension);

class ImportFormatHandler
{
public:
    virtual ~ImportFormatHandler() = default;
    virtual const FormatDescriptor& descriptor() const = 0;
    virtual int kind() const = 0;
    virtual bool canHandle (const juce::File& file) const = 0;
    virtual juce::Result preview (const juce::File& file) const = 0;
    virtual juce::Result importFile (const juce::File& file) = 0;
};

class ExportFormatHandler
{
public:
    virtual ~ExportFormatHandler() = default;
    virtual const FormatDescriptor& descriptor() const = 0;
    virtual int kind() const = 0;
    virtual bool canHandle (const juce::String& extension) const = 0;
    virtual juce::var getOptions() const = 0;
    virtual juce::Result exportFile (const juce::File& target) = 0;
};

class ImportExportFormatRegistry
{
public:
    enum ImportKind
    {
        importProject = 0,
        importMidi = 1,
        importAudioSample = 2,
        importClipFile = 3
    };
    enum ExportKind
    {
        exportProject = 0,
        exportMidi = 1,
        exportRenderedAudio = 2,
        exportAudioClip = 3,
        exportClipFile = 4
    };

    class StaticImportHandler;
    class StaticExportHandler;

    static ImportExportFormatRegistry& instance();
    ImportExportFormatRegistry() = default; // an empty one, for tests

    bool registerImportHandler (std::unique_ptr<ImportFormatHandler> handler);
    bool registerExportHandler (std::unique_ptr<ExportFormatHandler> handler);
    const std::vector<std::unique_ptr<ImportFormatHandler>>& importHandlers() const noexcept { return imports; }
    const std::vector<std::unique_ptr<ExportFormatHandler>>& exportHandlers() const noexcept { return exports; }
    juce::StringArray importExtensions (int kind) const;
    juce::StringArray exportExtensions (int kind) const;
    const ExportFormatHandler* findExportHandler (const juce::String& extension, int kind) const;
    void registerBuiltInFormats();

private:
    std::vector<std::unique_ptr<ImportFormatHandler>> imports;
    std::vector<std::unique_ptr<ExportFormatHandler>> exports;
};

// "*.aif;*.wav": normalised, "*" in front, empties and duplicates gone, sorted ignoring case.
juce::String makeFileChooserPattern (const juce::StringArray& extensions);

// The choosers of the registry's users: "Import MIDI or clip file..." (clip
// files, then MIDI) and the audio export's output file (rendered audio).
juce::String midiOrClipImportPattern (const ImportExportFormatRegistry& registry);
juce::String renderedAudioExportPattern (const ImportExportFormatRegistry& registry);
// The audio export chooser's pattern for one extension: "*" and the extension
// when a rendered-audio exporter writes it, else every rendered-audio extension.
juce::String renderedAudioChooserPattern (const ImportExportFormatRegistry& registry, const juce::String& extension);
} // namespace Virodad
