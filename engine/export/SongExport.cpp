/*
 * Renders a time range of the song, block by block, into a WAV, FLAC or MP3 file.
 * exportSongToWavFile packs its arguments into a request; exportSong then claims the engine,
 * checks range, format and disk space, opens a writer on a temporary file and runs an
 * ExportSession whose blocks pass through an optional fold and dither on their way to the writer.
 * For MP3 the writer fills a 16-bit WAV file, which the encoder program converts afterwards. The
 * session ends first, then the writer is closed, then the file is checked, and only then does it
 * replace the target.
 */
#include "engine/export/SongExport.h"

#include "Common/AppLog.h"
#include "Common/Mp3AudioFormat.h"
#include "Common/StaleTemporaries.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportBlockWrites.h"
#include "engine/export/ExportFiles.h"
#include "engine/export/ExportSession.h"
#include "engine/export/Mp3Encoder.h"
#include "engine/master/MasterLayoutTable.h"
#include "engine/master/MasterOutputRenderer.h"
#include "effects/dsp/TpdfDither.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace Virodad
{
namespace
{
constexpr int exportBlock = 512;
// Extra time rendered after the end of the range, so that decaying sound can ring out.
// getExportLengthSeconds adds the same value, which keeps the length it reports in step with the
// file.
constexpr double tailSeconds = 2.0;

// The caller's values as they came in. exportSong derives the effective rate, depth and range from
// them, so a field read directly can differ from what is rendered: bitDepth may say 32 for a FLAC
// file that gets 24.
struct SongExportRequest
{
    juce::File file;
    std::function<bool (double)> progress; // fraction done; false cancels
    double startSeconds = 0.0;             // negative: 0
    double endSeconds = -1.0;              // negative: the song length
    int32_t bitDepth = 24;                 // 16, 24 or 32 (float in WAV); anything else 24
    double sampleRate = 0.0;               // 0 or less: the engine's rate
    bool flac = false;
    bool mp3 = false;
    int32_t mp3BitRate = 320000;
    int32_t soloTrackIndex = -1;
    bool dither = true;
    ExportFold fold = ExportFold::Discrete;
    bool realtime = false;
    bool pluginsPrepared = false; // as ExportSession::Options
    bool engineRetires = false;
};

// The dither noise of a render, from what the render is: the same song range,
// rate, depth and track give the same file; different stems get unrelated noise.
juce::int64 ditherSeed (const SongExportRequest& request, double rate, int bits)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h] (std::uint64_t v)
    {
        // Takes in all eight bytes, lowest first. The result depends on the order of the mix calls
        // below, so reordering them changes the noise of every dithered export.
        for (int i = 0; i < 8; ++i, v >>= 8)
            h = (h ^ (v & 0xffu)) * 0x100000001b3ull;
    };
    // Whole milliseconds, so 1.5 s gives 1500. The clamp keeps the product within what llround can
    // return, and infinity or NaN, for which it has no defined result, counts as 0.
    auto millis = [] (double seconds)
    { return std::isfinite (seconds) ? (std::uint64_t) std::llround (std::clamp (seconds, -1.0, maxExportSeconds) * 1000.0) : 0u; };
    mix (millis (request.startSeconds));
    mix (millis (request.endSeconds));
    mix ((std::uint64_t) std::llround (rate));
    mix ((std::uint64_t) bits);
    mix ((std::uint64_t) (std::int64_t) request.soloTrackIndex);
    mix ((std::uint64_t) request.fold);
    return (juce::int64) h;
}

// Whether the format can hold the file at all; an empty text means it can.
juce::String formatLimitProblem (bool flac, bool mp3, int channels, double rate)
{
    if (mp3)
        return LameMp3Encoder::canHoldSampleRate (rate)
                   ? juce::String()
                   : "The MP3 format cannot hold a sample rate of " + juce::String (rate) + " Hz.";
    const juce::String name = flac ? "FLAC" : "WAV";
    if (channels < 1 || channels > (flac ? 8 : 65535))
        return "The " + name + " format cannot hold " + juce::String (channels) + " channels.";
    // The file headers store the rate as a whole number of hertz, so 44100.5 is refused. NaN is
    // caught as well, since it never equals its own floor.
    if (rate < 1.0 || rate != std::floor (rate) || rate > (flac ? 655350.0 : 4294967295.0))
        return "The " + name + " format cannot hold a sample rate of " + juce::String (rate) + " Hz.";
    return {};
}

