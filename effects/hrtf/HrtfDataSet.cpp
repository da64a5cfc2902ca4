/*
 * Finds, reads and resamples a set of head-related responses and interpolates a pair for a
 * requested direction. Candidate paths are tried in order; readHrtfData checks the bytes and
 * returns either the whole contents or a reason for refusal. The rings as read stay in
 * sourceRings, while workingRings holds them time-reversed and at the requested rate, which is
 * what interpolate reads. Loading and rate changes allocate or rewrite workingRings, so they must
 * not overlap with interpolate.
 */
#include "effects/hrtf/HrtfDataSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Large enough for any measured set; stops a bogus path from being read whole.
constexpr juce::int64 largestFileBytes = 64 * 1024 * 1024;

// Steps through little-endian data in memory. readInt checks the bytes left itself; readTaps does
// not, so its caller must have made sure that 4 * count bytes remain.
class ByteReader
{
public:
    ByteReader (const void* d, size_t n) : data (static_cast<const unsigned char*> (d)), size (n) {}

    size_t remaining() const noexcept { return size - position; }

    bool readInt (int& out) noexcept
    {
        if (remaining() < 4)
            return false;
        out = (int)juce::ByteOrder::littleEndianInt (data + position);
        position += 4;
        return true;
    }

    // Reads `count` floats, keeping the first `keep` in `dest`; false on a non-finite value.
    bool readTaps (float* dest, int count, int keep) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const auto bits = juce::ByteOrder::littleEndianInt (data + position + 4 * (size_t)i);
            float v;
            // Copies the bits instead of casting the pointer, which would break the aliasing and
            // alignment rules.
            std::memcpy (&v, &bits, sizeof v);
            if (!std::isfinite (v))
                return false;
            // Taps past `keep` are still checked and stepped over, so the position lands on the
            // next response even when a long one is shortened.
            if (i < keep)
                dest[i] = v;
        }
        position += 4 * (size_t)count;
        return true;
    }

private:
    const unsigned char* data;
    size_t size;
    size_t position = 0;
};

HrtfReadResult rejected (const juce::String& why)
{
    return {std::nullopt, why};
}

// Stores the taps last to first, so a, b, c becomes c, b, a and the renderer can convolve with a
// forward dot product. out is cleared first and must not be the source.
void reverseInto (const HrirPair& source, int taps, HrirPair& out) noexcept
{
    out.clear();
    for (int j = 0; j < taps; ++j)
    {
        out.left[taps - 1 - j] = source.left[j];
        out.right[taps - 1 - j] = source.right[j];
    }
    out.numTaps = taps;
}

juce::File perUserDataFolder()
{
    // An absolute XDG_DATA_HOME is used as it is; anything else gives way to .local/share in the
    // home folder, since juce::File expects absolute paths.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}
} // namespace

