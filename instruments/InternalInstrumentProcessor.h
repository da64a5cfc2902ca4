#pragma once

// A built-in instrument, as a track owns it. Only what the track needs is
// declared so far.
class InternalInstrumentProcessor
{
public:
    virtual ~InternalInstrumentProcessor() = default;

    // Clears the voices and the DSP state.
    virtual void reset() {}
};
