#pragma once

// The mixer intents in variant order. The variant and its constructors are
// both expanded from this one list, so they cannot drift apart.

// clang-format off
#define VIRODAD_MIXER_INTENT_KINDS(X) \
    /*  0 */ X (TrackSelectedIntent) \
    /*  1 */ X (TrackSelectionChangedIntent) \
    /*  2 */ X (MasterSelectedIntent) \
    /*  3 */ X (AddTrackDialogIntent) \
    /*  4 */ X (AddBusRequestedIntent) \
    /*  5 */ X (DeleteTrackIntent) \
    /*  6 */ X (DeleteSelectedTracksIntent) \
    /*  7 */ X (SetTrackNameIntent) \
    /*  8 */ X (SetAudioInputGainIntent) \
    /*  9 */ X (SetTrackDelayOffsetIntent) \
    /* 10 */ X (RecordParameterAutomationIntent) \
    /* 11 */ X (MasterMuteVisualChangedIntent) \
    /* 12 */ X (RequestMasterLayoutChangeIntent) \
    /* 13 */ X (OpenAudioSettingsIntent) \
    /* 14 */ X (SetStripMeterModeIntent) \
    /* 15 */ X (AddInsertIntent) \
    /* 16 */ X (OpenInsertInRackIntent) \
    /* 17 */ X (ShowAudioInputMenuIntent) \
    /* 18 */ X (ShowMidiInputMenuIntent) \
    /* 19 */ X (ShowTrackColorPickerIntent) \
    /* 20 */ X (ShowTrackIconPickerIntent) \
    /* 21 */ X (ShowMultiTrackColorPickerIntent) \
    /* 22 */ X (ShowMultiTrackIconPickerIntent) \
    /* 23 */ X (SetTrackMinimizedIntent) \
    /* 24 */ X (SetMasterMinimizedIntent) \
    /* 25 */ X (SetSelectedMinimizedIntent) \
    /* 26 */ X (SetAllMinimizedIntent) \
    /* 27 */ X (LoadTrackPresetIntent) \
    /* 28 */ X (RoutingNodeSelectedIntent) \
    /* 29 */ X (RoutingMasterNodeSelectedIntent) \
    /* 30 */ X (RoutingAudioInputNodeSelectedIntent) \
    /* 31 */ X (RoutingConnectAudioRouteIntent) \
    /* 32 */ X (RoutingDisconnectAudioRouteIntent) \
    /* 33 */ X (RoutingConnectMidiRouteIntent) \
    /* 34 */ X (RoutingDisconnectMidiRouteIntent) \
    /* 35 */ X (RoutingDisconnectBeatsMidiOutIntent) \
    /* 36 */ X (RoutingSetSidechainSourceIntent) \
    /* 37 */ X (RoutingDisconnectAuxRouteIntent) \
    /* 38 */ X (RoutingConnectAuxRouteIntent) \
    /* 39 */ X (RoutingDisconnectOutputsIntent) \
    /* 40 */ X (RoutingShowSidechainSourceMenuIntent) \
    /* 41 */ X (RoutingShowInstrumentOutputsMenuIntent) \
    /* 42 */ X (RoutingStatusMessageIntent) \
    /* 43 */ X (SetTrackVolumeIntent) \
    /* 44 */ X (SetTrackPanIntent) \
    /* 45 */ X (SetTrackSurroundAzimuthIntent) \
    /* 46 */ X (SetMasterVolumeIntent) \
    /* 47 */ X (SetMasterMuteVolumeIntent) \
    /* 48 */ X (SetMasterPanIntent) \
    /* 49 */ X (ToggleTrackMuteIntent) \
    /* 50 */ X (ToggleTrackSoloIntent) \
    /* 51 */ X (ToggleTrackArmedIntent) \
    /* 52 */ X (ToggleTrackMonitorIntent) \
    /* 53 */ X (ToggleOutputBusTargetIntent) \
    /* 54 */ X (SetTrackSendLevelIntent) \
    /* 55 */ X (ToggleInsertPowerIntent) \
    /* 56 */ X (SetInsertMixIntent) \
    /* 57 */ X (SetMasterInsertMixIntent) \
    /* 58 */ X (SetMasterOutputChannelIntent)
// clang-format on
