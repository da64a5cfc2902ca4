/*
 * Runs a headless command from its argument list and returns the process exit code. run answers
 * help, has parseArguments fill a CommandOptions, then picks renderProject, renderTracks or
 * inspectProject by commandCode. Both renders follow one path: read the document, load it into an
 * EngineSet, check that the engine can play it, export, then give memory back. The document is
 * moved into the load, so the files it names are listed before that. Reports go to standard
 * output, warnings and errors to standard error.
 */
#include "app/headless/HeadlessRender.h"

#include "Common/AppLog.h"
#include "app/StartupOptions.h"
#include "app/headless/HeadlessProjectLoad.h"
#include "app/headless/RenderOutputCheck.h"
#include "Common/PageRelease.h"
#include "effects/dsp/ZeroPageAllocator.h"
#include "engine/SharedSampleAudio.h"
#include "engine/export/SongExport.h"
#include "sync/StateStoreProjectPersistence.h"

#include <cmath>
#include <iostream>
#include <utility>

namespace Virodad::HeadlessRender
{
namespace
{
// Kept in lower case, because findCommandIndex lowers the argument before the lookup. A name added
// here also needs its own commandCode in parseArguments, where a name not matched falls to code 4
// and would run the inspection.
const juce::StringArray commands{"render", "rendertracks", "inspect", "dump-state", "help"};

// std::endl flushes at each line, so a program reading the output through a pipe sees progress as
// it happens.
void out (const juce::String& line) { std::cout << line << std::endl; }
void err (const juce::String& line) { std::cerr << line << std::endl; }

juce::String unquoted (const juce::String& text)
{
    // The length test comes first because a lone quote character both starts and ends with itself.
    // Only one matching pair is removed: a text that opens with one kind of quote and closes with
    // the other stays as it is.
    if (text.length() >= 2
        && ((text.startsWithChar ('"') && text.endsWithChar ('"'))
            || (text.startsWithChar ('\'') && text.endsWithChar ('\''))))
        return text.substring (1, text.length() - 1);
    return text;
}

juce::File fileFromArgument (const juce::String& text)
{
    // getChildFile returns an absolute path unchanged, so only relative arguments are resolved
    // against the working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (unquoted (text));
}

bool hasFormatExtension (const juce::File& file, int format)
{
    return file.getFileExtension().equalsIgnoreCase ("." + formatExtension (format));
}

juce::File withFormatExtension (const juce::File& file, int format)
{
    // The comparison ignores case, so "Mix.WAV" keeps its name for format 0, while "mix.flac"
    // becomes "mix.wav".
    return hasFormatExtension (file, format) ? file : file.withFileExtension (formatExtension (format));
}

ExportFold foldFrom (const juce::String& text)
{
    const auto fold = text.trim().toLowerCase();
    if (fold == "stereo")
        return ExportFold::StereoFold;
    if (fold == "binaural")
        return ExportFold::Binaural;
    // "none" ends here, and so does a text that is no fold name; parseCommandOptions has already
    // refused the latter on the command line.
    return ExportFold::Discrete;
}

// One file of a render or rendertracks command; `pluginsPrepared` when the load
// prepared the plug-ins for this export's block.
bool exportTo (HostAudioProcessor& engine, const CommandOptions& o, const juce::File& target, int trackIndex,
               bool pluginsPrepared, std::function<bool (double)> progress, juce::String& error)
{
    // The two format comparisons are separate flags, and both false means WAV. Start and end keep
    // their -1 when the options were not given. A trackIndex of -1 exports the whole song, as
    // renderProject does, and otherwise it is the engine slot to export alone.
    return engine.exportSongToWavFile (target, std::move (progress), error, o.startSeconds, o.endSeconds, o.bitDepth,
                                       o.sampleRate, o.format == 1, o.format == 2, o.mp3BitRate, trackIndex, o.dither,
                                       foldFrom (o.fold), false, pluginsPrepared,
                                       true); // the process ends after its renders
}

// Prints "Progress: n%" (or "<label>: n%"): the start, then at least every
// ten points, and every call at the end.
std::function<bool (double)> progressPrinter (bool enabled, const juce::String& label)
{
    // Shared rather than captured by value, because std::function may be copied and the copies
    // must go on from the same last value. Starting at -10 lets 0 pass the ten-point step, so the
    // first line printed can be 0%.
    auto last = std::make_shared<int> (-10);
    return [enabled, label, last] (double fraction)
    {
        if (!enabled)
            return true;
        // A result of -1 means nothing to print and must not be stored, or the next step would be
        // measured from -1 instead of from the last printed value.
        if (const int value = progressValueToPrint (fraction, *last); value >= 0)
        {
            *last = value;
            out ((label.isEmpty() ? juce::String ("Progress") : label) + ": " + juce::String (value) + "%");
        }
        return true;
    };
}

void printWarnings (const ProjectPersistence::LoadIssueList& issues)
{
    for (const auto& issue : issues)
        err ("Warning: " + issue.title + (issue.details.isNotEmpty() ? " " + issue.details : juce::String()));
}

// The project file read once, for the render's checks and then its load.
struct ReadProject
{
    // Held by pointer so that loadForRender can hand the set on without moving the engine itself,
    // which stays at the same address from the read to the end of the render.
    std::unique_ptr<EngineSet> set = std::make_unique<EngineSet>();
    VirodadStore::ProjectDocument document;
    juce::String error;             // why it could not be read, or empty
    std::vector<juce::File> inputs; // the files it reads; empty when it could not be read
};

ReadProject readForRender (const CommandOptions& options)
{
    ReadProject read;
    read.error = readProjectHeadless (options.projectFile, *read.set, read.document);
    // Listed now because loadForRender moves the document away. The list stays in ReadProject, and
    // renderTracks still uses it after the load.
    if (read.error.isEmpty())
        read.inputs = filesNamedBy (read.document.root);
    return read;
}

// The read project loaded for a render, its warnings printed; null after a failed load.
// The engine is prepared for the export's 512-sample block.
std::unique_ptr<EngineSet> loadForRender (ReadProject& read, const CommandOptions& options)
{
    // An error from the read is carried to this point and reported here, so both renders print a
    // failed read and a failed load in the same way.
    auto error = read.error;
    if (error.isEmpty())
        error = loadProjectHeadless (std::move (read.document), options.sampleRate, *read.set);
    if (error.isNotEmpty())
    {
        err ("Load failed: " + error);
        return nullptr;
    }
    printWarnings (read.set->issues);
    // Leaves read.set null, so callers go on with the returned set only. After a failure the set
    // stays in `read` and is destroyed with it.
    return std::move (read.set);
}

// Prints why a render must not write `target`; true when it may.
bool outputAllowed (const juce::File& target, const RenderOutputCheck& check)
{
    const auto refused = check.refused (target);
    if (refused.isEmpty())
        return true;
    err ("Render refused: " + refused);
    return false;
}

// Why the loaded project cannot be rendered whole, or empty: a track the
// engine has no slot for, or (without --end) a clip beyond the length limit.
juce::String unrenderableContent (const EngineSet& set, const CommandOptions& options)
{
    // A track without a slot matters only if it holds clips or names an instrument. An empty one
    // past the engine's limit is passed over, since leaving it out changes nothing in the render.
    for (const auto& track : set.state.tracks)
        if (set.engine.getTrack (track.index) == nullptr &&
            (!track.contentIds.empty() || track.instrumentPluginPath.isNotEmpty() ||
             track.internalInstrumentId.isNotEmpty()))
            return "Track " + juce::String (track.index + 1) + " \"" + track.name + "\" is beyond the " +
                   juce::String (HostAudioProcessor::maxTracks) + " tracks the engine plays.";
    // An end of zero or more means --end was given. The parser has already held it to the limit,
    // so clips beyond it are simply not reached.
    if (options.endSeconds >= 0.0)
        return {};

    const auto tempo = set.state.project.buildTempoMap();
    for (const auto& [id, clip] : set.state.contents)
    {
        // The end is converted through the tempo map because clips are placed in beats, and how
        // long a beat lasts can change along the song.
        const auto endSeconds = tempo.beatToSeconds (clip.startBeat + clip.lengthBeats);
        // Written as a negated comparison so that a NaN end, for which every comparison is false,
        // is refused as well.
        if (!(endSeconds <= maxExportSeconds))
            return "Clip \"" + clip.name + "\" on track " + juce::String (clip.trackIndex + 1) +
                   " ends beyond the 24-hour limit of a render (use --end to render a part).";
    }
    return {};
}

// The renders are written and the process ends: the pages of the song's audio
// and echo rings, most of its memory, go back to the kernel on several cores at
// once, where the teardown and the exit would free them one after another.
// Their holders, the engine set, live until after this.
void releasePagesBeforeTheEnd (const CommandOptions& options)
{
    // With a single core there is nothing to share out, and without processEnds the memory may
    // still be needed after the command. In both cases the normal teardown frees it. Once the
    // pages are released the engine must not render again, so this is called only after the last
    // export.
    const int cores = coresAvailable();
    if (!options.processEnds || cores < 2)
        return;
    auto ranges = sharedSampleAudioPages();
    const auto rings = liveZeroPages();
    ranges.insert (ranges.end(), rings.begin(), rings.end());
    // The kernel's page freeing stops scaling at a few threads.
    releasePages (ranges, std::min (cores, 4));
}

// An instrument, own MIDI events, or a sample, beats or non-empty notes clip;
// the engine keeps automation clips as sample clips, so the state tells them apart.
bool canSound (Track& track, const VirodadStore::AppState& state)
{
    // An instrument is enough even with no notes or clips on the track, so the locks below are not
    // needed for it.
    if (track.builtInInstrument != nullptr || track.hostedInstrument != nullptr)
        return true;
    {
        // The inner scope drops notesLock before contentsLock is taken, so this function never
        // holds both and imposes no order between them.
        const juce::SpinLock::ScopedLockType sl (track.notesLock);
        if (!track.notesEvents.empty())
            return true;
    }
    const juce::SpinLock::ScopedLockType sl (track.contentsLock);
    for (const auto* clip : track.contents)
    {
        if (clip == nullptr)
            continue;
        // The lookup goes by the clip's unique id. A clip the state does not know is not skipped;
        // it is judged by its engine kind below.
        const auto* stored = state.findContent (clip->uniqueId);
        if (stored != nullptr && stored->type == VirodadStore::ContentState::Type::Automation)
            continue;
        if (clip->type == TrackContent::sampleKind || clip->type == TrackContent::beatsKind)
            return true;
        // An empty notes clip does not count, so a track holding nothing else gets no file from
        // renderTracks.
        if (clip->type == TrackContent::notesKind && clip->notes.getNumEvents() > 0)
            return true;
    }
    return false;
}
} // namespace

juce::String formatExtension (int format)
{
    // Any number other than 1 or 2 gives "wav", which matches the default format 0. The text has
    // no dot, so callers that join strings add it themselves.
    return format == 1 ? "flac" : format == 2 ? "mp3" : "wav";
}

int progressValueToPrint (double fraction, int lastPrinted)
{
    // Rounding down keeps 100 for a fraction that has really reached 1: 0.999 gives 99.
    const double scaled = std::floor (fraction * 100.0);
    // NaN must leave before the conversion to int below, which is undefined for it.
    if (std::isnan (scaled))
        return -1;
    // Before the start counts as the start, once.
    if (scaled < 0.0)
        return lastPrinted <= -10 ? 0 : -1;
    // The clamp is done on the double, so a very large or infinite fraction becomes 100 before the
    // cast and cannot overflow the int.
    const int p = (int)juce::jmin (100.0, scaled);
    // With 20 printed last, 0.29 gives 29 and is dropped, while 0.35 gives 35 and is printed; the
    // next value must then reach 45. From 100 on the step is not asked for, so the end is printed
    // even straight after 95.
    if (scaled <= 99.0 && p < lastPrinted + 10)
        return -1;
    return p;
}

juce::String cleanFileNamePart (const juce::String& text)
{
    juce::String cleaned;
    // Trimming first keeps outer spaces from turning into underscores. Separators, dots and other
    // punctuation are dropped rather than replaced, so "A/B" becomes "AB" and a track name cannot
    // add a folder to the path.
    for (const auto c : text.trim())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_')
            cleaned += juce::String::charToString (c);
        else if (c == ' ')
            cleaned += "_";
    }
    return cleaned.isEmpty() ? juce::String ("track") : cleaned;
}

