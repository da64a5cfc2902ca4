/*
 * Creates the one shared clipboard on first use and resets it wholly or partly.
 */
#include "shell/AppClipboard.h"

void AppClipboard::clearAll()
{
    *this = AppClipboard();
}

void AppClipboard::clearClipReferences()
{
    kind = 1;
    clipReferences.clear();
    lookup.clear();
    secondBeat = 0.0;
}

AppClipboard& appClipboard()
{
    static AppClipboard clipboard;
    return clipboard;
}