HrtfReadResult readHrtfData (const void* data, size_t size)
{
    // 20 bytes are the 4-byte mark and four 4-byte integers, so the four readInt calls below
    // cannot fail and their results need no check.
    if (data == nullptr || size < 20)
        return rejected ("header is shorter than 20 bytes");
    if (std::memcmp (data, "HRTF", 4) != 0)
        return rejected ("does not start with \"HRTF\"");
    ByteReader in (static_cast<const char*> (data) + 4, size - 4);
    int version = 0, rate = 0, taps = 0, ringCount = 0;
    in.readInt (version);
    in.readInt (rate);
    in.readInt (taps);
    in.readInt (ringCount);
    if (version != 1)
        return rejected ("version " + juce::String (version) + " is not 1");
    if (taps < 1)
        return rejected ("tap count " + juce::String (taps) + " is not positive");
    if (ringCount < 1)
        return rejected ("ring count " + juce::String (ringCount) + " is not positive");

    HrtfFileContents c;
    c.sampleRate = rate > 0 ? rate : 44100;
    // Longer responses are cut to what an HrirPair holds; the file's own tap count is still used
    // to step through the data.
    c.numTaps = std::min (taps, HrirPair::maxTaps);
    // Two ears of 4-byte floats: 128 taps make 1024 bytes per pair. The 64-bit type keeps a huge
    // tap count from overflowing.
    const auto pairBytes = (juce::uint64)taps * 8u;
    for (int r = 0; r < ringCount; ++r)
    {
        int elevation = 0, azimuths = 0;
        if (!in.readInt (elevation) || !in.readInt (azimuths))
            return rejected ("ring " + juce::String (r) + " is cut short");
        // ringPair relies on each ring having at least one entry.
        if (azimuths < 1)
            return rejected ("ring " + juce::String (r) + " has " + juce::String (azimuths) + " azimuths");
        // Elevations must rise strictly: interpolate searches them in order and divides by the
        // difference of two neighbours, which would be zero for a duplicate.
        if (!c.elevations.empty() && elevation <= c.elevations.back())
            return rejected ("ring elevations are not ascending");
        // Checked before the ring is allocated, so a false count cannot ask for memory the file
        // has no data for. Dividing the remaining bytes avoids a product that could overflow.
        if ((juce::uint64)in.remaining() / pairBytes < (juce::uint64)azimuths)
            return rejected ("ring " + juce::String (r) + " needs more bytes than the file holds");
        std::vector<HrirPair> ring ((size_t)azimuths);
        for (auto& pair : ring)
        {
            if (!in.readTaps (pair.left, taps, c.numTaps) || !in.readTaps (pair.right, taps, c.numTaps))
                return rejected ("ring " + juce::String (r) + " holds a non-finite sample");
            pair.numTaps = c.numTaps;
        }
        c.elevations.push_back (elevation);
        c.azimuthCounts.push_back (azimuths);
        c.rings.push_back (std::move (ring));
    }
    // Leftover bytes mean the counts do not describe the file, so it is refused as a whole.
    if (in.remaining() != 0)
        return rejected (juce::String ((juce::int64)in.remaining()) + " bytes follow the last ring");
    return {std::move (c), {}};
}

//==============================================================================
bool HrtfAvailabilityProbe::looksUsable (const juce::File& file)
{
    // Reads just the mark and the version, 8 bytes in all. A file that passes can still be refused
    // by readHrtfData, so this is a hint and no promise that loading succeeds.
    if (!file.existsAsFile())
        return false;
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return false;
    char magic[4];
    if (in.read (magic, 4) != 4 || std::memcmp (magic, "HRTF", 4) != 0)
        return false;
    char version[4];
    return in.read (version, 4) == 4 && juce::ByteOrder::littleEndianInt (version) == 1;
}

bool HrtfAvailabilityProbe::check (const juce::Array<juce::File>& candidates)
{
    // A negative answer means not looked yet. Once set to 0 or 1 it is kept, so a file added or
    // removed later does not change the result of this probe.
    if (answer < 0)
        answer = std::any_of (candidates.begin(), candidates.end(), [] (const juce::File& f) { return looksUsable (f); })
                     ? 1
                     : 0;
    return answer == 1;
}

//==============================================================================
HrtfSearchRoots HrtfDataSet::defaultSearchRoots()
{
    HrtfSearchRoots roots;
    // Machine-wide application data (JUCE's folder for it, then where Debian
    // packages put shared data), then the user's own data folder.
    roots.commonData.add (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory));
    roots.commonData.add (juce::File ("/usr/share"));
    roots.commonData.add (perUserDataFolder());
    roots.executableFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    roots.workingDirectory = juce::File::getCurrentWorkingDirectory();
    return roots;
}