int findCommandIndex (const juce::StringArray& arguments)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i].equalsIgnoreCase ("--verbose"))
            continue;
        // The first argument that is not --verbose decides. A command name further along is not
        // looked for, so a project path followed by "render" is no headless command.
        return commands.contains (arguments[i].toLowerCase()) ? i : -1;
    }
    return -1;
}

bool hasHeadlessCommand (const juce::StringArray& arguments) { return findCommandIndex (arguments) >= 0; }

juce::String usageText()
{
    return juce::StringArray{
        "Virodad headless commands",
        "",
        "  virodad render <project.kelv> --output <file> [--format wav|flac|mp3]",
        "      [--sample-rate 44100] [--bit-depth 16|24|32] [--start seconds] [--end seconds]",
        "      [--no-dither]   (16/24-bit TPDF dither is ON by default)",
        "      [--fold none|stereo|binaural]   (fold a surround master to stereo; default none)",
        "",
        "  virodad rendertracks <project.kelv> --output-dir <dir> [--format wav|flac|mp3]",
        "      [--base-name name] [--sample-rate 44100] [--bit-depth 16|24|32] [--no-dither]",
        "",
        "  virodad inspect <project.kelv>"}
        .joinIntoString ("\n");
}

void printUsage() { out (usageText()); }

