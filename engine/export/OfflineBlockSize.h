#pragma once

class HostAudioProcessor;

namespace Virodad
{
// The block an offline render of the engine's song at `sampleRate` runs in:
// the large offline block when nothing in the song steps at the block rate
// (audio and bus tracks only, one tempo, no automation, no modulator routes,
// built-in effects that give the same output in any block, no hosted
// plug-ins; sample clips play at any start and loop at any length), else
// `fallback`, the block the song would render in anyway.
// Call with the engine lock held, on the thread that renders.
int offlineBlockSizeFor (const HostAudioProcessor& engine, double sampleRate, int fallback) noexcept;
} // namespace Virodad