juce::Array<juce::File> HrtfDataSet::candidateFilesFor (const HrtfSearchRoots& roots)
{
    juce::Array<juce::File> list;
    // The list order is the search order, and a path reached from several roots is kept at its
    // first place so it is tried once.
    const auto add = [&list] (const juce::File& f)
    {
        if (f.getFullPathName().isNotEmpty() && !list.contains (f))
            list.add (f);
    };
    for (const auto& common : roots.commonData)
    {
        if (common.getFullPathName().isEmpty())
            continue;
        add (common.getChildFile ("Virodad").getChildFile ("Resources").getChildFile (fileName));
        add (common.getChildFile ("Virodad").getChildFile (fileName));
        add (common.getChildFile ("Brevolunt").getChildFile ("Resources").getChildFile (fileName));
        add (common.getChildFile ("Brevolunt").getChildFile (fileName));
        add (common.getChildFile (fileName));
    }
    if (roots.executableFolder.getFullPathName().isNotEmpty())
    {
        add (roots.executableFolder.getChildFile ("Resources").getChildFile (fileName));
        add (roots.executableFolder.getChildFile (fileName));
    }
    auto folder = roots.workingDirectory;
    // Looks in the working folder and up to seven folders above it, so a start from a nested build
    // folder still finds Resources higher up.
    for (int count = 0; count < 8 && folder.getFullPathName().isNotEmpty(); ++count)
    {
        if (!folder.isDirectory())
            break;
        add (folder.getChildFile ("Resources").getChildFile (fileName));
        const auto parent = folder.getParentDirectory();
        // The root folder is its own parent, which ends the climb early.
        if (parent == folder)
            break;
        folder = parent;
    }
    return list;
}

juce::Array<juce::File> HrtfDataSet::candidateFiles()
{
    return candidateFilesFor (defaultSearchRoots());
}

bool HrtfDataSet::isAvailable()
{
    // One probe serves the whole process, so the disk is searched once; the candidate list is
    // still built at each call.
    static HrtfAvailabilityProbe probe;
    return probe.check (candidateFiles());
}

//==============================================================================
void HrtfDataSet::clear()
{
    // requestedRate is left alone, so a set loaded afterwards is still converted to the rate asked
    // for earlier.
    loaded = false;
    sourceRings.clear();
    workingRings.clear();
    elevations.clear();
    azimuthCounts.clear();
    workingTaps = 0;
    fileTaps = 0;
    workingRate = 0.0;
}

bool HrtfDataSet::ensureLoaded()
{
    return ensureLoadedFrom (candidateFiles());
}

bool HrtfDataSet::ensureLoadedFrom (const juce::Array<juce::File>& candidates)
{
    // A loaded set is kept whatever the candidates are; they matter for the first successful load.
    if (loaded)
        return true;
    // A file that exists but is refused does not end the search; the next candidate is tried.
    for (const auto& f : candidates)
        if (f.existsAsFile() && loadFromFile (f))
            return true;
    return false;
}

bool HrtfDataSet::loadFromFile (const juce::File& file)
{
    // The old set is dropped before the new file is examined, so a failed load leaves the object
    // empty and not with its former data.
    clear();
    if (!file.existsAsFile())
        return false;
    const auto log = [&file] (const juce::String& why)
    { juce::Logger::writeToLog ("[HRTF] " + file.getFullPathName() + " not loaded: " + why); };
    // Tested before reading, so an oversized file never gets into memory.
    if (file.getSize() > largestFileBytes)
    {
        log ("larger than " + juce::String (largestFileBytes) + " bytes");
        return false;
    }
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
    {
        log ("cannot be read");
        return false;
    }
    auto result = readHrtfData (bytes.getData(), bytes.getSize());
    if (!result.contents)
    {
        log (result.error);
        return false;
    }
    auto& c = *result.contents;
    fileRate = c.sampleRate;
    fileTaps = c.numTaps;
    workingTaps = c.numTaps;
    elevations = std::move (c.elevations);
    azimuthCounts = std::move (c.azimuthCounts);
    sourceRings = std::move (c.rings);
    // The copy gives workingRings the same shape as sourceRings; the loop then overwrites each
    // pair with its reversed taps.
    workingRings = sourceRings;
    for (size_t r = 0; r < sourceRings.size(); ++r)
        for (size_t k = 0; k < sourceRings[r].size(); ++k)
            reverseInto (sourceRings[r][k], fileTaps, workingRings[r][k]);
    workingRate = fileRate;
    loaded = true;
    // Catches up with a setSampleRate call made before loading. A difference under half a hertz is
    // not worth resampling.
    if (requestedRate > 0.0 && std::abs (requestedRate - fileRate) >= 0.5)
        rebuildWorkingRings (requestedRate);
    return true;
}