// Handles the option at `index` and moves `index` onto its value when it takes one, so the
// caller's loop steps past both. Names are compared in lower case, while messages quote the
// argument as typed. --help, -h and --verbose are accepted without effect here because run looks
// for them in the whole list beforehand. On failure `error` is set, and options handled earlier
// keep their values.
bool parseCommandOptions (const juce::StringArray& arguments, int& index, CommandOptions& o, juce::String& error)
{
    const auto typed = arguments[index];
    const auto option = typed.toLowerCase();
    juce::String value;
    const auto takeValue = [&]
    {
        // Only the end of the list counts as a missing value. An argument starting with a dash is
        // taken too, so "--start -5" reaches the range check and gets its message about negative
        // times.
        if (index + 1 >= arguments.size())
        {
            error = "Missing value for " + typed;
            return false;
        }
        value = arguments[++index];
        return true;
    };

    if (option == "--format")
    {
        if (!takeValue())
            return false;
        const auto v = value.trim().toLowerCase();
        if (v == "wav" || v == ".wav")
            o.format = 0;
        else if (v == "flac" || v == ".flac")
            o.format = 1;
        else if (v == "mp3" || v == ".mp3")
            o.format = 2;
        else
        {
            error = "Unsupported export format: " + value;
            return false;
        }
        // Lets parseArguments tell an explicit WAV from the default 0; only without --format does
        // the output file's extension choose the format.
        o.formatGiven = true;
    }
    else if (option == "--output" || option == "--output-dir")
    {
        if (!takeValue())
            return false;
        (option == "--output" ? o.outputFile : o.outputFolder) = fileFromArgument (value);
    }
    else if (option == "--base-name")
    {
        if (!takeValue())
            return false;
        // A base name is the start of a file name: a path in it would write outside the output folder.
        if (value.containsAnyOf ("/\\") || value == "." || value == "..")
        {
            error = "Base name must be a file name, not a path: " + value;
            return false;
        }
        o.baseName = value;
    }
    else if (option == "--sample-rate")
    {
        if (!takeValue())
            return false;
        double rate = 0.0;
        if (!parseStrictDouble (value, rate))
        {
            error = "Sample rate must be a finite number.";
            return false;
        }
        if (rate < 8000.0 || rate > 384000.0)
        {
            error = "Sample rate must be between 8000 and 384000 Hz.";
            return false;
        }
        o.sampleRate = rate;
    }
    else if (option == "--bit-depth")
    {
        if (!takeValue())
            return false;
        int bits = 0;
        if (!parseStrictInt (value, bits) || (bits != 16 && bits != 24 && bits != 32))
        {
            error = "Bit depth must be 16, 24, or 32.";
            return false;
        }
        o.bitDepth = bits;
    }
    else if (option == "--mp3-bitrate")
    {
        if (!takeValue())
            return false;
        int rate = 0;
        const bool isInt = parseStrictInt (value, rate);
        // Small numbers are read as kbps and larger ones as bits per second, so "192" and "192000"
        // both store 192000. "16" becomes 16000 and fails the range check below, as does "5000",
        // which is not scaled.
        if (isInt && rate >= 1 && rate <= 999)
            rate *= 1000;
        if (!isInt || rate < 32000 || rate > 320000)
        {
            error = "MP3 bitrate must be between 32 and 320 kbps.";
            return false;
        }
        o.mp3BitRate = rate;
    }
    else if (option == "--start" || option == "--end")
    {
        if (!takeValue())
            return false;
        const juce::String which = option == "--start" ? "Start" : "End";
        double seconds = 0.0;
        if (!parseStrictDouble (value, seconds))
        {
            error = which + " time must be a finite number of seconds.";
            return false;
        }
        // Negative times are refused here because a negative value in the options means that no
        // time was given.
        if (seconds < 0.0)
        {
            error = which + " time must be non-negative seconds.";
            return false;
        }
        if (seconds > maxExportSeconds)
        {
            error = which + " time must be at most " + juce::String ((int)maxExportSeconds) + " seconds (24 hours).";
            return false;
        }
        (option == "--start" ? o.startSeconds : o.endSeconds) = seconds;
    }
    else if (option == "--quiet" || option == "--progress")
        o.progressLines = option == "--progress";
    else if (option == "--dither" || option == "--no-dither")
        o.dither = option == "--dither";
    else if (option == "--fold")
    {
        if (!takeValue())
            return false;
        const auto v = value.trim().toLowerCase();
        if (v != "none" && v != "stereo" && v != "binaural")
        {
            error = "Invalid --fold value '" + value + "' (use none|stereo|binaural)";
            return false;
        }
        // The trimmed, lower-case form is stored, not the text as typed.
        o.fold = v;
    }
    else if (option == "--help" || option == "-h" || option == "--verbose")
    {
    }
    else
    {
        error = "Unknown option: " + typed;
        return false;
    }
    return true;
}

