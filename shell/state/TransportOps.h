#pragma once

#include "shell/AppShellForward.h"

class AppShell;

// The transport's own follow-ups: an engine that stopped by itself, the song length and
// loop range, a refused play, a loading engine, settled stretches, a seek.
struct ShellTransportOps
{
    // The store's playing flag follows an engine that stopped by itself.
    static void followEngineFinishedPlaying (AppShell& shell);
    static void markSongLengthDirty (AppShell& shell) noexcept;
    static void restoreSongLoopRange (AppShell& shell);
    // True, and the user told why, when Play has no output device to run on.
    static bool refusePlayWithoutOutput (AppShell& shell);
    // Before a panel auditions a sound of its own, a playing loop preview stops.
    static void stopLoopPreviewBeforeAudition (AppShell& shell);
    // True while a project load's thread writes the engine's message-side state.
    static bool engineStateBeingLoaded (const AppShell& shell) noexcept;
    // Finished clip stretches applied; false while one still renders (shell/ops/AppShellFreeze.cpp).
    static bool sampleStretchesSettled (AppShell& shell);
    static void seekToBeat (AppShell& shell, double beat);
};