void HrtfDataSet::setSampleRate (double rate)
{
    // Written as a negation so that NaN is turned away as well as zero and negative rates.
    if (!(rate > 0.0))
        return;
    requestedRate = rate;
    // Rewrites the pairs in place. A renderer holds its own interpolated copy at the old rate, so
    // it should be prepared again after a change.
    if (loaded && std::abs (rate - workingRate) >= 0.5)
        rebuildWorkingRings (rate);
}

void HrtfDataSet::rebuildWorkingRings (double target)
{
    // Works from the untouched source rings, so repeated rate changes do not pile up interpolation
    // losses.
    const double ratio = target / fileRate;
    if (std::abs (ratio - 1.0) < 1.0e-6)
    {
        for (size_t r = 0; r < sourceRings.size(); ++r)
            for (size_t k = 0; k < sourceRings[r].size(); ++k)
                reverseInto (sourceRings[r][k], fileTaps, workingRings[r][k]);
        workingTaps = fileTaps;
        workingRate = target;
        return;
    }
    // Keeps the response's duration: 128 taps at 44.1 kHz become 139 at 48 kHz, subject to the
    // maxTaps limit. At least one tap remains at very low rates.
    const int n = juce::jlimit (1, HrirPair::maxTaps, (int)std::round (fileTaps * ratio));
    const double speed = fileRate / target;
    // The source taps and 8 zeros; more zeros only where a steep ratio would read past them.
    const int inputLength = std::max (fileTaps + 8, (int)std::ceil (n * speed) + 8);
    std::vector<float> input ((size_t)inputLength), output ((size_t)n);
    juce::LagrangeInterpolator interpolator;
    const auto resample = [&] (const float* taps, float* dest)
    {
        std::fill (input.begin(), input.end(), 0.0f);
        std::copy (taps, taps + fileTaps, input.begin());
        // Clears the interpolator's history, which would otherwise carry the end of the previous
        // response into this one.
        interpolator.reset();
        interpolator.process (speed, input.data(), output.data(), n);
        std::fill (dest, dest + HrirPair::maxTaps, 0.0f);
        // Reverses while copying, matching what reverseInto does for the unconverted case.
        for (int j = 0; j < n; ++j)
            dest[n - 1 - j] = output[(size_t)j];
    };
    for (size_t r = 0; r < sourceRings.size(); ++r)
        for (size_t k = 0; k < sourceRings[r].size(); ++k)
        {
            auto& w = workingRings[r][k];
            resample (sourceRings[r][k].left, w.left);
            resample (sourceRings[r][k].right, w.right);
            w.numTaps = n;
        }
    workingTaps = n;
    workingRate = target;
}

// Finds the two neighbours of azimuth m in one ring and the fraction f between them. Entries are
// taken as evenly spaced from 0 to 180 degrees inclusive: with 5 entries the step is 45, so m =
// 100 gives x = 2.22, entries 2 and 3 and f = 0.22. The pointers lead into workingRings and hold
// until it is rebuilt.
void HrtfDataSet::ringPair (size_t ring, float m, const HrirPair*& a, const HrirPair*& b, float& f) const noexcept
{
    const auto& entries = workingRings[ring];
    const int count = azimuthCounts[ring];
    // A single entry has no spacing, and the division by count - 1 below would be by zero.
    if (count == 1)
    {
        a = b = &entries[0];
        f = 0.0f;
        return;
    }
    const float x = juce::jlimit (0.0f, 180.0f, m) / (180.0f / (float)(count - 1));
    const int i = (int)x;
    if (i < count - 1)
    {
        a = &entries[(size_t)i];
        b = &entries[(size_t)i + 1];
        f = x - (float)i;
    }
    else
    {
        // At 180 degrees there is no further entry, so the last one stands for both.
        a = b = &entries[(size_t)count - 1];
        f = 0.0f;
    }
}

