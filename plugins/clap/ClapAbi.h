/*
 * Declares the C structures and function tables through which a CLAP host and a plug-in call each
 * other, the constants they exchange, and compile-time checks of the layout. A library is entered
 * through clap_plugin_entry, whose factory creates a clap_plugin tied to a clap_host; each side
 * then asks the other for extension tables by id string. Audio and events travel in clap_process,
 * and each event starts with a clap_event_header that tells its type. The order and width of
 * members are a binary contract with plug-ins built elsewhere, so neither may change freely.
 */
#pragma once

// The part of the CLAP 1.2 C ABI that our host and our test plug-ins use,
// declared here because no CLAP headers are packaged. Layouts are those of
// LP64 (Linux x86-64); every struct's size and every field offset we touch is
// checked below, so a mistake fails the build rather than a plug-in.

#include <cstddef>
#include <cstdint>

// Gives the callback types C language linkage, as plug-ins may be written in C. The types stay at
// global scope, while the constants further down are in a namespace.
extern "C"
{
    typedef uint32_t clap_id;
    // Beat and second positions are fixed-point integers, scaled by beatTimeFactor and
    // secTimeFactor: 1.5 beats is stored as 3221225472.
    typedef int64_t clap_beattime;
    typedef int64_t clap_sectime;
    typedef int32_t clap_process_status;
    typedef int32_t clap_note_expression;
    typedef uint32_t clap_param_info_flags;
    typedef uint32_t clap_param_rescan_flags;
    typedef uint32_t clap_param_clear_flags;
    typedef int32_t clap_log_severity;
    // An X11 window id. unsigned long has 8 bytes on LP64 but 4 on 32-bit targets, where the
    // handle check near the end would fail.
    typedef unsigned long clap_xwnd;

    typedef struct clap_version
    {
        uint32_t major;
        uint32_t minor;
        uint32_t revision;
    } clap_version_t;

    // Must stay the first member of every event struct: a receiver gets a pointer to the header,
    // reads space_id and type, and then casts to the full event.
    typedef struct clap_event_header
    {
        // Counts the whole event in bytes, header included, so a clap_event_note carries 40 here.
        uint32_t size;
        // Offset in samples from the start of the current block.
        uint32_t time;
        uint16_t space_id;
        uint16_t type;
        uint32_t flags;
    } clap_event_header_t;

    typedef struct clap_plugin_descriptor
    {
        clap_version_t clap_version;
        const char* id;
        const char* name;
        const char* vendor;
        const char* url;
        const char* manual_url;
        const char* support_url;
        const char* version;
        const char* description;
        // An array of C strings that ends with a null pointer; there is no separate count.
        const char* const* features;
    } clap_plugin_descriptor_t;

    // Declared ahead because the process callback of clap_plugin takes a pointer to it, while its
    // definition needs the buffer and event types below.
    struct clap_process;

    // A hand-made virtual table: each callback takes the plug-in itself as its first argument, in
    // place of a C++ this. The usual order is init, activate, start_processing, process,
    // stop_processing, deactivate, destroy.
    typedef struct clap_plugin
    {
        const clap_plugin_descriptor_t* desc;
        // Belongs to the plug-in, which finds its own object through it; the host leaves it alone.
        void* plugin_data;
        bool (*init) (const struct clap_plugin* plugin);
        void (*destroy) (const struct clap_plugin* plugin);
        // min_frames and max_frames bound the frames_count of later process calls, so the plug-in
        // can allocate its buffers here instead of on the audio thread.
        bool (*activate) (const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames, uint32_t max_frames);
        void (*deactivate) (const struct clap_plugin* plugin);
        bool (*start_processing) (const struct clap_plugin* plugin);
        void (*stop_processing) (const struct clap_plugin* plugin);
        void (*reset) (const struct clap_plugin* plugin);
        // Returns one of the process constants below, from processError to processSleep.
        clap_process_status (*process) (const struct clap_plugin* plugin, const struct clap_process* process);
        // The result is untyped: the caller casts it to the table that belongs to the id, so a
        // wrong pairing of id and struct compiles without complaint. Null means the extension is
        // not supported.
        const void* (*get_extension) (const struct clap_plugin* plugin, const char* id);
        void (*on_main_thread) (const struct clap_plugin* plugin);
    } clap_plugin_t;

    // The host's counterpart of clap_plugin, given to create_plugin. It has to outlive the plug-in
    // instance, which keeps calling through it.
    typedef struct clap_host
    {
        clap_version_t clap_version;
        // The way back from a C callback to the host's own object, since the callbacks receive
        // just this struct.
        void* host_data;
        const char* name;
        const char* vendor;
        const char* url;
        const char* version;
        const void* (*get_extension) (const struct clap_host* host, const char* extension_id);
        // The three requests ask for something to be done later: request_callback, for example,
        // leads to a call of the plug-in's on_main_thread.
        void (*request_restart) (const struct clap_host* host);
        void (*request_process) (const struct clap_host* host);
        void (*request_callback) (const struct clap_host* host);
    } clap_host_t;

    // Lists the plug-ins of one library. Valid indexes run from 0 to get_plugin_count minus 1, and
    // the id of a descriptor is what create_plugin expects.
    typedef struct clap_plugin_factory
    {
        uint32_t (*get_plugin_count) (const struct clap_plugin_factory* factory);
        const clap_plugin_descriptor_t* (*get_plugin_descriptor) (const struct clap_plugin_factory* factory, uint32_t index);
        // The new instance is not ready yet; its init has to succeed before other callbacks are
        // used.
        const clap_plugin_t* (*create_plugin) (const struct clap_plugin_factory* factory, const clap_host_t* host,
                                                const char* plugin_id);
    } clap_plugin_factory_t;

    // The exported starting point of a library. init comes before get_factory, and deinit comes
    // last, once the instances are gone.
    typedef struct clap_plugin_entry
    {
        clap_version_t clap_version;
        bool (*init) (const char* plugin_path);
        void (*deinit) (void);
        // Untyped like get_extension: with pluginFactoryId the result is cast to
        // clap_plugin_factory_t.
        const void* (*get_factory) (const char* factory_id);
    } clap_plugin_entry_t;

    // Starts with a header, so the same struct serves both as the transport of a block and as an
    // event inside it.
    typedef struct clap_event_transport
    {
        clap_event_header_t header;
        // Separate from header.flags. It takes the transport constants and says which of the
        // fields below hold valid values, so test the bit before reading tempo or positions.
        uint32_t flags;
        clap_beattime song_pos_beats;
        clap_sectime song_pos_seconds;
        double tempo;
        double tempo_inc;
        clap_beattime loop_start_beats;
        clap_beattime loop_end_beats;
        clap_sectime loop_start_seconds;
        clap_sectime loop_end_seconds;
        clap_beattime bar_start;
        int32_t bar_number;
        uint16_t tsig_num;
        uint16_t tsig_denom;
    } clap_event_transport_t;

    // Describes one port. Samples are in data32 or data64, each an array of channel_count pointers
    // to channels.
    typedef struct clap_audio_buffer
    {
        float** data32;
        double** data64;
        uint32_t channel_count;
        uint32_t latency;
        // One bit per channel, set when that channel holds a single value throughout the block: a
        // mask of 2 marks channel 1.
        uint64_t constant_mask;
    } clap_audio_buffer_t;

    // A list seen through callbacks, so its owner may store events as it likes and reach the
    // storage through ctx. Indexes run from 0 to size minus 1.
    typedef struct clap_input_events
    {
        void* ctx;
        uint32_t (*size) (const struct clap_input_events* list);
        const clap_event_header_t* (*get) (const struct clap_input_events* list, uint32_t index);
    } clap_input_events_t;

    typedef struct clap_output_events
    {
        void* ctx;
        // Returns false when the event was not accepted, so the result needs checking.
        bool (*try_push) (const struct clap_output_events* list, const clap_event_header_t* event);
    } clap_output_events_t;

    // Everything for one block. Inputs are const and outputs are not; the two counts give the
    // number of ports, and each buffer has its own channel count.
    typedef struct clap_process
    {
        int64_t steady_time;
        uint32_t frames_count;
        // May be null when the host has no transport to offer.
        const clap_event_transport_t* transport;
        const clap_audio_buffer_t* audio_inputs;
        clap_audio_buffer_t* audio_outputs;
        uint32_t audio_inputs_count;
        uint32_t audio_outputs_count;
        const clap_input_events_t* in_events;
        const clap_output_events_t* out_events;
    } clap_process_t;

    // In the four address fields -1 acts as a wildcard: a note off with note_id -1 and key 60 ends
    // the voices on key 60 whichever id they have.
    typedef struct clap_event_note
    {
        clap_event_header_t header;
        int32_t note_id;
        int16_t port_index;
        int16_t channel;
        int16_t key;
        double velocity;
    } clap_event_note_t;

    // Has an expression_id ahead of the address fields, so port_index is at 24 rather than at 20
    // as in clap_event_note. The two cannot be read through one another.
    typedef struct clap_event_note_expression
    {
        clap_event_header_t header;
        clap_note_expression expression_id;
        int32_t note_id;
        int16_t port_index;
        int16_t channel;
        int16_t key;
        double value;
    } clap_event_note_expression_t;

    // Shared by plain values and, with a different header type, by per-note ones: note_id,
    // port_index, channel and key narrow the target, with -1 as wildcard.
    typedef struct clap_event_param_value
    {
        clap_event_header_t header;
        clap_id param_id;
        // The pointer the plug-in put into clap_param_info for this parameter. The host hands it
        // back unchanged so that the plug-in can skip a lookup by id.
        void* cookie;
        int32_t note_id;
        int16_t port_index;
        int16_t channel;
        int16_t key;
        double value;
    } clap_event_param_value_t;

    // Marks the start or the end of a user's move; header.type tells which, as both use this
    // struct.
    typedef struct clap_event_param_gesture
    {
        clap_event_header_t header;
        clap_id param_id;
    } clap_event_param_gesture_t;

    // Has room for one short message of up to three bytes; longer ones need clap_event_midi_sysex.
    typedef struct clap_event_midi
    {
        clap_event_header_t header;
        uint16_t port_index;
        uint8_t data[3];
    } clap_event_midi_t;

    // The message bytes lie outside the event. Copying the struct copies just the pointer, so
    // whoever keeps an event must copy size bytes of buffer as well.
    typedef struct clap_event_midi_sysex
    {
        clap_event_header_t header;
        uint16_t port_index;
        const uint8_t* buffer;
        uint32_t size;
    } clap_event_midi_sysex_t;

    // Filled in by the plug-in in storage that the caller provides, which is why the texts are
    // fixed arrays and not pointers.
    typedef struct clap_param_info
    {
        clap_id id;
        clap_param_info_flags flags;
        void* cookie;
        char name[256];
        char module[1024];
        double min_value;
        double max_value;
        double default_value;
    } clap_param_info_t;

    // get_info goes by position in the list, the other parameter calls by the id found there.
    // Mixing them up compiles, as both are uint32_t.
    typedef struct clap_plugin_params
    {
        uint32_t (*count) (const clap_plugin_t* plugin);
        bool (*get_info) (const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
        bool (*get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value);
        bool (*value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                               uint32_t out_buffer_capacity);
        bool (*text_to_value) (const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                               double* out_value);
        // Exchanges parameter events without processing audio, using the same list types as
        // clap_process.
        void (*flush) (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
    } clap_plugin_params_t;

    // Calls from the plug-in to the host about its parameters; rescan takes the paramRescan
    // constants, which can be combined.
    typedef struct clap_host_params
    {
        void (*rescan) (const clap_host_t* host, clap_param_rescan_flags flags);
        void (*clear) (const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
        void (*request_flush) (const clap_host_t* host);
    } clap_host_params_t;

    // Reading may return fewer bytes than asked for, so the reader loops until 0 for the end or a
    // negative value for an error.
    typedef struct clap_istream
    {
        void* ctx;
        int64_t (*read) (const struct clap_istream* stream, void* buffer, uint64_t size);
    } clap_istream_t;

    typedef struct clap_ostream
    {
        void* ctx;
        // May accept part of the data: the writer goes on from the returned count until all is
        // written or the result is negative.
        int64_t (*write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
    } clap_ostream_t;

    typedef struct clap_plugin_state
    {
        bool (*save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
        bool (*load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
    } clap_plugin_state_t;

    typedef struct clap_host_state
    {
        void (*mark_dirty) (const clap_host_t* host);
    } clap_host_state_t;

    // port_type is a string such as portMono or portStereo and is compared by content, whereas
    // name is stored inside the struct.
    typedef struct clap_audio_port_info
    {
        clap_id id;
        char name[256];
        uint32_t flags;
        uint32_t channel_count;
        const char* port_type;
        // The id of the port on the other side that may share its buffer, or invalidId when there
        // is none.
        clap_id in_place_pair;
    } clap_audio_port_info_t;

    // Inputs and outputs are numbered separately, so index 0 exists once for each value of
    // is_input.
    typedef struct clap_plugin_audio_ports
    {
        uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
        bool (*get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
    } clap_plugin_audio_ports_t;

    typedef struct clap_host_audio_ports
    {
        bool (*is_rescan_flag_supported) (const clap_host_t* host, uint32_t flag);
        void (*rescan) (const clap_host_t* host, uint32_t flags);
    } clap_host_audio_ports_t;

    // supported_dialects is a mask and preferred_dialect a single bit of it: 3 stands for
    // noteDialectClap and noteDialectMidi together.
    typedef struct clap_note_port_info
    {
        clap_id id;
        uint32_t supported_dialects;
        uint32_t preferred_dialect;
        char name[256];
    } clap_note_port_info_t;

    typedef struct clap_plugin_note_ports
    {
        uint32_t (*count) (const clap_plugin_t* plugin, bool is_input);
        bool (*get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_note_port_info_t* info);
    } clap_plugin_note_ports_t;

    typedef struct clap_host_note_ports
    {
        uint32_t (*supported_dialects) (const clap_host_t* host);
        void (*rescan) (const clap_host_t* host, uint32_t flags);
    } clap_host_note_ports_t;

    typedef struct clap_plugin_latency
    {
        uint32_t (*get) (const clap_plugin_t* plugin);
    } clap_plugin_latency_t;

    typedef struct clap_host_latency
    {
        void (*changed) (const clap_host_t* host);
    } clap_host_latency_t;

    typedef struct clap_plugin_tail
    {
        uint32_t (*get) (const clap_plugin_t* plugin);
    } clap_plugin_tail_t;

    // api decides which union member is valid; with windowApiX11 that is x11. The members share
    // their bytes, so reading another one gives a meaningless handle.
    typedef struct clap_window
    {
        const char* api;
        union
        {
            void* cocoa;
            clap_xwnd x11;
            void* win32;
            void* ptr;
        };
    } clap_window_t;

    typedef struct clap_gui_resize_hints
    {
        bool can_resize_horizontally;
        bool can_resize_vertically;
        bool preserve_aspect_ratio;
        uint32_t aspect_ratio_width;
        uint32_t aspect_ratio_height;
    } clap_gui_resize_hints_t;

    // create comes before the calls that size, place or show the window, and destroy ends its
    // life. The api and is_floating values given to create should first pass is_api_supported.
    typedef struct clap_plugin_gui
    {
        bool (*is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
        bool (*get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
        bool (*create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
        void (*destroy) (const clap_plugin_t* plugin);
        bool (*set_scale) (const clap_plugin_t* plugin, double scale);
        bool (*get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
        bool (*can_resize) (const clap_plugin_t* plugin);
        bool (*get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
        // width and height go in as the wish and come out as the nearest size the plug-in can
        // take, ready for set_size.
        bool (*adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
        bool (*set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
        // Embeds the window in one of the host's; set_transient is the counterpart for a floating
        // window that should stay above the host's.
        bool (*set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
        bool (*set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
        void (*suggest_title) (const clap_plugin_t* plugin, const char* title);
        bool (*show) (const clap_plugin_t* plugin);
        bool (*hide) (const clap_plugin_t* plugin);
    } clap_plugin_gui_t;

    typedef struct clap_host_gui
    {
        void (*resize_hints_changed) (const clap_host_t* host);
        bool (*request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
        bool (*request_show) (const clap_host_t* host);
        bool (*request_hide) (const clap_host_t* host);
        // With was_destroyed true the window is already gone, and the host answers by calling the
        // plug-in's destroy for its gui.
        void (*closed) (const clap_host_t* host, bool was_destroyed);
    } clap_host_gui_t;

    typedef struct clap_plugin_timer_support
    {
        void (*on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
    } clap_plugin_timer_support_t;

    // register_timer writes the new id to timer_id; the host passes that id to on_timer and the
    // plug-in gives it back to unregister_timer.
    typedef struct clap_host_timer_support
    {
        bool (*register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
        bool (*unregister_timer) (const clap_host_t* host, clap_id timer_id);
    } clap_host_timer_support_t;

    typedef struct clap_host_log
    {
        void (*log) (const clap_host_t* host, clap_log_severity severity, const char* msg);
    } clap_host_log_t;

    typedef struct clap_host_thread_check
    {
        bool (*is_main_thread) (const clap_host_t* host);
        bool (*is_audio_thread) (const clap_host_t* host);
    } clap_host_thread_check_t;
}

namespace Virodad::Clap
{
inline constexpr uint32_t versionMajor = 1, versionMinor = 2, versionRevision = 10;

// The event types below have their meaning in this space alone, so check space_id before type.
inline constexpr uint16_t coreEventSpaceId = 0;
inline constexpr uint32_t eventIsLive = 1, eventDontRecord = 2;

inline constexpr uint16_t eventNoteOn = 0, eventNoteOff = 1, eventNoteChoke = 2, eventNoteEnd = 3,
                          eventNoteExpression = 4, eventParamValue = 5, eventParamMod = 6, eventParamGestureBegin = 7,
                          eventParamGestureEnd = 8, eventTransport = 9, eventMidi = 10, eventMidiSysex = 11,
                          eventMidi2 = 12;

inline constexpr int32_t noteExpressionVolume = 0, noteExpressionPan = 1, noteExpressionTuning = 2,
                         noteExpressionVibrato = 3, noteExpressionExpression = 4, noteExpressionBrightness = 5,
                         noteExpressionPressure = 6;

// Single bits to be combined: a playing transport with a valid tempo has 16 + 1 = 17.
inline constexpr uint32_t transportHasTempo = 1, transportHasBeatsTimeline = 2, transportHasSecondsTimeline = 4,
                          transportHasTimeSignature = 8, transportIsPlaying = 16, transportIsRecording = 32,
                          transportIsLoopActive = 64, transportIsWithinPreRoll = 128;

inline constexpr clap_process_status processError = 0, processContinue = 1, processContinueIfNotQuiet = 2,
                                     processTail = 3, processSleep = 4;

// The largest uint32_t, 0xFFFFFFFF, which marks the absence of an id.
inline constexpr clap_id invalidId = 4294967295u;
// Equal to the lengths of the name and module arrays above, which are written as plain numbers
// there; keep both in step.
inline constexpr int nameSize = 256, pathSize = 1024;
// Both are 2 to the power of 31, so a 64-bit position has 31 bits for the fraction.
inline constexpr int64_t beatTimeFactor = 2147483648LL, secTimeFactor = 2147483648LL;

// The values skip from 32 to 1024 and from 1024 to 32768: the bits between are not named here, so
// a plug-in may set flags these constants do not cover.
inline constexpr uint32_t paramIsStepped = 1, paramIsPeriodic = 2, paramIsHidden = 4, paramIsReadonly = 8,
                          paramIsBypass = 16, paramIsAutomatable = 32, paramIsModulatable = 1024,
                          paramRequiresProcess = 32768, paramIsEnum = 65536;

// Bits for the rescan call of clap_host_params; 3 asks for values and texts together.
inline constexpr uint32_t paramRescanValues = 1, paramRescanText = 2, paramRescanInfo = 4, paramRescanAll = 8;

inline constexpr uint32_t audioPortIsMain = 1;

inline constexpr uint32_t noteDialectClap = 1, noteDialectMidi = 2, noteDialectMidiMpe = 4, noteDialectMidi2 = 8;

inline constexpr clap_log_severity logDebug = 0, logInfo = 1, logWarning = 2, logError = 3, logFatal = 4,
                                   logHostMisbehaving = 5, logPluginMisbehaving = 6;

// Ids are matched by their characters. A plug-in has its own copy of each string, so comparing
// pointers would fail.
inline constexpr const char* pluginFactoryId = "clap.plugin-factory";
inline constexpr const char* windowApiX11 = "x11";
inline constexpr const char* extParams = "clap.params";
inline constexpr const char* extState = "clap.state";
inline constexpr const char* extAudioPorts = "clap.audio-ports";
inline constexpr const char* portMono = "mono";
inline constexpr const char* portStereo = "stereo";
inline constexpr const char* extNotePorts = "clap.note-ports";
inline constexpr const char* extLatency = "clap.latency";
inline constexpr const char* extTail = "clap.tail";
inline constexpr const char* extGui = "clap.gui";
inline constexpr const char* extTimerSupport = "clap.timer-support";
inline constexpr const char* extLog = "clap.log";
inline constexpr const char* extThreadCheck = "clap.thread-check";
} // namespace Virodad::Clap

// Layout checks against the published ABI (LP64).
#define VIRODAD_CLAP_LAYOUT(type, bytes) static_assert (sizeof (type) == (bytes), #type " size")
#define VIRODAD_CLAP_AT(type, field, at) static_assert (offsetof (type, field) == (at), #type "." #field " offset")

VIRODAD_CLAP_LAYOUT (clap_version, 12);
VIRODAD_CLAP_AT (clap_version, major, 0);
VIRODAD_CLAP_AT (clap_version, minor, 4);
VIRODAD_CLAP_AT (clap_version, revision, 8);

VIRODAD_CLAP_LAYOUT (clap_event_header, 16);
VIRODAD_CLAP_AT (clap_event_header, size, 0);
VIRODAD_CLAP_AT (clap_event_header, time, 4);
VIRODAD_CLAP_AT (clap_event_header, space_id, 8);
VIRODAD_CLAP_AT (clap_event_header, type, 10);
VIRODAD_CLAP_AT (clap_event_header, flags, 12);

// The 12 bytes of the version are followed by 4 of padding, since pointers need a multiple of 8;
// that is why init is at 16.
VIRODAD_CLAP_LAYOUT (clap_plugin_entry, 40);
VIRODAD_CLAP_AT (clap_plugin_entry, clap_version, 0);
VIRODAD_CLAP_AT (clap_plugin_entry, init, 16);
VIRODAD_CLAP_AT (clap_plugin_entry, deinit, 24);
VIRODAD_CLAP_AT (clap_plugin_entry, get_factory, 32);

VIRODAD_CLAP_LAYOUT (clap_plugin_factory, 24);
VIRODAD_CLAP_AT (clap_plugin_factory, get_plugin_count, 0);
VIRODAD_CLAP_AT (clap_plugin_factory, get_plugin_descriptor, 8);
VIRODAD_CLAP_AT (clap_plugin_factory, create_plugin, 16);

VIRODAD_CLAP_LAYOUT (clap_plugin_descriptor, 88);
VIRODAD_CLAP_AT (clap_plugin_descriptor, clap_version, 0);
VIRODAD_CLAP_AT (clap_plugin_descriptor, id, 16);
VIRODAD_CLAP_AT (clap_plugin_descriptor, name, 24);
VIRODAD_CLAP_AT (clap_plugin_descriptor, vendor, 32);
VIRODAD_CLAP_AT (clap_plugin_descriptor, url, 40);
VIRODAD_CLAP_AT (clap_plugin_descriptor, manual_url, 48);
VIRODAD_CLAP_AT (clap_plugin_descriptor, support_url, 56);
VIRODAD_CLAP_AT (clap_plugin_descriptor, version, 64);
VIRODAD_CLAP_AT (clap_plugin_descriptor, description, 72);
VIRODAD_CLAP_AT (clap_plugin_descriptor, features, 80);

// Twelve pointers of 8 bytes make 96. Two callbacks swapped by mistake would keep that size, so
// the offsets are checked one by one.
VIRODAD_CLAP_LAYOUT (clap_plugin, 96);
VIRODAD_CLAP_AT (clap_plugin, desc, 0);
VIRODAD_CLAP_AT (clap_plugin, plugin_data, 8);
VIRODAD_CLAP_AT (clap_plugin, init, 16);
VIRODAD_CLAP_AT (clap_plugin, destroy, 24);
VIRODAD_CLAP_AT (clap_plugin, activate, 32);
VIRODAD_CLAP_AT (clap_plugin, deactivate, 40);
VIRODAD_CLAP_AT (clap_plugin, start_processing, 48);
VIRODAD_CLAP_AT (clap_plugin, stop_processing, 56);
VIRODAD_CLAP_AT (clap_plugin, reset, 64);
VIRODAD_CLAP_AT (clap_plugin, process, 72);
VIRODAD_CLAP_AT (clap_plugin, get_extension, 80);
VIRODAD_CLAP_AT (clap_plugin, on_main_thread, 88);

VIRODAD_CLAP_LAYOUT (clap_host, 88);
VIRODAD_CLAP_AT (clap_host, clap_version, 0);
VIRODAD_CLAP_AT (clap_host, host_data, 16);
VIRODAD_CLAP_AT (clap_host, name, 24);
VIRODAD_CLAP_AT (clap_host, vendor, 32);
VIRODAD_CLAP_AT (clap_host, url, 40);
VIRODAD_CLAP_AT (clap_host, version, 48);
VIRODAD_CLAP_AT (clap_host, get_extension, 56);
VIRODAD_CLAP_AT (clap_host, request_restart, 64);
VIRODAD_CLAP_AT (clap_host, request_process, 72);
VIRODAD_CLAP_AT (clap_host, request_callback, 80);

// frames_count ends at 12 and transport is aligned to 16, while the two port counts share the 8
// bytes from 40 to 47.
VIRODAD_CLAP_LAYOUT (clap_process, 64);
VIRODAD_CLAP_AT (clap_process, steady_time, 0);
VIRODAD_CLAP_AT (clap_process, frames_count, 8);
VIRODAD_CLAP_AT (clap_process, transport, 16);
VIRODAD_CLAP_AT (clap_process, audio_inputs, 24);
VIRODAD_CLAP_AT (clap_process, audio_outputs, 32);
VIRODAD_CLAP_AT (clap_process, audio_inputs_count, 40);
VIRODAD_CLAP_AT (clap_process, audio_outputs_count, 44);
VIRODAD_CLAP_AT (clap_process, in_events, 48);
VIRODAD_CLAP_AT (clap_process, out_events, 56);

VIRODAD_CLAP_LAYOUT (clap_audio_buffer, 32);
VIRODAD_CLAP_AT (clap_audio_buffer, data32, 0);
VIRODAD_CLAP_AT (clap_audio_buffer, data64, 8);
VIRODAD_CLAP_AT (clap_audio_buffer, channel_count, 16);
VIRODAD_CLAP_AT (clap_audio_buffer, latency, 20);
VIRODAD_CLAP_AT (clap_audio_buffer, constant_mask, 24);

// key ends at 26 and velocity, a double, starts at 32, leaving 6 bytes of padding.
VIRODAD_CLAP_LAYOUT (clap_event_note, 40);
VIRODAD_CLAP_AT (clap_event_note, header, 0);
VIRODAD_CLAP_AT (clap_event_note, note_id, 16);
VIRODAD_CLAP_AT (clap_event_note, port_index, 20);
VIRODAD_CLAP_AT (clap_event_note, channel, 22);
VIRODAD_CLAP_AT (clap_event_note, key, 24);
VIRODAD_CLAP_AT (clap_event_note, velocity, 32);

VIRODAD_CLAP_LAYOUT (clap_event_note_expression, 40);
VIRODAD_CLAP_AT (clap_event_note_expression, header, 0);
VIRODAD_CLAP_AT (clap_event_note_expression, expression_id, 16);
VIRODAD_CLAP_AT (clap_event_note_expression, note_id, 20);
VIRODAD_CLAP_AT (clap_event_note_expression, port_index, 24);
VIRODAD_CLAP_AT (clap_event_note_expression, channel, 26);
VIRODAD_CLAP_AT (clap_event_note_expression, key, 28);
VIRODAD_CLAP_AT (clap_event_note_expression, value, 32);

// Padded twice: 4 bytes before cookie and 6 before value.
VIRODAD_CLAP_LAYOUT (clap_event_param_value, 56);
VIRODAD_CLAP_AT (clap_event_param_value, header, 0);
VIRODAD_CLAP_AT (clap_event_param_value, param_id, 16);
VIRODAD_CLAP_AT (clap_event_param_value, cookie, 24);
VIRODAD_CLAP_AT (clap_event_param_value, note_id, 32);
VIRODAD_CLAP_AT (clap_event_param_value, port_index, 36);
VIRODAD_CLAP_AT (clap_event_param_value, channel, 38);
VIRODAD_CLAP_AT (clap_event_param_value, key, 40);
VIRODAD_CLAP_AT (clap_event_param_value, value, 48);

// No padding at the end, since no member needs more than 4-byte alignment: 16 + 4 = 20.
VIRODAD_CLAP_LAYOUT (clap_event_param_gesture, 20);
VIRODAD_CLAP_AT (clap_event_param_gesture, header, 0);
VIRODAD_CLAP_AT (clap_event_param_gesture, param_id, 16);

VIRODAD_CLAP_LAYOUT (clap_event_transport, 104);
VIRODAD_CLAP_AT (clap_event_transport, header, 0);
VIRODAD_CLAP_AT (clap_event_transport, flags, 16);
VIRODAD_CLAP_AT (clap_event_transport, song_pos_beats, 24);
VIRODAD_CLAP_AT (clap_event_transport, song_pos_seconds, 32);
VIRODAD_CLAP_AT (clap_event_transport, tempo, 40);
VIRODAD_CLAP_AT (clap_event_transport, tempo_inc, 48);
VIRODAD_CLAP_AT (clap_event_transport, loop_start_beats, 56);
VIRODAD_CLAP_AT (clap_event_transport, loop_end_beats, 64);
VIRODAD_CLAP_AT (clap_event_transport, loop_start_seconds, 72);
VIRODAD_CLAP_AT (clap_event_transport, loop_end_seconds, 80);
VIRODAD_CLAP_AT (clap_event_transport, bar_start, 88);
VIRODAD_CLAP_AT (clap_event_transport, bar_number, 96);
VIRODAD_CLAP_AT (clap_event_transport, tsig_num, 100);
VIRODAD_CLAP_AT (clap_event_transport, tsig_denom, 102);

// The data ends at 21 and the size is rounded up to 24, because the header needs 4-byte alignment.
VIRODAD_CLAP_LAYOUT (clap_event_midi, 24);
VIRODAD_CLAP_AT (clap_event_midi, header, 0);
VIRODAD_CLAP_AT (clap_event_midi, port_index, 16);
VIRODAD_CLAP_AT (clap_event_midi, data, 18);

// size ends at 36, and the pointer member rounds the struct up to 40.
VIRODAD_CLAP_LAYOUT (clap_event_midi_sysex, 40);
VIRODAD_CLAP_AT (clap_event_midi_sysex, header, 0);
VIRODAD_CLAP_AT (clap_event_midi_sysex, port_index, 16);
VIRODAD_CLAP_AT (clap_event_midi_sysex, buffer, 24);
VIRODAD_CLAP_AT (clap_event_midi_sysex, size, 32);

VIRODAD_CLAP_LAYOUT (clap_input_events, 24);
VIRODAD_CLAP_AT (clap_input_events, ctx, 0);
VIRODAD_CLAP_AT (clap_input_events, size, 8);
VIRODAD_CLAP_AT (clap_input_events, get, 16);

VIRODAD_CLAP_LAYOUT (clap_output_events, 16);
VIRODAD_CLAP_AT (clap_output_events, ctx, 0);
VIRODAD_CLAP_AT (clap_output_events, try_push, 8);

// The arrays set the offsets: 16 + 256 = 272 for module and 272 + 1024 = 1296 for min_value.
VIRODAD_CLAP_LAYOUT (clap_param_info, 1320);
VIRODAD_CLAP_AT (clap_param_info, id, 0);
VIRODAD_CLAP_AT (clap_param_info, flags, 4);
VIRODAD_CLAP_AT (clap_param_info, cookie, 8);
VIRODAD_CLAP_AT (clap_param_info, name, 16);
VIRODAD_CLAP_AT (clap_param_info, module, 272);
VIRODAD_CLAP_AT (clap_param_info, min_value, 1296);
VIRODAD_CLAP_AT (clap_param_info, max_value, 1304);
VIRODAD_CLAP_AT (clap_param_info, default_value, 1312);

VIRODAD_CLAP_LAYOUT (clap_plugin_params, 48);
VIRODAD_CLAP_AT (clap_plugin_params, count, 0);
VIRODAD_CLAP_AT (clap_plugin_params, get_info, 8);
VIRODAD_CLAP_AT (clap_plugin_params, get_value, 16);
VIRODAD_CLAP_AT (clap_plugin_params, value_to_text, 24);
VIRODAD_CLAP_AT (clap_plugin_params, text_to_value, 32);
VIRODAD_CLAP_AT (clap_plugin_params, flush, 40);

VIRODAD_CLAP_LAYOUT (clap_host_params, 24);
VIRODAD_CLAP_AT (clap_host_params, rescan, 0);
VIRODAD_CLAP_AT (clap_host_params, clear, 8);
VIRODAD_CLAP_AT (clap_host_params, request_flush, 16);

VIRODAD_CLAP_LAYOUT (clap_istream, 16);
VIRODAD_CLAP_AT (clap_istream, ctx, 0);
VIRODAD_CLAP_AT (clap_istream, read, 8);

VIRODAD_CLAP_LAYOUT (clap_ostream, 16);
VIRODAD_CLAP_AT (clap_ostream, ctx, 0);
VIRODAD_CLAP_AT (clap_ostream, write, 8);

VIRODAD_CLAP_LAYOUT (clap_plugin_state, 16);
VIRODAD_CLAP_AT (clap_plugin_state, save, 0);
VIRODAD_CLAP_AT (clap_plugin_state, load, 8);

VIRODAD_CLAP_LAYOUT (clap_host_state, 8);
VIRODAD_CLAP_AT (clap_host_state, mark_dirty, 0);

// name starts at 4 and flags follows at 260 without a gap; port_type moves from 268 to 272 for its
// alignment.
VIRODAD_CLAP_LAYOUT (clap_audio_port_info, 288);
VIRODAD_CLAP_AT (clap_audio_port_info, id, 0);
VIRODAD_CLAP_AT (clap_audio_port_info, name, 4);
VIRODAD_CLAP_AT (clap_audio_port_info, flags, 260);
VIRODAD_CLAP_AT (clap_audio_port_info, channel_count, 264);
VIRODAD_CLAP_AT (clap_audio_port_info, port_type, 272);
VIRODAD_CLAP_AT (clap_audio_port_info, in_place_pair, 280);

VIRODAD_CLAP_LAYOUT (clap_plugin_audio_ports, 16);
VIRODAD_CLAP_AT (clap_plugin_audio_ports, count, 0);
VIRODAD_CLAP_AT (clap_plugin_audio_ports, get, 8);

VIRODAD_CLAP_LAYOUT (clap_host_audio_ports, 16);
VIRODAD_CLAP_AT (clap_host_audio_ports, is_rescan_flag_supported, 0);
VIRODAD_CLAP_AT (clap_host_audio_ports, rescan, 8);

// Four-byte integers and characters need no padding: 12 + 256 = 268.
VIRODAD_CLAP_LAYOUT (clap_note_port_info, 268);
VIRODAD_CLAP_AT (clap_note_port_info, id, 0);
VIRODAD_CLAP_AT (clap_note_port_info, supported_dialects, 4);
VIRODAD_CLAP_AT (clap_note_port_info, preferred_dialect, 8);
VIRODAD_CLAP_AT (clap_note_port_info, name, 12);

VIRODAD_CLAP_LAYOUT (clap_plugin_note_ports, 16);
VIRODAD_CLAP_AT (clap_plugin_note_ports, count, 0);
VIRODAD_CLAP_AT (clap_plugin_note_ports, get, 8);

VIRODAD_CLAP_LAYOUT (clap_host_note_ports, 16);
VIRODAD_CLAP_AT (clap_host_note_ports, supported_dialects, 0);
VIRODAD_CLAP_AT (clap_host_note_ports, rescan, 8);

VIRODAD_CLAP_LAYOUT (clap_plugin_latency, 8);
VIRODAD_CLAP_AT (clap_plugin_latency, get, 0);
VIRODAD_CLAP_LAYOUT (clap_host_latency, 8);
VIRODAD_CLAP_AT (clap_host_latency, changed, 0);
VIRODAD_CLAP_LAYOUT (clap_plugin_tail, 8);
VIRODAD_CLAP_AT (clap_plugin_tail, get, 0);

// The published clap_window is an api pointer followed by the handle union;
// the table we check against gives the union alone (size 8, all members at 0).
static_assert (sizeof (decltype (clap_window::x11)) == 8, "clap_window x11 handle size");
VIRODAD_CLAP_AT (clap_window, api, 0);
VIRODAD_CLAP_AT (clap_window, x11, 8);

// The three bools take one byte each, and one byte of padding puts aspect_ratio_width at 4.
VIRODAD_CLAP_LAYOUT (clap_gui_resize_hints, 12);
VIRODAD_CLAP_AT (clap_gui_resize_hints, can_resize_horizontally, 0);
VIRODAD_CLAP_AT (clap_gui_resize_hints, can_resize_vertically, 1);
VIRODAD_CLAP_AT (clap_gui_resize_hints, preserve_aspect_ratio, 2);
VIRODAD_CLAP_AT (clap_gui_resize_hints, aspect_ratio_width, 4);
VIRODAD_CLAP_AT (clap_gui_resize_hints, aspect_ratio_height, 8);

// Fifteen callbacks of 8 bytes make 120, so one left out or added shows in the size, and one out
// of place in the offsets.
VIRODAD_CLAP_LAYOUT (clap_plugin_gui, 120);
VIRODAD_CLAP_AT (clap_plugin_gui, is_api_supported, 0);
VIRODAD_CLAP_AT (clap_plugin_gui, get_preferred_api, 8);
VIRODAD_CLAP_AT (clap_plugin_gui, create, 16);
VIRODAD_CLAP_AT (clap_plugin_gui, destroy, 24);
VIRODAD_CLAP_AT (clap_plugin_gui, set_scale, 32);
VIRODAD_CLAP_AT (clap_plugin_gui, get_size, 40);
VIRODAD_CLAP_AT (clap_plugin_gui, can_resize, 48);
VIRODAD_CLAP_AT (clap_plugin_gui, get_resize_hints, 56);
VIRODAD_CLAP_AT (clap_plugin_gui, adjust_size, 64);
VIRODAD_CLAP_AT (clap_plugin_gui, set_size, 72);
VIRODAD_CLAP_AT (clap_plugin_gui, set_parent, 80);
VIRODAD_CLAP_AT (clap_plugin_gui, set_transient, 88);
VIRODAD_CLAP_AT (clap_plugin_gui, suggest_title, 96);
VIRODAD_CLAP_AT (clap_plugin_gui, show, 104);
VIRODAD_CLAP_AT (clap_plugin_gui, hide, 112);

VIRODAD_CLAP_LAYOUT (clap_host_gui, 40);
VIRODAD_CLAP_AT (clap_host_gui, resize_hints_changed, 0);
VIRODAD_CLAP_AT (clap_host_gui, request_resize, 8);
VIRODAD_CLAP_AT (clap_host_gui, request_show, 16);
VIRODAD_CLAP_AT (clap_host_gui, request_hide, 24);
VIRODAD_CLAP_AT (clap_host_gui, closed, 32);

VIRODAD_CLAP_LAYOUT (clap_plugin_timer_support, 8);
VIRODAD_CLAP_AT (clap_plugin_timer_support, on_timer, 0);
VIRODAD_CLAP_LAYOUT (clap_host_timer_support, 16);
VIRODAD_CLAP_AT (clap_host_timer_support, register_timer, 0);
VIRODAD_CLAP_AT (clap_host_timer_support, unregister_timer, 8);

VIRODAD_CLAP_LAYOUT (clap_host_log, 8);
VIRODAD_CLAP_AT (clap_host_log, log, 0);
VIRODAD_CLAP_LAYOUT (clap_host_thread_check, 16);
VIRODAD_CLAP_AT (clap_host_thread_check, is_main_thread, 0);
VIRODAD_CLAP_AT (clap_host_thread_check, is_audio_thread, 8);

#undef VIRODAD_CLAP_LAYOUT
#undef VIRODAD_CLAP_AT
