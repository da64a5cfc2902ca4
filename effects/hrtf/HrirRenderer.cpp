/*
 * Turns a mono signal into two ear signals by convolving it with a response pair taken from the
 * data set. BinauralSource smooths a position, converts it to a direction and passes that to
 * HrirRenderer::setDirection, which fetches a pair and starts a crossfade; process then convolves
 * in pieces and advances the fade. The input history in line and the fade counter carry over from
 * piece to piece, so prepare has to run before audio and again when the rate or block size
 * changes.
 */
#include "effects/hrtf/HrirRenderer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

namespace
{
// out[i] = sum over k of window[i + k] * h[k] for both ears, summed in ascending k as a
// per-sample dot product would, for i below n rounded up to a multiple of four (the
// buffers are padded for it). The work runs across i, four outputs at a time.
void convolvePair (const float* window, const float* hl, const float* hr, float* outL, float* outR, int n,
                   int taps) noexcept
{
    // Rounds up to whole groups of four, so n = 5 computes 8 outputs. The surplus ones are never
    // used, but window and both outputs need room for them.
    const int padded = (n + 3) & ~3;
#if defined(__SSE2__) || defined(_M_X64)
    for (int i = 0; i < padded; i += 4)
    {
        const float* x = window + i;
        __m128 l = _mm_setzero_ps(), r = _mm_setzero_ps();
        int k = 0;
        for (; k + 4 <= taps; k += 4)
        {
            // Each load holds the inputs that four neighbouring outputs multiply with the same
            // tap, hence the offsets of one sample and the unaligned loads.
            const __m128 x0 = _mm_loadu_ps (x + k), x1 = _mm_loadu_ps (x + k + 1), x2 = _mm_loadu_ps (x + k + 2),
                         x3 = _mm_loadu_ps (x + k + 3);
            // The nesting adds tap k first and k + 3 last. Float addition is not associative, so
            // regrouping the sums would change the rounding against the scalar path.
            l = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (l, _mm_mul_ps (x0, _mm_set1_ps (hl[k]))),
                                                    _mm_mul_ps (x1, _mm_set1_ps (hl[k + 1]))),
                                        _mm_mul_ps (x2, _mm_set1_ps (hl[k + 2]))),
                            _mm_mul_ps (x3, _mm_set1_ps (hl[k + 3])));
            r = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (r, _mm_mul_ps (x0, _mm_set1_ps (hr[k]))),
                                                    _mm_mul_ps (x1, _mm_set1_ps (hr[k + 1]))),
                                        _mm_mul_ps (x2, _mm_set1_ps (hr[k + 2]))),
                            _mm_mul_ps (x3, _mm_set1_ps (hr[k + 3])));
        }
        // Takes the one to three taps left when the count is not a multiple of four.
        for (; k < taps; ++k)
        {
            const __m128 xk = _mm_loadu_ps (x + k);
            l = _mm_add_ps (l, _mm_mul_ps (xk, _mm_set1_ps (hl[k])));
            r = _mm_add_ps (r, _mm_mul_ps (xk, _mm_set1_ps (hr[k])));
        }
        _mm_storeu_ps (outL + i, l);
        _mm_storeu_ps (outR + i, r);
    }
#else
    for (int i = 0; i < padded; ++i)
    {
        float l = 0.0f, r = 0.0f;
        for (int k = 0; k < taps; ++k)
        {
            l += window[i + k] * hl[k];
            r += window[i + k] * hr[k];
        }
        outL[i] = l;
        outR[i] = r;
    }
#endif
}
} // namespace

void HrirRenderer::prepare (double rate, int maximumBlockSize, const HrtfDataSet* dataSet)
{
    sampleRate = rate;
    data = dataSet;
    // 960 samples at 48 kHz. The minimum of 1 keeps the divisions by crossfadeLength defined at
    // very low rates.
    crossfadeLength = std::max (1, (int)(rate * 0.02));
    pieceLength = (std::max (64, maximumBlockSize) + 3) & ~3; // the convolution works in fours
    // Room for maxTaps of history plus one padded piece, which is as far as convolvePair reads.
    line.assign ((size_t)(HrirPair::maxTaps + pieceLength), 0.0f);
    convolved.assign ((size_t)(4 * pieceLength), 0.0f);
    current.clear();
    target.clear();
    crossfading = false;
    counter = 0;
    currentGain = targetGain = 1.0f;
    lastAzimuth = lastElevation = 0.0f;
    lastDistance = 1.0f;
    // Makes the next setDirection adopt its pair at once instead of fading from the cleared one.
    hasPair = false;
}

void HrirRenderer::setDirection (float azimuth, float elevation, float distance) noexcept
{
    if (data == nullptr || !data->isLoaded())
        return;
    const float d = juce::jlimit (0.5f, 10.0f, distance);
    // Small moves are measured against the last accepted direction, not the last requested one, so
    // a slow drift still adds up and triggers an update once it reaches a threshold.
    if (hasPair && std::abs (azimuth - lastAzimuth) < 1.0f && std::abs (elevation - lastElevation) < 1.0f &&
        std::abs (d - lastDistance) < 0.03f)
        return;
    // Nearer is louder, within limits: distance 1 gives 1.0, distance 4 gives 0.5 raised to 0.65,
    // and distance 0.5 gives 1.41 cut to 1.35.
    const float g = juce::jlimit (0.65f, 1.35f, 1.0f / std::sqrt (d));
    HrirPair p;
    data->interpolate (azimuth, elevation, p);
    lastAzimuth = azimuth;
    lastElevation = elevation;
    lastDistance = d;
    if (!hasPair)
    {
        current = target = p;
        currentGain = g;
        crossfading = false;
        hasPair = true;
    }
    else if (crossfading)
    {
        // Freeze the partial mix and fade from it towards the newer target.
        const float h = (float)counter / (float)crossfadeLength;
        const int taps = data->getNumTaps();
        for (int j = 0; j < taps; ++j)
        {
            current.left[j] = current.left[j] * (1 - h) + target.left[j] * h;
            current.right[j] = current.right[j] * (1 - h) + target.right[j] * h;
        }
        // The gain is frozen at the same point as the taps, so the restarted fade begins at the
        // level just reached. With counter at 240 of 960, h is 0.25 and current becomes three
        // quarters old and one quarter target.
        currentGain = (1 - h) * currentGain + h * targetGain;
        target = p;
    }
    else
    {
        target = p;
        crossfading = true;
    }
    counter = 0;
    targetGain = g;
}