juce::File findIn (const juce::File& start, const juce::String& program, juce::StringArray& searched)
{
    auto folder = start;
    // Looks in the start folder and at most five folders above it. From /a/b it tries /a/b, /a and
    // the root, then stops because the root is its own parent.
    for (int level = 0; level < 6; ++level)
    {
        for (const auto& candidate :
             {folder.getChildFile ("Tools").getChildFile ("Lame").getChildFile (program),
              folder.getChildFile ("Tools").getChildFile ("Lame").getChildFile ("windows").getChildFile (program)})
        {
            // Noted before the test, so that a failed search can tell the user every place that
            // was tried.
            searched.addIfNotAlreadyThere (candidate.getFullPathName());
            if (candidate.existsAsFile())
                return candidate;
        }
        const auto parent = folder.getParentDirectory();
        if (parent == folder || !parent.isDirectory())
            break;
        folder = parent;
    }
    return {};
}
// The encoded file decodes to at least the samples written (the encoder pads,
// never shortens), so an encoder that stopped early is caught here.
bool encodedLengthCovers (const juce::File& mp3, int64_t samples, juce::String& errorMessage)
{
    Mp3AudioFormat decoder;
    // The reader takes over the stream; the true asks the decoder to delete it when the file
    // cannot be opened. A file that gives no reader counts as incomplete.
    std::unique_ptr<juce::AudioFormatReader> reader (decoder.createReaderFor (mp3.createInputStream().release(), true));
    if (reader != nullptr && reader->lengthInSamples >= samples)
        return true;
    errorMessage = "The MP3 encoder wrote an incomplete file.";
    return false;
}

// A surround master folded to stereo by the live output's fold renderer (always for MP3).
bool foldsMaster (const BusFormat& bus, const SongExportRequest& request) noexcept
{
    // FLAC wins when both format flags are set, so the MP3 flag forces a fold only without it.
    // exportSong resolves the two flags the same way, and both places must agree.
    return bus.busKind == 2 && (request.fold != ExportFold::Discrete || (request.mp3 && !request.flac));
}
} // namespace

// Searches upwards from the program's own folder, then from the working directory, then along
// PATH, so a copy in Tools/Lame is preferred to an installed one. An empty File means not found.
juce::File findMp3Encoder (juce::StringArray& searched)
{
#if JUCE_WINDOWS
    const juce::String program = "lame.exe";
#else
    const juce::String program = "lame";
#endif
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    if (auto found = findIn (exe, program, searched); found != juce::File())
        return found;
    if (auto found = findIn (juce::File::getCurrentWorkingDirectory(), program, searched); found != juce::File())
        return found;

    // Then the program search path (a packaged encoder).
    return findOnProgramPath (program, searched);
}

juce::File findOnProgramPath (const juce::String& program, juce::StringArray& searched)
{
#if JUCE_WINDOWS
    const char* pathSeparator = ";";
#else
    const char* pathSeparator = ":";
#endif
    for (const auto& dir :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), pathSeparator, {}))
    {
        // A relative entry would depend on the current folder, and juce::File expects an absolute
        // path.
        if (dir.isEmpty() || !juce::File::isAbsolutePath (dir))
            continue;
        const auto candidate = juce::File (dir).getChildFile (program);
        searched.addIfNotAlreadyThere (candidate.getFullPathName());
        if (candidate.existsAsFile())
            return candidate;
    }
    return {};
}

