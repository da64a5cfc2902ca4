#pragma once

// The transport record the engine hands to a built-in effect before a block.
// Valid during the call only; processors that need it later copy it.
struct TransportInfo
{
    bool playing = false;
    double beatPosition = 0.0;  // beat at the block start
    double timeSeconds = 0.0;   // time at the block start
    bool offlineExport = false; // an offline export is rendering this block
    bool countIn = false;
    int timeSignatureNumerator = 4;
    bool mainPass = true; // MIDI effects: false for MIDI routed in from other tracks
};