void HrirRenderer::process (const float* input, float* left, float* right, int numSamples) noexcept
{
    if (data == nullptr || !data->isLoaded())
    {
        if (left != input)
            std::copy (input, input + numSamples, left);
        if (right != input)
            std::copy (input, input + numSamples, right);
        return;
    }
    for (int done = 0; done < numSamples;)
    {
        // Keeps each piece within the buffers sized in prepare, however long the block is.
        const int n = std::min (pieceLength, numSamples - done);
        processPiece (input + done, left + done, right + done, n);
        done += n;
    }
}

void HrirRenderer::processPiece (const float* input, float* left, float* right, int n) noexcept
{
    constexpr int ring = HrirPair::maxTaps;
    const int taps = std::min (data->getNumTaps(), ring);
    float* x = line.data();
    // With 3 taps, output 0 reads x[ring - 2] to x[ring], where x[ring] is the first new input.
    // The data set stores its taps reversed, so this ascending product is a true convolution.
    std::copy (input, input + n, x + ring); // before any output is written: input may be an output
    // Output i's window is the newest `taps` inputs up to and including input i, oldest first.
    const float* window = x + ring - taps + 1;
    float* currentLeft = convolved.data();
    float* currentRight = currentLeft + pieceLength;
    float* targetLeft = currentRight + pieceLength;
    float* targetRight = targetLeft + pieceLength;
    convolvePair (window, current.left, current.right, currentLeft, currentRight, n, taps);
    const float* plainLeft = currentLeft;
    const float* plainRight = currentRight;
    int i = 0;
    if (crossfading)
    {
        convolvePair (window, target.left, target.right, targetLeft, targetRight, n, taps);
        // The fade advances per sample and can end inside a piece; i then carries on in the plain
        // loop below.
        for (; i < n && crossfading; ++i)
        {
            const float o = (float)counter / (float)crossfadeLength;
            const float g = o * targetGain + (1 - o) * currentGain;
            left[i] = ((1 - o) * currentLeft[i] + o * targetLeft[i]) * g;
            right[i] = ((1 - o) * currentRight[i] + o * targetRight[i]) * g;
            if (++counter >= crossfadeLength)
            {
                crossfading = false;
                current = target;
                currentGain = targetGain;
                // The target convolution already covers the whole piece, so the remaining samples
                // read it instead of the old pair's output.
                plainLeft = targetLeft;
                plainRight = targetRight;
            }
        }
    }
    for (; i < n; ++i)
    {
        left[i] = plainLeft[i] * currentGain;
        right[i] = plainRight[i] * currentGain;
    }
    // The ranges can overlap, which std::copy allows here because the destination starts before
    // the source.
    std::copy (x + n, x + n + ring, x); // keep the newest maxTaps inputs for the next piece
}

//==============================================================================
void BinauralSource::prepare (double rate, int maximumBlockSize, const HrtfDataSet* dataSet)
{
    sampleRate = rate;
    renderer.prepare (rate, maximumBlockSize, dataSet);
    // Starts straight above the listener and drops a position set earlier, so setPosition has to
    // follow prepare.
    x = targetX = 0.0f;
    y = targetY = 0.0f;
    z = targetZ = 0.5f;
}

void BinauralSource::setPosition (float newX, float newY, float newZ) noexcept
{
    targetX = juce::jlimit (-1.0f, 1.0f, newX);
    targetY = juce::jlimit (-1.0f, 1.0f, newY);
    targetZ = juce::jlimit (0.0f, 1.0f, newZ);
}

BinauralSource::Direction BinauralSource::directionOf (float px, float py, float pz) noexcept
{
    constexpr float toDegrees = 180.0f / 3.1415927f;
    // Azimuth 0 is front and 90 is right: (1, 1, 0) gives azimuth 45, elevation 0 and distance
    // 1.41.
    return {std::atan2 (px, py) * toDegrees, std::atan2 (pz, std::sqrt (px * px + py * py)) * toDegrees,
            juce::jlimit (0.5f, 10.0f, std::sqrt (px * px + py * py + pz * pz))};
}

void BinauralSource::process (const float* input, float* left, float* right, int numSamples) noexcept
{
    // The factor depends on the block length, so the glide takes the same time at different block
    // sizes. 480 samples at 48 kHz give exp(-0.2), about 0.82, which covers 18 % of the remaining
    // way.
    const float c = (float)std::exp (-numSamples / (sampleRate * 0.05));
    x = (1 - c) * targetX + c * x;
    y = (1 - c) * targetY + c * y;
    z = (1 - c) * targetZ + c * z;
    const auto d = directionOf (x, y, z);
    renderer.setDirection (d.azimuth, d.elevation, d.distance);
    renderer.process (input, left, right, numSamples);
}