namespace
{
// The file is written beside the target under a temporary name and moved into
// place only when it is complete, so a cancelled or failed export leaves no partial file.
bool exportSong (HostAudioProcessor& engine, const SongExportRequest& request, juce::String& errorMessage)
{
    // Returns before the reset object below exists; otherwise this failed call would release the
    // claim that the running export holds.
    if (!claimExport (engine))
    {
        errorMessage = exportBusyMessage;
        return false;
    }
    // Declared ahead of the session and the writer, so it is destroyed after them and the deferred
    // preparation runs once the render has let go of the engine.
    const ScopedExportFlagReset claim (engine);
    const juce::ScopedNoDenormals noDenormals;

    const double start = std::max (request.startSeconds, 0.0);
    // A negative or NaN end counts as not given, and the song length is used.
    const bool endGiven = request.endSeconds >= 0.0;
    const double end = endGiven ? request.endSeconds : engine.getSongLengthSeconds();
    // Written as negated comparisons so that a NaN start, which compares false with everything, is
    // refused too.
    if (!(start <= maxExportSeconds) || (endGiven && !(end <= maxExportSeconds)))
    {
        errorMessage = "The range to export goes past the 24-hour limit of a render.";
        return false;
    }
    // Also covers an end taken from the song length, which the test above leaves out.
    if (!(end - start <= maxExportSeconds))
    {
        errorMessage = "The song is longer than the 24-hour limit of a render.";
        return false;
    }
    if (end <= start)
    {
        errorMessage = "No content to export. Add some notes or samples first.";
        return false;
    }
    if (request.file.isDirectory())
    {
        errorMessage = "The output is a folder: " + request.file.getFullPathName();
        return false;
    }

    const double rate = request.sampleRate > 0.0 ? request.sampleRate : engine.getEngineSampleRate();
    const bool flac = request.flac;
    const bool mp3 = request.mp3 && !flac;
    int bits = (request.bitDepth == 16 || request.bitDepth == 24 || request.bitDepth == 32) ? request.bitDepth : 24;
    if (flac && bits == 32)
        bits = 24;
    if (mp3)
        bits = 16;

    // The master bus as the current graph describes it; a surround layout is
    // written channel for channel or folded to stereo (always for MP3).
    const auto graph = engine.engineGraph.readForMessageThread();
    const BusFormat bus = graph != nullptr ? graph->routing.master : BusFormat{};
    // Without a graph the default bus format applies; at least one channel keeps the writer and
    // the block buffers valid.
    const int busChannels = std::max (1, (int)bus.channelCount);
    const bool surround = bus.busKind == 2;
    const bool folding = foldsMaster (bus, request);
    const bool binaural = folding && request.fold == ExportFold::Binaural;
    const int fileChannels = folding ? 2 : busChannels;
    if (const auto problem = formatLimitProblem (flac, mp3, fileChannels, rate); problem.isNotEmpty())
    {
        errorMessage = problem;
        return false;
    }

    const int64_t startSample = (int64_t)(rate * start);
    // The longest path delay through the graph. The song comes out of the master this many samples
    // late, so that much more is rendered and the same amount is dropped from the front.
    const int64_t latency = graph != nullptr ? std::max<int64_t> (0, graph->routing.latency.maxPathLatency) : 0;
    // For 10 s to 12.5 s at 48000 Hz with a latency of 700, this is 4.5 s or 216000 samples plus
    // 700: 216700 are rendered and 216000 reach the file.
    const int64_t total = (int64_t)((end - start + tailSeconds) * rate) + latency;

    // What the file will take (FLAC about half, silence far less); refused when the disk cannot hold it.
    const auto rawBytes = (double)total * fileChannels * (mp3 ? 2 : bits / 8);
    // 216700 samples in stereo at 24 bits take 216700 x 2 x 3 = 1300200 bytes as WAV, and are
    // counted as 325050 for FLAC. For MP3 the figure is that of the 16-bit WAV file.
    const auto neededBytes = flac ? rawBytes / 4.0 : rawBytes;
    const auto freeBytes = (double)request.file.getParentDirectory().getBytesFreeOnVolume();
    // JUCE reports 0 when it cannot find out the free space; the check is then skipped rather than
    // refusing the export.
    if (freeBytes > 0.0 && neededBytes > freeBytes)
    {
        errorMessage = "Not enough free disk space for the render: it needs about " +
                       juce::String (neededBytes / 1.0e6, 0) + " MB and " + juce::String (freeBytes / 1.0e6, 0) +
                       " MB are free.";
        return false;
    }

    // Done before this export's own temporary files are set up, so they cannot be among those
    // removed.
    removeStaleTemporaries (request.file, isRenderTemporaryOf);

    // Everything goes to a file beside the target; it replaces the target only once complete.
    // MP3 is rendered to a WAV file first, which the encoder program turns into the temporary file.
    juce::TemporaryFile temp (request.file);
    // Both temporary files are declared before the stream and the writer. On an early return the
    // open file is therefore closed before they delete it, which matters where an open file cannot
    // be deleted.
    juce::TemporaryFile wavForEncoder (request.file.withFileExtension ("wav"));
    auto stream = std::make_unique<juce::FileOutputStream> (mp3 ? wavForEncoder.getFile() : temp.getFile(), 32768);
    if (!request.file.getParentDirectory().isDirectory() || !stream->openedOk())
    {
        errorMessage = "Could not create output file.";
        return false;
    }

    std::unique_ptr<juce::AudioFormat> format;
    std::unique_ptr<LameMp3Encoder> encoder;
    int quality = 0;
    if (mp3)
    {
        // Looked up before the render, so a missing encoder is reported at once and not after the
        // whole song has been rendered.
        juce::StringArray searched;
        const auto program = findMp3Encoder (searched);
        if (program == juce::File())
        {
            errorMessage = "Could not find the lame MP3 encoder. Install lame (e.g. sudo apt install lame) or place "
                           "it in Tools/Lame/.";
            if (!searched.isEmpty())
                errorMessage << "\n\nSearched these locations:\n  " << searched.joinIntoString ("\n  ");
            return false;
        }
        encoder = std::make_unique<LameMp3Encoder> (program);
        quality = LameMp3Encoder::qualityOptionForBitRate (request.mp3BitRate);
        format = std::make_unique<juce::WavAudioFormat>();
    }
    else if (flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (format != nullptr)
    {
        // WAV carries the layout's speaker assignment; FLAC's own channel order already matches it.
        if (surround && !folding && !flac && !mp3)
            writer.reset (
                format->createWriterFor (stream.get(), rate, masterLayoutChannelSet (bus.layoutId), bits, {}, 0));
        else
            writer.reset (format->createWriterFor (stream.get(), rate, (unsigned int)fileChannels, bits, {}, 0));
    }
    // The stream still belongs to the unique_ptr here and is freed on this return. It may be
    // released only once a writer exists to own it.
    if (writer == nullptr)
    {
        errorMessage = mp3 ? "Could not create MP3 writer. Ensure lame is available and JUCE_USE_LAME_AUDIO_FORMAT=1."
                           : "Could not create audio writer.";
        return false;
    }
    stream.release(); // the writer owns it now

    bool completed = false;
    int64_t written = 0;
    {
        // This scope gives the engine back before the file is checked and, for MP3, before the
        // encoder runs, so live sound does not wait for either.
        ExportSession::Options options;
        options.sampleRate = rate;
        options.blockSize = exportBlock;
        options.startSample = startSample;
        options.soloTrackIndex = request.soloTrackIndex;
        options.realtime = request.realtime;
        options.pluginsPrepared = request.pluginsPrepared;
        options.engineRetires = request.engineRetires;
        ExportSession session (engine, options);
        const int blockSize = session.getBlockSize();

        juce::MidiBuffer midi;
        std::unique_ptr<TpdfDither> dither;
        // 32-bit WAV holds floats and needs no dither; the WAV file made for the MP3 encoder is
        // written without it as well.
        if (request.dither && !mp3 && bits != 32)
            dither = std::make_unique<TpdfDither> (bits, ditherSeed (request, rate, bits));
        // The fold renderer the live output uses, as a private copy at the export's rate.
        std::unique_ptr<MasterOutputRenderer> folder;
        if (folding)
        {
            folder = std::make_unique<MasterOutputRenderer>();
            folder->setLayout (bus.layoutId);
            folder->prepare (rate, blockSize);
            folder->setMode (binaural ? binauralOutput : stereoFoldOutput);
            if (binaural && folder->isBinauralUnavailable())
                Virodad::AppLog::write (
                    "[Export] Binaural stereo fold requested but the KEMAR HRTF dataset is unavailable "
                    "- the file is being written with the plain BS.775 fold instead.");
        }
        // Each block is written while the next one renders, by this thread
        // when it waits for the render's workers.
        ExportBlockWrites writes (*writer, dither.get(), busChannels, blockSize, folding ? 2 : 0);
        auto& pool = engine.getRenderWorkerPool();
        ExportPacer pacer;
        pacer.start (request.realtime ? rate : 0.0);

        int64_t position = 0;
        // Samples still to be dropped from the front. With a latency of 700 and blocks of 512, the
        // first block is dropped whole and leaves 188; the second queues 324 samples from offset
        // 188, and later blocks are queued in full.
        int64_t skip = latency;
        bool failed = false;
        while (position < total)
        {
            // Asked before every block with the fraction rendered so far. A cancel leaves position
            // short of total, which is what marks the export as incomplete below.
            if (request.progress && !request.progress ((double)position / (double)total))
                break;
            const int n = (int)std::min<int64_t> (blockSize, total - position);
            auto& block = writes.nextBlock (n);
            midi.clear();
            // The block queued in the last round is offered here, so its write can fill time in
            // which the render would only wait.
            if (writes.hasWaiting())
                pool.offerIdleWork (&writes);
            session.renderBlock (block, midi, startSample + position + n);
            // The offer has to be withdrawn before the next block is queued. A non-null result
            // means the write is still to be done, so it is done here; that also keeps the blocks
            // in order.
            if (pool.takeBackIdleWork() != nullptr)
                writes.run();
            if (writes.failed())
                break;

            if (folder != nullptr)
                folder->render (writes.nextFolded (n), 0, bus, block, n);

            if (skip < n)
            {
                writes.queueNext (folder != nullptr, (int)skip, n - (int)skip);
                skip = 0;
            }
            else
                skip -= n;
            // Counts rendered samples, dropped ones included, so the transport, the progress and
            // the pacing all follow the render and not the file.
            position += n;
            pacer.pace (position);
        }
        // The last queued block has had no later round to write it, so it is written here. The
        // failure test has to come after this call.
        writes.run();
        failed = writes.failed();
        if (failed)
            errorMessage = "Error writing audio data.";
        written = writes.samplesWritten();
        // A cancel and a write error both leave this false; an error in the very last block is
        // included.
        completed = !failed && position >= total;
        // The return value is ignored, so this call cannot cancel. It comes before the file check
        // and, for MP3, before encoding.
        if (completed && request.progress)
            request.progress (1.0);
    }
    // The header gets its final length when the writer is destroyed, so this must come before the
    // file is read back or handed to the encoder.
    writer.reset(); // finishes the file

    if (completed)
    {
        if (!fileHoldsSamples (*format, mp3 ? wavForEncoder.getFile() : temp.getFile(), written))
        {
            errorMessage = "Error writing audio data.";
            completed = false;
        }
    }
    // The time limit is two minutes plus twice the length of the audio: three minutes of sound
    // allow 120000 + 360000 ms, or eight minutes. The cap of 2.0e9 keeps the sum within an int.
    if (completed && mp3)
    {
        // A generous bound: the encoder runs many times faster than real time.
        const int timeoutMs = 120000 + (int)std::min (2.0 * 1000.0 * (double)written / rate, 2.0e9);
        // The length is checked only after a successful encode, so the encoder's own error text is
        // not overwritten.
        completed = encoder->encode (wavForEncoder.getFile(), temp.getFile(), quality, rate, timeoutMs, errorMessage) &&
                    encodedLengthCovers (temp.getFile(), written, errorMessage);
    }
    if (completed && !temp.overwriteTargetFileWithTemporary())
    {
        errorMessage = "Could not create output file.";
        completed = false;
    }
    if (!completed)
    {
        // Every failure above sets a text, so an empty one means that progress stopped the render.
        // This relies on errorMessage being empty when the export starts.
        if (errorMessage.isEmpty())
            errorMessage = "Export cancelled.";
        return false; // the temporary file goes with `temp`; the target is untouched
    }
    return true;
}
} // namespace
} // namespace Virodad