void HrtfDataSet::interpolate (float azimuth, float elevation, HrirPair& out) const noexcept
{
    // Without data or with a NaN or infinite angle the result is a cleared pair; such an angle
    // would otherwise become an invalid index.
    if (!loaded || !std::isfinite (azimuth) || !std::isfinite (elevation))
    {
        out.clear();
        return;
    }
    float a = std::fmod (azimuth, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which has to become 0.
    if (a >= 360.0f)
        a -= 360.0f;
    // The rings cover one half circle; the other half is mirrored onto it and the ears are
    // exchanged at the end. An azimuth of -30 becomes a = 330 and m = 30.
    const float m = a <= 180.0f ? a : 360.0f - a;

    // Directions above or below the measured rings take the nearest ring.
    const float e = juce::jlimit ((float)elevations.front(), (float)elevations.back(), elevation);
    size_t upper = 0;
    // Stops at the first ring not below e. With rings at 0, 10 and 20 and e = 15, upper is 2,
    // lower is 1 and t is 0.5.
    while (upper + 1 < elevations.size() && (float)elevations[upper] < e)
        ++upper;
    const size_t lower = upper == 0 ? 0 : upper - 1;
    const float t =
        upper == lower ? 0.0f : (e - (float)elevations[lower]) / (float)(elevations[upper] - elevations[lower]);

    const HrirPair *l0, *l1, *u0, *u1;
    float fl, fu;
    // Each ring is looked up separately, since rings may have different azimuth counts and so
    // different fractions.
    ringPair (lower, m, l0, l1, fl);
    ringPair (upper, m, u0, u1, fu);
    // The four weights add up to 1: t = 0.5, fl = 0.25 and fu = 0.5 give 0.375, 0.125, 0.25 and
    // 0.25.
    const float w00 = (1 - t) * (1 - fl), w01 = (1 - t) * fl, w10 = t * (1 - fu), w11 = t * fu;

    const int taps = workingTaps;
    // Kept on the stack so that a direction change on the audio thread allocates nothing.
    float pl[HrirPair::maxTaps], pr[HrirPair::maxTaps];
    for (int j = 0; j < taps; ++j)
    {
        pl[j] = w00 * l0->left[j] + w01 * l1->left[j] + w10 * u0->left[j] + w11 * u1->left[j];
        pr[j] = w00 * l0->right[j] + w01 * l1->right[j] + w10 * u0->right[j] + w11 * u1->right[j];
    }

    out.numTaps = taps;
    // Clears the taps past the working count, so nothing of the record's previous contents
    // remains.
    std::fill (std::begin (out.left) + taps, std::end (out.left), 0.0f);
    std::fill (std::begin (out.right) + taps, std::end (out.right), 0.0f);
    if (a >= 170.0f && a <= 190.0f)
    {
        // Blend across the back so the left/right exchange has no jump.
        const float w = (a - 170.0f) / 20.0f;
        for (int j = 0; j < taps; ++j)
        {
            out.left[j] = (1 - w) * pl[j] + w * pr[j];
            out.right[j] = (1 - w) * pr[j] + w * pl[j];
        }
    }
    else if (a > 180.0f)
    {
        // Past the back on the mirrored side, the left ear takes the right ear's response and the
        // other way round.
        std::copy (pr, pr + taps, out.left);
        std::copy (pl, pl + taps, out.right);
    }
    else
    {
        std::copy (pl, pl + taps, out.left);
        std::copy (pr, pr + taps, out.right);
    }
}