bool parseArguments (const juce::StringArray& arguments, CommandOptions& o, juce::String& error)
{
    const int at = findCommandIndex (arguments);
    // Returns false with `error` untouched. run has made the same search before calling, so it
    // does not meet this case.
    if (at < 0)
        return false;
    o.commandName = arguments[at].toLowerCase();
    o.commandCode = o.commandName == "help"           ? 1
                    : o.commandName == "render"       ? 2
                    : o.commandName == "rendertracks" ? 3
                                                      : 4;

    // The project must come directly after the command: "render --quiet song.kelv" fails here,
    // while "render song.kelv --quiet" is accepted.
    if (at + 1 >= arguments.size() || arguments[at + 1].startsWith ("-"))
    {
        error = "Missing project file.";
        return false;
    }
    o.projectFile = fileFromArgument (arguments[at + 1]);

    for (int i = at + 2; i < arguments.size(); ++i)
        if (!parseCommandOptions (arguments, i, o, error))
            return false;

    // Done after all options are read, so that --format and --output may come in either order.
    if (o.commandCode == 2)
    {
        // Without --output the file lands beside the project: song.kelv with --format mp3 gives
        // song.mp3.
        if (o.outputFile == juce::File())
            o.outputFile = o.projectFile.withFileExtension (formatExtension (o.format));
        if (!o.formatGiven)
        {
            const auto extension = o.outputFile.getFileExtension().toLowerCase();
            // An extension other than .flac or .mp3 means WAV, and the line below then changes the
            // name to match: "mix.ogg" without --format is written as "mix.wav".
            o.format = extension == ".flac" ? 1 : extension == ".mp3" ? 2 : 0;
        }
        o.outputFile = withFormatExtension (o.outputFile, o.format);
    }
    else if (o.commandCode == 3)
    {
        if (o.outputFolder == juce::File())
            o.outputFolder = o.projectFile.getSiblingFile (o.projectFile.getFileNameWithoutExtension() + "_tracks");
        if (o.baseName.isEmpty())
            o.baseName = o.projectFile.getFileNameWithoutExtension();
    }

    // Must follow the choice of format above, so that "--output mix.flac --bit-depth 32" is caught
    // even without --format.
    if (o.format == 1 && o.bitDepth == 32)
    {
        error = "FLAC holds at most 24 bits: use --bit-depth 16 or 24.";
        return false;
    }
    // A missing start is -1 and counts as 0 here, so "--end 0" is refused, as is an end equal to
    // the start. A missing end skips the check and leaves the range open.
    if (o.endSeconds >= 0.0 && !(o.endSeconds > std::max (o.startSeconds, 0.0)))
    {
        error = "End time must be greater than start time.";
        return false;
    }
    return true;
}