// Writes FLAC or MP3 as well as WAV, and FLAC when both flags are set. The call blocks until the
// file is in place or the export has failed, and false comes with a text in errorMessage.
bool HostAudioProcessor::exportSongToWavFile (const juce::File& file, std::function<bool (double)> progress,
                                              juce::String& errorMessage, double startSeconds, double endSeconds,
                                              int32_t bitDepth, double sampleRate, bool flac, bool mp3,
                                              int32_t mp3BitRate, int32_t soloTrackIndex, bool dither,
                                              ExportFold fold, bool realtime, bool pluginsPrepared, bool engineRetires)
{
    Virodad::SongExportRequest request;
    request.file = file;
    request.progress = std::move (progress);
    request.startSeconds = startSeconds;
    request.endSeconds = endSeconds;
    request.bitDepth = bitDepth;
    request.sampleRate = sampleRate;
    request.flac = flac;
    request.mp3 = mp3;
    request.mp3BitRate = mp3BitRate;
    request.soloTrackIndex = soloTrackIndex;
    request.dither = dither;
    request.fold = fold;
    request.realtime = realtime;
    request.pluginsPrepared = pluginsPrepared;
    request.engineRetires = engineRetires;
    return Virodad::exportSong (*this, request, errorMessage);
}

double HostAudioProcessor::getExportLengthSeconds (double startSeconds, double endSeconds, bool withTail)
{
    const double start = std::max (startSeconds, 0.0);
    // The same rules as in exportSong: a negative start is 0 and a negative end is the song
    // length. From 10 to 12.5 s the result is 4.5 with the tail and 2.5 without.
    const double end = endSeconds < 0.0 ? getSongLengthSeconds() : endSeconds;
    // An empty range gives 0 even with the tail, since exportSong refuses to render it.
    if (start >= end)
        return 0.0;
    return end - start + (withTail ? Virodad::tailSeconds : 0.0);
}
