/*
 * Keeps import and export handlers in two separate lists, each in registration order, and answers
 * lookups by walking them. Built-in formats go through the same register calls as other handlers,
 * so the id checks apply to them too. Extensions are stored as given and normalised when compared
 * or turned into a chooser pattern. The static handlers carry a descriptor and a kind; their
 * import, preview and export calls return a failure, because the application's workflows do that
 * work.
 */
#include "shell/ops/ImportExportFormatRegistry.h"

namespace Virodad
{
juce::String normaliseExtension (const juce::String& extension)
{
    auto e = extension.trim().toLowerCase();
    // "MID" and " .Mid " both become ".mid"; blank text stays empty and does not turn into a lone
    // ".".
    if (e.isNotEmpty() && !e.startsWithChar ('.'))
        e = "." + e;
    return e;
}

namespace
{
bool listsExtension (const FormatDescriptor& d, const juce::String& normalised)
{
    // A file without an extension arrives here as empty text and must match no format, whatever
    // the descriptor lists.
    if (normalised.isEmpty())
        return false;
    // The listed side is normalised as well, so a descriptor may spell its extensions in either
    // case.
    for (const auto& e : d.extensions)
        if (normaliseExtension (e) == normalised)
            return true;
    return false;
}
} // namespace

// Answers descriptor, kind and extension questions from the two values given at construction. It
// decides by the file's name alone and opens nothing.
class ImportExportFormatRegistry::StaticImportHandler final : public ImportFormatHandler
{
public:
    StaticImportHandler (int k, FormatDescriptor d) : formatKind (k), format (std::move (d)) {}
    const FormatDescriptor& descriptor() const override { return format; }
    int kind() const override { return formatKind; }
    bool canHandle (const juce::File& file) const override
    {
        return listsExtension (format, normaliseExtension (file.getFileExtension()));
    }
    juce::Result preview (const juce::File&) const override
    {
        return juce::Result::fail ("Preview is not implemented for this import format.");
    }
    juce::Result importFile (const juce::File&) override
    {
        return juce::Result::fail ("Import is handled by the application workflow for this format.");
    }

private:
    int formatKind;
    FormatDescriptor format;
};

// The export twin of the import handler; it is asked with a bare extension, since the target file
// need not exist yet.
class ImportExportFormatRegistry::StaticExportHandler final : public ExportFormatHandler
{
public:
    StaticExportHandler (int k, FormatDescriptor d) : formatKind (k), format (std::move (d)) {}
    const FormatDescriptor& descriptor() const override { return format; }
    int kind() const override { return formatKind; }
    bool canHandle (const juce::String& extension) const override
    {
        return listsExtension (format, normaliseExtension (extension));
    }
    juce::var getOptions() const override { return {}; }
    // Only tests call it: export runs through the application's own workflow; the handler answers so.
    juce::Result exportFile (const juce::File&) override
    {
        return juce::Result::fail ("Export is handled by the application workflow for this format.");
    }

private:
    int formatKind;
    FormatDescriptor format;
};

// The registry is filled inside the static's initialiser, so a caller cannot see it half built,
// and C++ runs that initialiser once. Later calls return the same object by reference.
ImportExportFormatRegistry& ImportExportFormatRegistry::instance()
{
    static ImportExportFormatRegistry registry = []
    {
        ImportExportFormatRegistry r;
        r.registerBuiltInFormats();
        return r;
    }();
    return registry;
}

// Takes ownership in either case: a refused handler is destroyed when the call returns. The first
// handler with an id wins, and ids are compared exactly. Import and export ids do not clash, which
// lets "midi" stand in both lists.
bool ImportExportFormatRegistry::registerImportHandler (std::unique_ptr<ImportFormatHandler> handler)
{
    if (handler == nullptr || handler->descriptor().id.isEmpty())
        return false;
    for (const auto& h : imports)
        if (h->descriptor().id == handler->descriptor().id)
            return false;
    imports.push_back (std::move (handler));
    return true;
}

bool ImportExportFormatRegistry::registerExportHandler (std::unique_ptr<ExportFormatHandler> handler)
{
    if (handler == nullptr || handler->descriptor().id.isEmpty())
        return false;
    for (const auto& h : exports)
        if (h->descriptor().id == handler->descriptor().id)
            return false;
    exports.push_back (std::move (handler));
    return true;
}

// Joins the lists of matching handlers as they were registered, without normalising or removing
// duplicates; an unknown kind gives an empty list. Pass an ImportKind: the number 2 means audio
// samples here but rendered audio among the export kinds.
juce::StringArray ImportExportFormatRegistry::importExtensions (int kind) const
{
    juce::StringArray out;
    for (const auto& h : imports)
        if (h->kind() == kind)
            out.addArray (h->descriptor().extensions);
    return out;
}

juce::StringArray ImportExportFormatRegistry::exportExtensions (int kind) const
{
    juce::StringArray out;
    for (const auto& h : exports)
        if (h->kind() == kind)
            out.addArray (h->descriptor().extensions);
    return out;
}

// The kind has to match as well, because ".wav" belongs to both "audio.render" and "audio.clip".
// The registry keeps ownership of the returned handler; null means that no exporter of this kind
// lists the extension.
const ExportFormatHandler* ImportExportFormatRegistry::findExportHandler (const juce::String& extension, int kind) const
{
    for (const auto& h : exports)
        if (h->kind() == kind && h->canHandle (extension))
            return h.get();
    return nullptr;
}

// A second run adds nothing, since each id is already taken and the register calls refuse it.
void ImportExportFormatRegistry::registerBuiltInFormats()
{
    auto in = [this] (int kind, const char* id, const char* name, juce::StringArray extensions)
    {
        // The first extension listed becomes the default, so the order in the calls below matters:
        // MIDI defaults to ".mid", not ".midi".
        const auto def = extensions[0];
        registerImportHandler (std::make_unique<StaticImportHandler> (kind, FormatDescriptor{id, name, extensions, def}));
    };
    auto out = [this] (int kind, const char* id, const char* name, juce::StringArray extensions)
    {
        const auto def = extensions[0];
        registerExportHandler (std::make_unique<StaticExportHandler> (kind, FormatDescriptor{id, name, extensions, def}));
    };
    in (importProject, "project.kelv", "Virodad Project", {".kelv"});
    in (importProject, "project.dawproject", "DAW Project (dawproject)", {".dawproject"});
    in (importProject, "project.rpp", "Reaper Project (rpp)", {".rpp"});
    in (importMidi, "midi", "MIDI File", {".mid", ".midi"});
    in (importAudioSample, "audio.sample", "Audio Sample", {".wav", ".flac", ".mp3", ".aif", ".aiff", ".ogg"});
    in (importClipFile, "clip.kelvclip", "Virodad Clip", {".kelvclip"});
    out (exportProject, "project.kelv", "Virodad Project", {".kelv"});
    out (exportProject, "project.dawproject", "DAW Project (dawproject)", {".dawproject"});
    out (exportMidi, "midi", "MIDI File", {".mid", ".midi"});
    out (exportRenderedAudio, "audio.render", "Rendered Audio", {".wav", ".flac", ".mp3"});
    out (exportAudioClip, "audio.clip", "Audio Clip", {".wav", ".flac", ".aif", ".aiff"});
    out (exportClipFile, "clip.kelvclip", "Virodad Clip", {".kelvclip"});
}

juce::String makeFileChooserPattern (const juce::StringArray& extensions)
{
    juce::StringArray patterns;
    for (const auto& e : extensions)
        patterns.add ("*" + normaliseExtension (e));
    patterns.removeEmptyStrings();
    // Comparing with case is enough here, as the extensions are already lower case. {".wav",
    // "AIF", ".wav"} ends as "*.aif;*.wav".
    patterns.removeDuplicates (false);
    patterns.sort (true);
    return patterns.joinIntoString (";");
}

juce::String midiOrClipImportPattern (const ImportExportFormatRegistry& registry)
{
    using Registry = ImportExportFormatRegistry;
    // Each part is sorted on its own and clip files stay in front: the built-in formats give
    // "*.kelvclip;*.mid;*.midi".
    return makeFileChooserPattern (registry.importExtensions (Registry::importClipFile)) + ";"
           + makeFileChooserPattern (registry.importExtensions (Registry::importMidi));
}

juce::String renderedAudioExportPattern (const ImportExportFormatRegistry& registry)
{
    return makeFileChooserPattern (registry.exportExtensions (ImportExportFormatRegistry::exportRenderedAudio));
}

juce::String renderedAudioChooserPattern (const ImportExportFormatRegistry& registry, const juce::String& extension)
{
    // ".mp3" gives "*.mp3", while ".ogg" has no rendered-audio exporter and gives
    // "*.flac;*.mp3;*.wav". The extension is appended as passed, so it needs its leading dot.
    if (registry.findExportHandler (extension, ImportExportFormatRegistry::exportRenderedAudio) != nullptr)
        return "*" + extension;
    return renderedAudioExportPattern (registry);
}
} // namespace Virodad