int run (const juce::StringArray& arguments, bool processEnds)
{
    CommandOptions options;
    options.processEnds = processEnds;
    const int at = findCommandIndex (arguments);
    if (at < 0)
        return 1;
    // Answered before parsing, because parseArguments requires a project file and help has none.
    if (arguments[at].toLowerCase() == "help")
    {
        printUsage();
        return 0;
    }
    // The whole list is searched, so --help wins even when another option is wrong or the project
    // is missing.
    for (const auto& a : arguments)
        if (a.equalsIgnoreCase ("--help") || a.equalsIgnoreCase ("-h"))
        {
            printUsage();
            return 0;
        }

    // Standard output carries the command's report; log lines go to the log, and with --verbose to standard error.
    AppLog::setEcho (arguments.contains ("--verbose", true) ? AppLog::Echo::standardError : AppLog::Echo::none);

    juce::String error;
    if (!parseArguments (arguments, options, error))
    {
        err (error);
        printUsage();
        return 1;
    }

    AppLog::write ("[Headless] command=" + options.commandName + " project=" + options.projectFile.getFullPathName());
    // Nothing here plays to a device: memory the render writes need not be backed before it starts.
    // The setting is the process's: put back what it was, for a live engine prepared after the command.
    struct PagesBackedRestorer
    {
        // Read when the object is built, which must stay ahead of the call below that changes the
        // setting. The destructor runs after the chosen command has returned and its engine set is
        // gone, whichever way the switch is left.
        const bool was = pagesBackedWhenPrepared();
        ~PagesBackedRestorer() { setPagesBackedWhenPrepared (was); }
    } restorePagesBacked;
    if (options.commandCode == 2 || options.commandCode == 3)
        setPagesBackedWhenPrepared (false);

    switch (options.commandCode)
    {
    case 2:
        return renderProject (options);
    case 3:
        return renderTracks (options);
    case 4:
        return inspectProject (options);
    default:
        err ("Unknown headless command: " + options.commandName);
        return 1;
    }
}

