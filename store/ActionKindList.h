#pragma once

// The catalogue of action kinds in variant order: record name, undo label and
// class flags. The variant, the name table and the per-kind facts are all
// expanded from this one list, so they cannot drift apart.
//
// X (RecordName, "Undo label", flags), flags built from Undo (records an undo
// entry), Merge (may fold into the newest entry) and Local (never leaves this
// machine in a collaboration session), or NoFlags.
//
// Never reorder or insert: a kind's position is its identity in the merge
// test, the probe table and the control API.

// clang-format off
#define VIRODAD_STORE_ACTION_KINDS(X) \
    /*   0 */ X (SetBpmAction,                            "Set BPM",                                 Undo | Merge) \
    /*   1 */ X (SetMasterVolumeAction,                   "Set master volume",                       Undo | Merge | Local) \
    /*   2 */ X (SetMasterPanAction,                      "Set master pan",                          Undo | Merge) \
    /*   3 */ X (SetMasterLayoutAction,                   "Set master speaker layout",               Undo) \
    /*   4 */ X (SetTuningFrequencyAction,                "Set tuning frequency",                    Undo) \
    /*   5 */ X (SetTimeSignatureAction,                  "Set time signature",                      Undo) \
    /*   6 */ X (SetTempoMapAction,                       "Edit tempo automation",                   Undo) \
    /*   7 */ X (SetMeterMapAction,                       "Edit time-signature changes",             Undo) \
    /*   8 */ X (SetMarkersAction,                        "Edit markers",                            Undo) \
    /*   9 */ X (SetSongBoundsAction,                     "Set song bounds",                         Undo) \
    /*  10 */ X (SetHarmonyScaleEventsAction,             "Edit harmony scale changes",              Undo) \
    /*  11 */ X (SetHarmonyChordEventsAction,             "Edit harmony chords",                     Undo) \
    /*  12 */ X (SetProjectScaleRootAction,               "Set project scale root",                  Undo | Merge) \
    /*  13 */ X (SetProjectScaleTypeAction,               "Set project scale type",                  Undo | Merge) \
    /*  14 */ X (SetLoopEnabledAction,                    "Toggle loop",                             Undo | Local) \
    /*  15 */ X (SetLoopRangeAction,                      "Set loop range",                          Undo | Local) \
    /*  16 */ X (SetMetronomeAction,                      "Set metronome",                           Undo | Local) \
    /*  17 */ X (SetMetronomeAccentAction,                "Set metronome accent",                    Undo | Local) \
    /*  18 */ X (SetRecordAutomationAction,               "Set record automation",                   Undo | Local) \
    /*  19 */ X (SetAutomationModeAction,                 "Set automation mode",                     Undo | Local) \
    /*  20 */ X (AddTrackAction,                          "Add track",                               Undo) \
    /*  21 */ X (RemoveTrackAction,                       "Remove track",                            Undo) \
    /*  22 */ X (RemoveTracksAction,                      "Remove tracks",                           Undo) \
    /*  23 */ X (DuplicateTrackAction,                    "Duplicate track",                         Undo) \
    /*  24 */ X (SetTrackNameAction,                      "Rename track",                            Undo) \
    /*  25 */ X (SetEffectOutputBusAction,                "Set effect output bus",                   Undo) \
    /*  26 */ X (AddEffectOutputBusTargetAction,          "Add effect output bus target",            Undo) \
    /*  27 */ X (RemoveEffectOutputBusTargetAction,       "Remove effect output bus target",         Undo) \
    /*  28 */ X (SetEffectOutputBusTargetLevelAction,     "Set effect output bus target level",      Undo | Merge) \
    /*  29 */ X (SetEffectChainOutputGainAction,          "Set effect chain output gain",            Undo | Merge) \
    /*  30 */ X (SetInstrumentOutputGainAction,           "Set instrument output gain",              Undo | Merge) \
    /*  31 */ X (SetInstrumentOutputPanAction,            "Set instrument output pan",               Undo | Merge) \
    /*  32 */ X (SetTrackVolumeAction,                    "Set track volume",                        Undo | Merge) \
    /*  33 */ X (SetTrackPanAction,                       "Set track pan",                           Undo | Merge) \
    /*  34 */ X (SetTrackSurroundPanAction,               "Set surround position",                   Undo | Merge) \
    /*  35 */ X (SetTrackMuteAction,                      "Toggle mute",                             Undo | Local) \
    /*  36 */ X (SetTrackSoloAction,                      "Toggle solo",                             Undo | Local) \
    /*  37 */ X (SetTrackArmedAction,                     "Arm track",                               Undo | Local) \
    /*  38 */ X (SetTrackMonitorAction,                   "Toggle monitor",                          Undo | Local) \
    /*  39 */ X (SetTrackEffectChainBypassedAction,       "Toggle track effect chain bypass",        Undo) \
    /*  40 */ X (SetTrackAudioInputChannelAction,         "Set track audio input channel",           Undo) \
    /*  41 */ X (SetTrackInputGainAction,                 "Set track input gain",                    Undo | Merge) \
    /*  42 */ X (SetTrackDelayOffsetAction,               "Set track delay offset",                  Undo | Merge) \
    /*  43 */ X (SetTrackMidiPlaybackOffsetAction,        "Set MIDI playback offset",                Undo | Merge) \
    /*  44 */ X (SetTrackFrozenAction,                    "Freeze track",                            Undo | Local) \
    /*  45 */ X (ApplyFreezeResultAction,                 "Freeze track",                            Undo | Local) \
    /*  46 */ X (SetTrackMidiInputAction,                 "Set track MIDI input",                    Undo) \
    /*  47 */ X (SetTrackColorAction,                     "Set track color",                         Undo) \
    /*  48 */ X (SetMasterBusColorAction,                 "Set master bus color",                    Undo) \
    /*  49 */ X (SetTrackIconAction,                      "Set track icon",                          Undo) \
    /*  50 */ X (SetTrackCollapsedAction,                 "Collapse track",                          NoFlags) \
    /*  51 */ X (SetAllTracksCollapsedAction,             "Collapse all tracks",                     NoFlags) \
    /*  52 */ X (SetMasterCollapsedAction,                "Collapse master",                         NoFlags) \
    /*  53 */ X (SetTrackMixerCollapsedAction,            "Collapse mixer track",                    NoFlags) \
    /*  54 */ X (SetMasterMixerCollapsedAction,           "Collapse mixer master",                   NoFlags) \
    /*  55 */ X (SetAllMixerChannelsCollapsedAction,      "Collapse all mixer channels",             NoFlags) \
    /*  56 */ X (SetAllEffectsCollapsedAction,            "Collapse all effects",                    NoFlags) \
    /*  57 */ X (SetTrackTypeFilterAction,                "Set track type filter",                   NoFlags) \
    /*  58 */ X (SetMixerTrackTypeFilterAction,           "Set mixer track type filter",             NoFlags) \
    /*  59 */ X (ReplaceTrackStateAction,                 "Load track preset",                       Undo) \
    /*  60 */ X (SetTrackHeightAction,                    "Set track height",                        NoFlags) \
    /*  61 */ X (SetControlMappingAction,                 "Set control mapping",                     Undo) \
    /*  62 */ X (MoveTrackAction,                         "Move track",                              Undo) \
    /*  63 */ X (LoadInstrumentAction,                    "Load instrument",                         Undo) \
    /*  64 */ X (LoadEffectAction,                        "Load effect",                             Undo) \
    /*  65 */ X (AddEffectAction,                         "Add effect slot",                         Undo) \
    /*  66 */ X (RemoveInstrumentAction,                  "Remove instrument",                       Undo) \
    /*  67 */ X (LoadInternalInstrumentAction,            "Load internal instrument",                Undo) \
    /*  68 */ X (SetInternalInstrumentStateAction,        "Update internal instrument",              Undo | Merge) \
    /*  69 */ X (SetInternalInstrumentVisualStateAction,  "Update instrument view",                  NoFlags) \
    /*  70 */ X (SetInstrumentModulatorStateAction,       "Update instrument modulator",             Undo | Merge) \
    /*  71 */ X (RemoveEffectAction,                      "Remove effect",                           Undo) \
    /*  72 */ X (PasteEffectSlotsAction,                  "Paste effect slots",                      Undo) \
    /*  73 */ X (MoveEffectAction,                        "Move effect",                             Undo) \
    /*  74 */ X (SetEffectPropertiesAction,               "Set effect properties",                   Undo | Merge) \
    /*  75 */ X (SetEffectColorAction,                    "Set effect color",                        Undo | Merge) \
    /*  76 */ X (SetEffectMuteAction,                     "Toggle effect mute",                      Undo) \
    /*  77 */ X (SetEffectSoloAction,                     "Toggle effect solo",                      Undo) \
    /*  78 */ X (SetEffectSidechainSourceAction,          "Set effect sidechain source",             Undo) \
    /*  79 */ X (SetInstrumentAuxOutputTargetsAction,     "Set instrument aux output targets",       Undo) \
    /*  80 */ X (SetInstrumentSidechainSourceAction,      "Set instrument modulator source",         Undo) \
    /*  81 */ X (SetEffectIconAction,                     "Set effect icon",                         Undo) \
    /*  82 */ X (AddInternalEffectAction,                 "Add internal effect",                     Undo) \
    /*  83 */ X (SetInternalEffectStateAction,            "Update internal effect",                  Undo | Merge) \
    /*  84 */ X (SetEffectModulatorStateAction,           "Update effect modulator",                 Undo | Merge) \
    /*  85 */ X (SetEffectModulatorsOpenAction,           "Toggle effect modulator panel",           NoFlags) \
    /*  86 */ X (SetMidiEffectModulatorsOpenAction,       "Toggle MIDI effect modulator panel",      NoFlags) \
    /*  87 */ X (SetMasterEffectModulatorsOpenAction,     "Toggle master effect modulator panel",    NoFlags) \
    /*  88 */ X (SetInstrumentModulatorsOpenAction,       "Toggle instrument modulator panel",       NoFlags) \
    /*  89 */ X (SetInternalEffectCollapsedAction,        "Toggle internal effect collapsed",        NoFlags) \
    /*  90 */ X (SetVSTEffectCollapsedAction,             "Toggle VST effect collapsed",             NoFlags) \
    /*  91 */ X (SetInternalEffectBypassAction,           "Toggle internal effect bypass",           Undo) \
    /*  92 */ X (AddMidiEffectAction,                     "Add MIDI effect",                         Undo) \
    /*  93 */ X (LoadMidiEffectAction,                    "Add MIDI effect plugin",                  Undo) \
    /*  94 */ X (RemoveMidiEffectAction,                  "Remove MIDI effect",                      Undo) \
    /*  95 */ X (MoveMidiEffectAction,                    "Move MIDI effect",                        Undo) \
    /*  96 */ X (PasteMidiEffectSlotsAction,              "Paste MIDI effect slots",                 Undo) \
    /*  97 */ X (SetMidiEffectStateAction,                "Update MIDI effect",                      Undo | Merge) \
    /*  98 */ X (SetMidiEffectBypassAction,               "Toggle MIDI effect bypass",               Undo) \
    /*  99 */ X (SetMidiEffectSoloAction,                 "Toggle MIDI effect solo",                 Undo) \
    /* 100 */ X (SetMidiEffectCollapsedAction,            "Toggle MIDI effect collapsed",            NoFlags) \
    /* 101 */ X (SetMidiEffectColorAction,                "Set MIDI effect color",                   Undo | Merge) \
    /* 102 */ X (SetMidiEffectModulatorStateAction,       "Update MIDI effect modulator",            Undo | Merge) \
    /* 103 */ X (LoadMasterEffectAction,                  "Load master effect",                      Undo) \
    /* 104 */ X (AddMasterEffectAction,                   "Add master effect slot",                  Undo) \
    /* 105 */ X (RemoveMasterEffectAction,                "Remove master effect",                    Undo) \
    /* 106 */ X (PasteMasterEffectSlotsAction,            "Paste master effect slots",               Undo) \
    /* 107 */ X (MoveMasterEffectAction,                  "Move master effect",                      Undo) \
    /* 108 */ X (SetMasterEffectPropertiesAction,         "Set master effect properties",            Undo | Merge) \
    /* 109 */ X (SetMasterEffectMuteAction,               "Toggle master effect mute",               Undo) \
    /* 110 */ X (SetMasterEffectSoloAction,               "Toggle master effect solo",               Undo) \
    /* 111 */ X (SetMasterInternalEffectStateAction,      "Update master internal effect",           Undo | Merge) \
    /* 112 */ X (SetMasterEffectModulatorStateAction,     "Update master effect modulator",          Undo | Merge) \
    /* 113 */ X (SetMasterInternalEffectCollapsedAction,  "Toggle master internal effect collapsed", NoFlags) \
    /* 114 */ X (SetMasterVSTEffectCollapsedAction,       "Toggle master VST effect collapsed",      NoFlags) \
    /* 115 */ X (AddAutomationPointAction,                "Add automation point",                    Undo) \
    /* 116 */ X (MoveAutomationPointAction,               "Move automation point",                   Undo | Merge) \
    /* 117 */ X (SetAutomationPointCurveAction,           "Set automation curve",                    Undo | Merge) \
    /* 118 */ X (SetAutomationPointShapeAction,           "Set automation point shape",              Undo) \
    /* 119 */ X (ReplaceAutomationRangeAction,            "Write automation",                        Undo) \
    /* 120 */ X (DeleteAutomationPointAction,             "Delete automation point",                 Undo) \
    /* 121 */ X (CollapseColocatedAutomationPointsAction, "Merge automation point",                  Undo) \
    /* 122 */ X (SimplifyAutomationLaneAction,            "Simplify automation",                     Undo) \
    /* 123 */ X (QuantizeAutomationLaneAction,            "Quantize automation",                     Undo) \
    /* 124 */ X (SetAutomationVisibleAction,              "Toggle automation",                       NoFlags) \
    /* 125 */ X (SetVisibleAutomationParamAction,         "Select automation parameter",             NoFlags) \
    /* 126 */ X (ClearAutomationLaneAction,               "Clear automation lane",                   Undo) \
    /* 127 */ X (SetAutomationLaneEnabledAction,          "Toggle automation lane",                  Undo) \
    /* 128 */ X (RenameAutomationLaneAction,              "Rename automation lane",                  Undo) \
    /* 129 */ X (CreateContentAction,                     "Create clip",                             Undo) \
    /* 130 */ X (DeleteContentAction,                     "Delete clip",                             Undo) \
    /* 131 */ X (UpsertContentAction,                     "Update clip",                             Undo) \
    /* 132 */ X (SetContentSampleHashAction,              "Set sample hash",                         NoFlags) \
    /* 133 */ X (SetContentSamplePathLocalAction,         "Resolve sample",                          Local) \
    /* 134 */ X (DeleteSelectedContentsAction,            "Delete selected clips",                   Undo) \
    /* 135 */ X (MergeSelectedClipsAction,                "Merge selected clips",                    Undo) \
    /* 136 */ X (SplitSelectedClipsAction,                "Split selected clips",                    Undo) \
    /* 137 */ X (MoveContentAction,                       "Move clip",                               Undo | Merge) \
    /* 138 */ X (MoveContentToTrackAction,                "Move clip to track",                      Undo) \
    /* 139 */ X (ResizeContentAction,                     "Resize clip",                             Undo | Merge) \
    /* 140 */ X (SetContentLoopAction,                    "Set clip loop",                           Undo) \
    /* 141 */ X (ResetContentLengthToAutoAction,          "Fit clip length to content",              Undo) \
    /* 142 */ X (ConvertAliasContentsAction,              "Convert alias clips",                     Undo) \
    /* 143 */ X (RenameContentAction,                     "Rename clip",                             Undo) \
    /* 144 */ X (DuplicateContentAction,                  "Duplicate clip",                          Undo) \
    /* 145 */ X (DuplicateContentToTrackAction,           "Clone clip",                              Undo) \
    /* 146 */ X (SplitContentAction,                      "Split clip",                              Undo) \
    /* 147 */ X (SetContentNotesAction,                   "Edit notes",                              Undo | Merge) \
    /* 148 */ X (SetContentSelectedNotesAction,           "Select notes",                            Undo | Merge | Local) \
    /* 149 */ X (SetContentClipAutomationAction,          "Edit clip automation",                    Undo) \
    /* 150 */ X (SetContentSingerLyricsAction,            "Edit singer lyrics",                      Undo | Merge) \
    /* 151 */ X (SetContentSingerLyricGroupsAction,       "Auto-fit singer lyrics",                  Undo | Merge) \
    /* 152 */ X (SetContentSingerPhonemeOverridesAction,  "Edit singer phoneme overrides",           Undo | Merge) \
    /* 153 */ X (SetContentSingerPhonemeTimingAction,     "Edit singer phoneme timing",              Undo | Merge) \
    /* 154 */ X (SetContentSingerSubbankAction,           "Set singer voice mode",                   Undo | Merge) \
    /* 155 */ X (SetContentSingerRenderedAudioAction,     "Update singer render",                    Undo | Local) \
    /* 156 */ X (SetSampleGainAction,                     "Set sample gain",                         Undo | Merge) \
    /* 157 */ X (SetContentFadesAction,                   "Adjust clip fades",                       Undo | Merge) \
    /* 158 */ X (ModifySampleBufferAction,                "Modify sample",                           Undo) \
    /* 159 */ X (ReplaceSampleSourceAction,               "Replace sample source",                   Undo) \
    /* 160 */ X (SetSamplePlaybackOptionsAction,          "Set sample playback options",             Undo) \
    /* 161 */ X (SetSliceMarkersAction,                   "Set slice markers",                       Undo) \
    /* 162 */ X (SetPitchEditsAction,                     "Edit pitch",                              Undo) \
    /* 163 */ X (SetContentGeneratorConfigAction,         "Set content generator",                   Undo | Merge) \
    /* 164 */ X (RegenerateGeneratedContentAction,        "Regenerate generated clip",               Undo) \
    /* 165 */ X (ConvertGeneratedContentToManualAction,   "Convert generated clip",                  Undo) \
    /* 166 */ X (SetBeatsEditorSettingsAction,            "Set drums editor settings",               NoFlags) \
    /* 167 */ X (SetBeatsStepAction,                      "Toggle drum step",                        Undo) \
    /* 168 */ X (SetBeatsPatternAction,                   "Set drums pattern",                       Undo) \
    /* 169 */ X (SetBeatsDrumParamAction,                 "Set drum parameter",                      Undo | Merge) \
    /* 170 */ X (LoadBeatsKitAction,                      "Load drumkit",                            Undo) \
    /* 171 */ X (SetBeatsNumStepsAction,                  "Set pattern length",                      Undo) \
    /* 172 */ X (SetBeatsEngineStateAction,               "Update drums engine",                     Undo | Merge) \
    /* 173 */ X (SelectContentAction,                     "Select clip",                             Local) \
    /* 174 */ X (SelectContentsAction,                    "Select clips",                            Local) \
    /* 175 */ X (SelectAllContentsAction,                 "Select all",                              Local) \
    /* 176 */ X (DeselectAllAction,                       "Deselect all",                            Local) \
    /* 177 */ X (SelectTrackAction,                       "Select track",                            Local) \
    /* 178 */ X (SelectTracksAction,                      "Select tracks",                           Local) \
    /* 179 */ X (PlayAction,                              "Play",                                    Local) \
    /* 180 */ X (StopAction,                              "Stop",                                    Local) \
    /* 181 */ X (PauseAction,                             "Pause",                                   Local) \
    /* 182 */ X (SetPlayheadPositionAction,               "Seek",                                    Local) \
    /* 183 */ X (StartRecordingAction,                    "Record",                                  Local) \
    /* 184 */ X (StopRecordingAction,                     "Stop recording",                          Local) \
    /* 185 */ X (SetPreviewModeAction,                    "Set preview mode",                        Local) \
    /* 186 */ X (SetEditorModeAction,                     "Change editor",                           Local) \
    /* 187 */ X (SetZoomAction,                           "Zoom",                                    Local) \
    /* 188 */ X (SetScrollPositionAction,                 "Scroll",                                  Local) \
    /* 189 */ X (SetGridSnapAction,                       "Set grid snap",                           Local) \
    /* 190 */ X (CopySelectionAction,                     "Copy",                                    Undo | Local) \
    /* 191 */ X (CutSelectionAction,                      "Cut",                                     Undo) \
    /* 192 */ X (PasteAction,                             "Paste",                                   Undo) \
    /* 193 */ X (NewProjectAction,                        "New project",                             NoFlags) \
    /* 194 */ X (LoadProjectAction,                       "Open project",                            NoFlags) \
    /* 195 */ X (SaveProjectAction,                       "Save project",                            NoFlags) \
    /* 196 */ X (SetProjectMetadataAction,                "Set project info",                        Undo) \
    /* 197 */ X (SetProjectPathAction,                    "Set project path",                        Local) \
    /* 198 */ X (PluginRescanCompleteAction,              "Plugin scan complete",                    NoFlags) \
    /* 199 */ X (UndoAction,                              "Undo",                                    NoFlags) \
    /* 200 */ X (RedoAction,                              "Redo",                                    NoFlags)
// clang-format on
