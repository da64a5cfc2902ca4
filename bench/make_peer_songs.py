#!/usr/bin/env python3
"""Writes the render-speed song for the two peer programs used as timing references.

    python3 bench/make_peer_songs.py TRACKS FOLDER [BARS]

Run after bench/make_render_song.py with the same arguments: it reads that
song's loops (FOLDER/loopNNN.wav) and writes the same song
  - as an LMMS project, FOLDER/song.mmp (sample tracks; LMMS's "delay" at
    250 ms with 30 % feedback at 25 % wet, its "reverbsc" at 30 % wet after it
    on every eighth track), and
  - as an Ardour session, FOLDER/ardour/song.ardour, built by Ardour's own
    headless Lua tool (ardour7-lua): stereo tracks with ACE Delay (250 ms,
    30 % feedback, 25 % wet) and ACE Reverb (30 % blend) on every eighth.
The Lua interface has no file import, so each track bounces its empty range
once (which makes the track's two mono sources and its region) and the loop's
channels are then written into those source files. Its session range is
written as a range marker and turned into the session range here.
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import wave
from xml.sax.saxutils import quoteattr

import make_render_song as song

TICKS_PER_BAR = 192  # LMMS: 48 ticks a beat in 4/4


def loop_frames():
    return int(song.RATE * song.LOOP_BARS * 4 * 60.0 / song.BPM)


def pan_of(t, tracks):
    return -0.8 + 1.6 * t / max(1, tracks - 1)


def write_lmms(tracks, folder, bars):
    gain_percent = 100.0 * 10.0 ** (-12.0 / 20.0)
    clip_ticks = song.LOOP_BARS * TICKS_PER_BAR
    out = ['<?xml version="1.0"?>', '<!DOCTYPE lmms-project>',
           '<lmms-project version="20" creator="LMMS" creatorversion="1.2.2" type="song">',
           '  <head bpm="%g" timesig_numerator="4" timesig_denominator="4" mastervol="100" masterpitch="0"/>' % song.BPM,
           '  <song>', '    <trackcontainer type="song">']
    for t in range(tracks):
        loop = quoteattr(os.path.abspath(os.path.join(folder, "loop%03d.wav" % t)))
        effects = ['          <effect name="delay" on="1" wet="0.25" gate="0" autoquit="1">',
                   '            <Delay DelayTimeSamples="0.25" FeebackAmount="0.3" LfoFrequency="2" LfoAmount="0" OutGain="0"/>',
                   '          </effect>']
        if t % 8 == 7:
            effects += ['          <effect name="reverbsc" on="1" wet="0.3" gate="0" autoquit="1">',
                        '            <ReverbSC input_gain="0" size="0.89" color="10000" output_gain="0"/>',
                        '          </effect>']
        out += ['      <track type="2" name="Track %d" muted="0" solo="0">' % (t + 1),
                '        <sampletrack vol="%.3f" pan="%.1f" fxch="0">' % (gain_percent, 100.0 * pan_of(t, tracks)),
                '          <fxchain enabled="1" numofeffects="%d">' % (2 if t % 8 == 7 else 1)]
        out += effects
        out += ['          </fxchain>', '        </sampletrack>']
        for c in range(bars // song.LOOP_BARS):
            out.append('        <sampletco pos="%d" len="%d" muted="0" src=%s/>' % (c * clip_ticks, clip_ticks, loop))
        out.append('      </track>')
    out += ['    </trackcontainer>', '  </song>', '</lmms-project>', '']
    with open(os.path.join(folder, "song.mmp"), "w") as f:
        f.write("\n".join(out))


ARDOUR_SCRIPT = r'''
local dir, tracks, frames, clips = "%(dir)s", %(tracks)d, %(frames)d, %(clips)d
assert(AudioEngine:set_backend("None (Dummy)", "", ""))
assert(AudioEngine:start(false) == 0, "the audio engine did not start")
local s = assert(create_session(dir, "song", %(rate)d), "no session made")
local list = s:new_audio_track(2, 2, nil, tracks, "Track", ARDOUR.PresentationInfo.max_order,
                               ARDOUR.TrackMode.Normal, true, false)
assert(list:size() == tracks, "tracks not made")
local function plugin(track, uri, settings)
  local p = ARDOUR.LuaAPI.new_plugin(s, uri, ARDOUR.PluginType.LV2, "")
  assert(not p:isnil(), "no plug-in " .. uri)
  assert(track:add_processor_by_index(p, -1, nil, true) == 0, "plug-in not added")
  for index, value in pairs(settings) do assert(ARDOUR.LuaAPI.set_processor_param(p, index, value)) end
end
local t = 0
for track in list:iter() do
  local pan = -0.8 + 1.6 * t / math.max(1, tracks - 1)
  local region = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), track:main_outs(), false,
                                    string.format("loop%%03d", t), false)
  assert(region, "no region bounced")
  track:playlist():add_region(region, Temporal.timepos_t(0), clips, false)
  track:gain_control():set_value(ARDOUR.DSP.dB_to_coefficient(-12), PBD.GroupControlDisposition.NoGroup)
  track:pan_azimuth_control():set_value((1 + pan) / 2, PBD.GroupControlDisposition.NoGroup)
  -- ACE Delay controls: 2 time (ms), 4 dry/wet (%%), 5 feedback (%%); ACE Reverb: 0 blend
  plugin(track, "urn:ardour:a-delay", {[2] = 250, [4] = 25, [5] = 30})
  if t %% 8 == 7 then plugin(track, "urn:ardour:a-reverb", {[0] = 0.3}) end
  t = t + 1
end
s:locations():add_range(Temporal.timepos_t(0), Temporal.timepos_t(frames * clips))
s:save_state("", false, false, false, false, false)
close_session()
'''


def write_mono_float(path, samples):
    data = struct.pack("<%df" % len(samples), *samples)
    with open(path, "wb") as f:
        # WAVE_FORMAT_IEEE_FLOAT, one channel, 32 bits
        f.write(b"RIFF" + struct.pack("<I", 4 + 26 + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHHH", 18, 3, 1, song.RATE, song.RATE * 4, 4, 32, 0))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def write_ardour(tracks, folder, bars):
    session = os.path.join(folder, "ardour")
    shutil.rmtree(session, ignore_errors=True)
    frames = loop_frames()
    script = os.path.join(folder, "ardour_session.lua")
    with open(script, "w") as f:
        f.write(ARDOUR_SCRIPT % {"dir": session, "tracks": tracks, "frames": frames,
                                 "clips": bars // song.LOOP_BARS, "rate": song.RATE})
    result = subprocess.run(["ardour7-lua", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    state = os.path.join(session, "song.ardour")
    if result.returncode != 0 or not os.path.exists(state) or "Error" in result.stdout:
        sys.exit("ardour7-lua failed (%d):\n%s" % (result.returncode, result.stdout[-2000:]))
    audio = glob.glob(os.path.join(session, "interchange", "*", "audiofiles"))
    if len(audio) != 1:
        sys.exit("no audio folder in the Ardour session")
    for t in range(tracks):
        with wave.open(os.path.join(folder, "loop%03d.wav" % t)) as w:
            if w.getnframes() != frames or w.getnchannels() != 2 or w.getsampwidth() != 2:
                sys.exit("loop%03d.wav is not the song's loop" % t)
            pcm = struct.unpack("<%dh" % (frames * 2), w.readframes(frames))
        for ch, side in enumerate("LR"):
            path = os.path.join(audio[0], "loop%03d%%%s.wav" % (t, side))
            if not os.path.exists(path):
                sys.exit("Ardour made no source " + path)
            write_mono_float(path, [v / 32768.0 for v in pcm[ch::2]])
    shutil.rmtree(os.path.join(session, "peaks"), ignore_errors=True)  # of the silent bounces
    with open(state) as f:
        text = f.read()
    text, count = re.subn(r'<Location ([^>]*?)name="range1"([^>]*?)flags="IsRangeMarker"',
                          r'<Location \1name="session"\2flags="IsSessionRange"', text)
    if count != 1:
        sys.exit("no range marker to make the session range")
    with open(state, "w") as f:
        f.write(text)


def main():
    tracks = int(sys.argv[1])
    folder = sys.argv[2]
    bars = int(sys.argv[3]) if len(sys.argv) > 3 else 64
    for t in range(tracks):
        if not os.path.exists(os.path.join(folder, "loop%03d.wav" % t)):
            sys.exit("run bench/make_render_song.py %d %s %d first" % (tracks, folder, bars))
    write_lmms(tracks, folder, bars)
    write_ardour(tracks, folder, bars)


if __name__ == "__main__":
    main()