int renderProject (const CommandOptions& options)
{
    // Changes nothing for options from parseArguments, which has already done this. A caller that
    // fills CommandOptions itself gets a name that matches the format too.
    const auto target = withFormatExtension (options.outputFile, options.format);
    auto read = readForRender (options);
    // Checked before the load, so a refused target costs only the read of the document and not the
    // preparation of the engine and plug-ins. After a failed read the inputs are empty, and
    // loadForRender then reports the error.
    if (!outputAllowed (target, RenderOutputCheck (options.projectFile, read.inputs)))
        return 1;

    auto set = loadForRender (read, options);
    if (set == nullptr)
        return 1;
    if (const auto problem = unrenderableContent (*set, options); problem.isNotEmpty())
    {
        err ("Render failed: " + problem);
        return 1;
    }

    // Created only after the load and the content check have passed, so a project that cannot be
    // rendered leaves no new folder behind.
    const auto folder = target.getParentDirectory();
    if (!folder.createDirectory())
    {
        err ("Could not create output directory: " + folder.getFullPathName());
        return 1;
    }

    out ("Rendering " + options.projectFile.getFileName() + " -> " + target.getFullPathName());
    juce::String error;
    if (!exportTo (set->engine, options, target, -1, true, progressPrinter (options.progressLines, {}), error))
    {
        err ("Render failed: " + error);
        return 1;
    }
    out ("Rendered: " + target.getFullPathName());
    releasePagesBeforeTheEnd (options);
    return 0;
}

int renderTracks (const CommandOptions& options)
{
    auto read = readForRender (options);
    auto set = loadForRender (read, options);
    if (set == nullptr)
        return 1;
    if (const auto problem = unrenderableContent (*set, options); problem.isNotEmpty())
    {
        err ("Render failed: " + problem);
        return 1;
    }

    if (!options.outputFolder.createDirectory())
    {
        err ("Could not create output directory: " + options.outputFolder.getFullPathName());
        return 1;
    }

    std::vector<int> slots;
    // The slot number is kept, not a position in this list, because exportTo selects the track by
    // it and the file name shows it plus one. Silent slots leave gaps: slots 0 and 3 give files
    // numbered 01 and 04.
    for (int s = 0; s < HostAudioProcessor::maxTracks; ++s)
        if (auto* track = set->engine.getTrack (s); track != nullptr && canSound (*track, set->state))
            slots.push_back (s);
    if (slots.empty())
    {
        err ("No renderable tracks found.");
        return 1;
    }

    struct Job
    {
        int slot;
        juce::String label;
        juce::File file;
    };
    std::vector<Job> jobs;
    const RenderOutputCheck check (options.projectFile, read.inputs);
    // Names and checks all targets before the first export, so one refused file stops the command
    // while nothing has been rendered yet.
    for (const int s : slots)
    {
        const auto& tracks = set->state.tracks;
        const auto label = s < (int)tracks.size() && tracks[(size_t)s].name.isNotEmpty()
                               ? tracks[(size_t)s].name
                               : "Track " + juce::String (s + 1);
        // Base name "song", slot 0 and label "Lead Synth!" give "song_01_Lead_Synth.wav". The
        // number keeps files apart when two tracks share a name or differ only in dropped
        // characters. The extension is appended, not replaced, so a dot in the base name survives.
        const auto file = options.outputFolder.getChildFile (
            options.baseName + "_" + cleanFileNamePart (juce::String (s + 1).paddedLeft ('0', 2) + "_" + label) + "."
            + formatExtension (options.format));
        if (!outputAllowed (file, check))
            return 1;
        jobs.push_back ({s, label, file});
    }

    out ("Rendering " + juce::String ((int)slots.size()) + " track(s) to " + options.outputFolder.getFullPathName());
    int written = 0;
    // The first failure ends the command with exit code 1. Files finished before it stay on disk,
    // and the remaining tracks are not tried.
    for (const auto& job : jobs)
    {
        juce::String error;
        // The load prepared the plug-ins for the first export only.
        if (!exportTo (set->engine, options, job.file, job.slot, written == 0,
                       progressPrinter (options.progressLines, job.label), error))
        {
            err ("Track render failed for " + job.label + ": " + error);
            return 1;
        }
        ++written;
        out ("Rendered track: " + job.file.getFullPathName());
    }
    out ("Rendered " + juce::String (written) + " track(s).");
    // Comes after the whole loop, since every job renders from the same engine and sample memory.
    releasePagesBeforeTheEnd (options);
    return 0;
}
} // namespace Virodad::HeadlessRender
