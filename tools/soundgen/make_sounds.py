#!/usr/bin/env python3
"""Makes the game's own sound effects (data/sfx/*.wav) and music (data/music/*.ogg).

Every sound is synthesised here with sox; the music is arranged note by note from sox-made
instruments, mixed, given reverb by sox and encoded by oggenc. Nothing is sampled from anywhere.

    python3 tools/soundgen/make_sounds.py [--sfx DIR] [--music DIR] [--only NAME ...]

sox runs in its repeatable mode (-R), so the noise-based sounds come out the same every time.
Effects are mono 16-bit at 22050 Hz (OpenAL places only mono sounds in the world); the looping
ones are cut so that their end runs on into their start. The menu music loops too; the game tracks
play once each.
"""

import argparse
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

RATE = 22050
MUSIC_RATE = 22050

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def sox(*args):
    subprocess.run(["sox", "-R", "-q", *[str(a) for a in args]], check=True)


EFFECTS = {"lowpass", "highpass", "bandpass", "tremolo", "fade", "pad", "phaser", "chorus", "flanger", "reverb"}


def layer_file(tmp, index, spec, rate=RATE):
    """One layer: sox synthesis and effects (spec: the words after the output file). The synthesis
    is full scale: it is turned down before the effects, whose filters would clip it."""
    words = spec.split()
    first_effect = next((i for i, w in enumerate(words) if i > 0 and w in EFFECTS), len(words))
    words[first_effect:first_effect] = ["gain", "-10"]
    path = os.path.join(tmp, "layer%d.wav" % index)
    sox("-n", "-r", rate, "-c", 1, "-e", "floating-point", "-b", 32, path, *words)
    return path


def render(out, layers, post="", tmp=None):
    """Mixes the layers (each with its own gain) and applies the post effects."""
    own_tmp = tmp is None
    tmp = tmp or tempfile.mkdtemp(prefix="plaxor-sfx-")
    files = []
    total = sum(gain for gain, _ in layers)
    for i, (gain, spec) in enumerate(layers):
        files += ["-v", "%.4f" % (gain / total), layer_file(tmp, i, spec)]
    # Mixed in floating point, so that nothing clips before the post effects set the level.
    mixed = os.path.join(tmp, "mixed.wav")
    sox(*(["-m"] if len(layers) > 1 else []), *files, "-e", "floating-point", "-b", 32, mixed)
    sox(mixed, "-e", "signed-integer", "-b", 16, out, *post.split())
    if own_tmp:
        for name in os.listdir(tmp):
            os.unlink(os.path.join(tmp, name))
        os.rmdir(tmp)


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    return data


def write_wav(path, samples, channels=1, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


def make_loop(out, seconds, layers, post="", fade=0.25):
    """A seamless loop: renders seconds + fade, then lays the extra tail over the start with a
    crossfade, so that the last sample runs on into the first."""
    tmp = tempfile.mkdtemp(prefix="plaxor-loop-")
    long_path = os.path.join(tmp, "long.wav")
    total = seconds + fade
    render(long_path, [(g, spec.replace("{len}", "%.4f" % total)) for g, spec in layers], post, tmp)
    x = read_wav(long_path)
    n = int(round(seconds * RATE))
    f = int(round(fade * RATE))
    y = array.array("h", x[:n])
    for i in range(f):
        w = i / f
        y[i] = int(round(x[i] * w + x[n + i] * (1 - w)))
    write_wav(out, y)
    for name in os.listdir(tmp):
        os.unlink(os.path.join(tmp, name))
    os.rmdir(tmp)


# ---- the effects -----------------------------------------------------------------------------------

def boom(length, cutoff, sub_from, sub_to, tail="l"):
    """An explosion: a burst of low noise with a falling sub-bass thump and a crackle."""
    return [
        (0.9, "synth %.2f brownnoise lowpass %d fade %s 0.004 %.2f %.2f" % (length, cutoff, tail, length, length - 0.01)),
        (0.7, "synth %.2f sine %d:%d fade %s 0.002 %.2f %.2f" % (length * 0.7, sub_from, sub_to, tail, length * 0.7, length * 0.7 - 0.01)),
        (0.25, "synth %.2f whitenoise lowpass 3000 fade l 0 %.2f %.2f" % (length * 0.3, length * 0.3, length * 0.3 - 0.01)),
    ]


def notes(seq, wave_type="square", note_len=0.1, extra=""):
    """Layers of notes one after another: seq is a list of frequencies (Hz)."""
    layers = []
    for i, freq in enumerate(seq):
        layers.append((1.0, "synth %.3f %s %g %s fade t 0.003 %.3f %.3f pad %.3f" % (
            note_len, wave_type, freq, extra, note_len, note_len * 0.6, i * note_len)))
    return layers


SOUNDS = {
    # Weapons: a falling laser zap, the classic and modern hits, the bouncer's spring, the triple's
    # burst, the turret's heavier zap and the grenade launcher's thump.
    "phaser.wav": ([(1.0, "synth 0.22 sawtooth 2400:320 lowpass 5000 fade q 0.002 0.22 0.16"),
                    (0.6, "synth 0.22 sine 1800:240 fade q 0.002 0.22 0.18")], "phaser 0.8 0.74 3 0.4 0.5 -t norm -2"),
    "phaser_impact.wav": ([(1.0, "synth 0.18 whitenoise bandpass 1800 1.2q fade l 0 0.18 0.17"),
                           (0.8, "synth 0.14 sine 300:90 fade l 0 0.14 0.13")], "norm -3"),
    "tink.wav": ([(1.0, "synth 0.25 sine 3520 fade l 0 0.25 0.24"),
                  (0.6, "synth 0.25 sine 5270 fade l 0 0.18 0.17"),
                  (0.3, "synth 0.02 whitenoise highpass 4000")], "norm -3"),
    "bounce.wav": ([(1.0, "synth 0.3 sine 260:900 tremolo 28 60 fade t 0.003 0.3 0.12"),
                    (0.4, "synth 0.3 square 130:450 lowpass 1500 fade t 0.003 0.3 0.12")], "norm -3"),
    "bounce_impact.wav": ([(1.0, "synth 0.16 sine 180:70 fade l 0 0.16 0.15"),
                           (0.5, "synth 0.08 brownnoise lowpass 1200 fade l 0 0.08 0.07")], "norm -3"),
    "triple.wav": (notes([1900, 1600, 1300], "sawtooth", 0.07, "lowpass 4500"), "phaser 0.8 0.7 2 0.3 0.6 -t norm -2"),
    "triple_impact.wav": ([(1.0, "synth 0.22 pinknoise bandpass 2500 0.8q fade l 0 0.22 0.21"),
                           (0.5, "synth 0.22 sine 1200:400 fade l 0 0.22 0.2")], "norm -3"),
    "turret.wav": ([(1.0, "synth 0.2 square 1100:180 lowpass 3000 fade q 0.002 0.2 0.15"),
                    (0.5, "synth 0.2 sine 700:120 fade q 0.002 0.2 0.16")], "norm -2"),
    "turret_impact.wav": ([(1.0, "synth 0.12 whitenoise bandpass 2200 2q fade l 0 0.12 0.11"),
                           (0.6, "synth 0.1 square 220:110 lowpass 1500 fade l 0 0.1 0.09")], "norm -3"),
    "grenade.wav": ([(1.0, "synth 0.35 sine 150:55 fade l 0.003 0.35 0.3"),
                     (0.6, "synth 0.2 brownnoise lowpass 700 fade l 0 0.2 0.19"),
                     (0.3, "synth 0.35 sine 600:1400 fade q 0.05 0.35 0.3")], "norm -2"),
    # Mines and spy bugs: a set-down clunk, the arming double beep and their blasts.
    "mine_deploy.wav": ([(1.0, "synth 0.12 square 190 lowpass 900 fade l 0 0.12 0.11"),
                         (0.6, "synth 0.03 whitenoise bandpass 3000 1q")], "norm -4"),
    "mine_arm.wav": (notes([880, 1320], "sine", 0.11), "norm -3"),
    "mine_explode.wav": (boom(1.3, 900, 110, 35), "norm -1"),
    "spybug_deploy.wav": (notes([2600, 3400, 2600], "sine", 0.05), "norm -5"),
    "spybug_explode.wav": ([(1.0, "synth 0.7 pinknoise lowpass 2500 fade l 0.002 0.7 0.69"),
                            (0.5, "synth 0.4 sine 300:60 fade l 0 0.4 0.39")], "norm -2"),
    "asteroid_explode.wav": (boom(1.1, 600, 80, 30) + [(0.4, "synth 1.1 brownnoise tremolo 18 80 lowpass 1500 fade l 0 1.1 1.0")], "norm -1"),
    "ship_explode.wav": (boom(1.9, 1100, 95, 25) + [(0.5, "synth 1.2 whitenoise lowpass 4000 fade l 0 1.2 1.19 pad 0.15")],
                         "reverb 30 40 60 norm -1"),
    # The ship: healing chimes, a hit, the bounces off walls, objects and shields.
    "ship_heal.wav": (notes([784, 988, 1175, 1568], "sine", 0.1, "tremolo 12 30"), "reverb 40 40 50 norm -3"),
    "ship_hit.wav": ([(1.0, "synth 0.28 square 420:180 lowpass 2200 fade l 0 0.28 0.27"),
                      (0.8, "synth 0.12 whitenoise bandpass 1500 1q fade l 0 0.12 0.11"),
                      (0.5, "synth 0.28 sine 2100 fade l 0 0.2 0.19")], "norm -2"),
    "bounce_wall.wav": ([(1.0, "synth 0.14 sine 1250 fade l 0 0.14 0.13"),
                         (0.4, "synth 0.01 whitenoise")], "norm -4"),
    "bounce_obj.wav": ([(1.0, "synth 0.14 triangle 620:480 fade l 0 0.14 0.13"),
                        (0.4, "synth 0.02 brownnoise")], "norm -4"),
    "bounce_shield.wav": ([(1.0, "synth 0.25 sine 900:1800 tremolo 40 70 fade l 0 0.25 0.24"),
                           (0.4, "synth 0.25 sine 1350:2700 fade l 0 0.25 0.24")], "norm -3"),
    # Flags: a rising fanfare for a capture, a falling pair for a drop, a bright return, an alarm
    # for a snatch.
    "flag_capture.wav": (notes([523, 659, 784], "sawtooth", 0.13, "lowpass 3000") +
                         [(1.0, "synth 0.7 sawtooth 1047 lowpass 3000 tremolo 6 20 fade t 0.005 0.7 0.45 pad 0.39"),
                          (0.7, "synth 0.7 sawtooth 659 lowpass 2500 fade t 0.005 0.7 0.45 pad 0.39"),
                          (0.6, "synth 0.7 sawtooth 784 lowpass 2500 fade t 0.005 0.7 0.45 pad 0.39")],
                         "chorus 0.7 0.9 55 0.4 0.25 2 -t reverb 40 50 60 norm -2"),
    "flag_drop.wav": (notes([659, 440], "sawtooth", 0.18, "lowpass 2000"), "reverb 30 40 40 norm -3"),
    "flag_return.wav": (notes([392, 523, 659, 784, 1047], "triangle", 0.07), "reverb 30 40 50 norm -3"),
    "flag_snatch.wav": (notes([988, 740, 988, 740], "square", 0.09, "lowpass 3000"), "norm -3"),
    # Teleporters, speed zones and force fields.
    "teleport_in.wav": ([(1.0, "synth 0.7 sine 200:2400 fade q 0.05 0.7 0.2"),
                         (0.5, "synth 0.7 pinknoise bandpass 2000 1q fade q 0.1 0.7 0.3")], "phaser 0.6 0.66 4 0.4 1.2 -s norm -2"),
    "teleport_out.wav": ([(1.0, "synth 0.7 sine 2400:200 fade q 0.02 0.7 0.3"),
                          (0.5, "synth 0.7 pinknoise bandpass 1500 1q fade q 0.05 0.7 0.4")], "phaser 0.6 0.66 4 0.4 1.2 -s norm -2"),
    "gofast.wav": ([(1.0, "synth 0.55 pinknoise bandpass 900 0.7q fade q 0.05 0.55 0.3"),
                    (0.7, "synth 0.55 sine 180:1400 fade q 0.02 0.55 0.25")], "flanger norm -2"),
    "forcefield_up.wav": ([(1.0, "synth 0.45 sawtooth 70:160 lowpass 900 fade q 0.03 0.45 0.1"),
                           (0.5, "synth 0.45 sine 140:320 tremolo 30 40 fade q 0.03 0.45 0.1")], "norm -3"),
    "forcefield_down.wav": ([(1.0, "synth 0.45 sawtooth 160:60 lowpass 900 fade q 0.01 0.45 0.25"),
                             (0.5, "synth 0.45 sine 320:120 tremolo 30 40 fade q 0.01 0.45 0.25")], "norm -3"),
    # Interface and players: the menu click, the commander map's chirps, joins and leaves.
    "boop.wav": ([(1.0, "synth 0.06 sine 660 fade h 0.003 0.06 0.04")], "norm -4"),
    "comm_up.wav": (notes([700, 1050], "sine", 0.06), "norm -4"),
    "comm_down.wav": (notes([1050, 700], "sine", 0.06), "norm -4"),
    "player_joined.wav": (notes([659, 988], "triangle", 0.14), "reverb 30 30 40 norm -3"),
    "player_left.wav": (notes([988, 659], "triangle", 0.14), "reverb 30 30 40 norm -3"),
    "achievement_earned.wav": (notes([1047, 1319, 1568, 2093], "sine", 0.09) +
                               [(0.8, "synth 0.8 sine 2093 tremolo 8 30 fade l 0 0.8 0.79 pad 0.36")],
                               "reverb 40 40 60 norm -3"),
    # Cores: a heartbeat, a panel blowing and the whole core going up.
    "core_heartbeat.wav": ([(1.0, "synth 0.16 sine 70:45 fade h 0.005 0.16 0.12"),
                            (0.8, "synth 0.16 sine 62:40 fade h 0.005 0.16 0.12 pad 0.22")], "norm -2"),
    "core_explode.wav": (boom(2.6, 1000, 90, 20) + [(0.5, "synth 1.6 whitenoise lowpass 3500 fade l 0 1.6 1.59 pad 0.3")],
                         "reverb 50 50 80 norm -1"),
    "core_panel_explode.wav": (boom(0.9, 1400, 160, 40), "norm -1"),
}

# Module loops: each runs on into its own start, so a held module hums without a click.
LOOPS = {
    "ship_turbo.wav": (1.0, [(1.0, "synth {len} brownnoise bandpass 500 0.8q"),
                             (0.5, "synth {len} sawtooth 55 lowpass 400"),
                             (0.3, "synth {len} pinknoise highpass 3000")], "tremolo 9 15 norm -3"),
    "ship_shield.wav": (1.0, [(1.0, "synth {len} sine 110"),
                              (0.6, "synth {len} sine 220"),
                              (0.3, "synth {len} square 55 lowpass 600")], "tremolo 4 40 norm -4"),
    "ship_sensor.wav": (1.0, [(1.0, "synth {len} sine 1200 tremolo 2 100"),
                              (0.4, "synth {len} sine 150")], "norm -5"),
    "ship_repair.wav": (1.0, [(1.0, "synth {len} whitenoise bandpass 2500 2q tremolo 13 90"),
                              (0.6, "synth {len} square 100 lowpass 1500 tremolo 5 50")], "norm -4"),
    "ship_cloak.wav": (1.0, [(1.0, "synth {len} pinknoise bandpass 1200 0.5q tremolo 0.5 50"),
                             (0.3, "synth {len} sine 330 tremolo 3 60")], "norm -4"),
}


# ---- the music --------------------------------------------------------------------------------------

def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


class Instruments:
    """Notes made by sox (as floats), each made once."""

    def __init__(self):
        self.cache = {}

    def note(self, kind, pitch, length):
        key = (kind, pitch, round(length, 4))
        if key in self.cache:
            return self.cache[key]
        f = midi(pitch) if pitch is not None else 0
        specs = {
            "pluck": "synth %.4f pluck %.2f fade l 0 %.4f %.4f" % (length, f, length, length * 0.3),
            "pad": "synth %.4f sawtooth %.2f sawtooth mix %.2f lowpass 1400 fade h %.4f %.4f %.4f" % (
                length, f, f * 1.004, length * 0.25, length, length * 0.35),
            "bass": "synth %.4f square %.2f lowpass 500 fade t 0.004 %.4f %.4f" % (length, f, length, length * 0.3),
            "lead": "synth %.4f triangle %.2f tremolo 5.5 20 fade t 0.01 %.4f %.4f" % (length, f, length, length * 0.4),
            "bell": "synth %.4f sine %.2f sine mix %.2f fade l 0 %.4f %.4f" % (length, f, f * 2.01, length, length * 0.9),
            "kick": "synth 0.28 sine 130:40 fade l 0 0.28 0.26",
            "snare": "synth 0.2 whitenoise gain -6 highpass 1200 fade l 0 0.2 0.19",
            "hat": "synth 0.05 whitenoise gain -6 highpass 7000 fade l 0 0.05 0.045",
        }
        out = subprocess.run(["sox", "-R", "-q", "-n", "-r", str(MUSIC_RATE), "-c", "1", "-t", "f32", "-"] +
                             specs[kind].split(), check=True, stdout=subprocess.PIPE).stdout
        data = array.array("f")
        data.frombytes(out)
        self.cache[key] = data
        return data


class Mix:
    def __init__(self, seconds):
        self.n = int(seconds * MUSIC_RATE)
        self.left = array.array("f", bytes(4 * self.n))
        self.right = array.array("f", bytes(4 * self.n))

    def add(self, samples, at, gain, pan=0.0):
        start = int(at * MUSIC_RATE)
        gl = gain * math.cos((pan + 1) * math.pi / 4) * math.sqrt(2)
        gr = gain * math.sin((pan + 1) * math.pi / 4) * math.sqrt(2)
        left, right = self.left, self.right
        end = min(self.n, start + len(samples))
        for i in range(start, end):
            v = samples[i - start]
            left[i] += v * gl
            right[i] += v * gr

    def write(self, path):
        peak = max(max(abs(v) for v in self.left), max(abs(v) for v in self.right), 1e-9)
        scale = 0.9 * 32767 / peak
        out = array.array("h", bytes(4 * self.n))
        for i in range(self.n):
            out[2 * i] = int(self.left[i] * scale)
            out[2 * i + 1] = int(self.right[i] * scale)
        write_wav(path, out, channels=2, rate=MUSIC_RATE)


def arrange(mix, inst, song, repeats=1):
    """Lays the song's bars into the mix repeats times over."""
    beat = 60.0 / song["bpm"]
    bar = 4 * beat
    t = 0.0
    for _ in range(repeats):
        for section in song["form"]:
            for chord_index, chord in enumerate(song["sections"][section]):
                root, third, fifth = chord
                drums = song.get("drums", {}).get(section, "")
                # Pad: the chord held over the bar.
                if "pad" in song["parts"]:
                    for k, p in enumerate((root + 12, third + 12, fifth + 12)):
                        mix.add(inst.note("pad", p, bar), t, 0.10, pan=(k - 1) * 0.6)
                # Bass: root on the beats (or eighths when driving).
                if "bass" in song["parts"]:
                    steps = 8 if song.get("drive") else 4
                    for s in range(steps):
                        p = root - 12 if s % 4 != 3 else fifth - 12
                        mix.add(inst.note("bass", p, bar / steps * 0.9), t + s * bar / steps, 0.22)
                # Arpeggio of plucks in sixteenths or eighths.
                if "arp" in song["parts"]:
                    pattern = song.get("arp_pattern", [0, 1, 2, 1, 0, 2, 1, 2])
                    steps = len(pattern)
                    tones = (root + 24, third + 24, fifth + 24, root + 36)
                    for s, k in enumerate(pattern):
                        mix.add(inst.note("pluck", tones[k], beat * 1.5), t + s * bar / steps, 0.2,
                                pan=0.5 if s % 2 else -0.5)
                # Lead melody: one phrase per bar from the song's melody table.
                if "lead" in song["parts"] and section in song.get("melody", {}):
                    phrase = song["melody"][section][chord_index % len(song["melody"][section])]
                    pos = 0.0
                    for step, length in phrase:
                        if step is not None:
                            mix.add(inst.note(song.get("lead_voice", "lead"), root + 24 + step, length * beat * 1.1),
                                    t + pos * beat, 0.2, pan=0.15)
                        pos += length
                for s, ch in enumerate(drums):
                    at = t + s * bar / len(drums)
                    if ch == "k":
                        mix.add(inst.note("kick", None, 0), at, 0.5)
                    elif ch == "s":
                        mix.add(inst.note("snare", None, 0), at, 0.22)
                    elif ch == "h":
                        mix.add(inst.note("hat", None, 0), at, 0.1, pan=0.3)
                    elif ch == "x":
                        mix.add(inst.note("kick", None, 0), at, 0.5)
                        mix.add(inst.note("hat", None, 0), at, 0.1, pan=0.3)
                t += bar
    return t


# Chords as (root, third, fifth) in MIDI notes around the octave below middle C.
def chord(root, minor=False):
    return (root, root + (3 if minor else 4), root + 7)


A, C, D, E, F, G = 57, 48, 50, 52, 53, 55

SONGS = {
    # The menus: slow, wide, minor, looping without end.
    "menu.ogg": {
        "bpm": 92, "loop": True,
        "parts": ["pad", "arp", "bass", "lead"],
        "lead_voice": "bell",
        "sections": {"a": [chord(A - 12, True), chord(F - 12), chord(C), chord(G - 12)],
                     "b": [chord(D, True), chord(A - 12, True), chord(F - 12), chord(E - 12)]},
        "form": ["a", "a", "b", "a"],
        "melody": {"b": [[(0, 2), (3, 1), (7, 1)], [(5, 3), (None, 1)], [(4, 2), (7, 2)], [(2, 4)]]},
        "arp_pattern": [0, 1, 2, 3, 2, 1, 2, 1],
    },
    # The game tracks: each plays once, then the next.
    "game_01_nebula_run.ogg": {
        "bpm": 128, "drive": True,
        "parts": ["pad", "arp", "bass", "lead"],
        "sections": {"i": [chord(E - 12, True), chord(C), chord(G - 12), chord(D)],
                     "v": [chord(E - 12, True), chord(C), chord(G - 12), chord(D)],
                     "c": [chord(A - 12, True), chord(E - 12, True), chord(C), chord(D)]},
        "form": ["i", "v", "v", "c", "c", "v", "c", "i"],
        "drums": {"i": "h.h.h.h.h.h.h.h.", "v": "k.h.s.h.k.khs.h.", "c": "x.h.s.h.x.xhs.hh"},
        "melody": {"c": [[(7, 1), (5, 1), (3, 1), (5, 1)], [(7, 2), (10, 2)], [(12, 1.5), (10, 0.5), (7, 2)],
                         [(5, 3), (None, 1)]]},
        "arp_pattern": [0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3],
    },
    "game_02_ion_storm.ogg": {
        "bpm": 140, "drive": True,
        "parts": ["arp", "bass", "lead", "pad"],
        "sections": {"a": [chord(D, True), chord(D, True), chord(A - 12 + 1), chord(C)],
                     "b": [chord(G - 12, True), chord(D, True), chord(A - 12 + 1), chord(A - 12)]},
        "form": ["a", "a", "b", "a", "b", "b", "a", "a"],
        "drums": {"a": "k.hsk.hsk.hsk.hs", "b": "k.s.k.s.k.s.kkss"},
        "melody": {"b": [[(0, 0.5), (3, 0.5), (7, 1), (10, 2)], [(12, 1), (10, 1), (7, 2)],
                         [(8, 1), (7, 1), (5, 2)], [(7, 4)]]},
        "arp_pattern": [0, 2, 1, 2, 0, 2, 1, 3, 0, 2, 1, 2, 0, 2, 3, 2],
    },
    "game_03_last_orbit.ogg": {
        "bpm": 110,
        "parts": ["pad", "arp", "bass", "lead"],
        "lead_voice": "lead",
        "sections": {"a": [chord(C), chord(A - 12, True), chord(F - 12), chord(G - 12)],
                     "b": [chord(F - 12), chord(G - 12), chord(E - 12, True), chord(A - 12, True)]},
        "form": ["a", "a", "b", "b", "a", "b"],
        "drums": {"a": "k...s...k.k.s...", "b": "k.h.s.h.k.h.s.hh"},
        "melody": {"a": [[(4, 1), (7, 1), (12, 2)], [(12, 1), (11, 1), (7, 2)], [(9, 2), (7, 1), (5, 1)],
                         [(7, 4)]],
                   "b": [[(0, 1), (4, 1), (7, 1), (9, 1)], [(7, 2), (4, 2)], [(7, 1), (9, 1), (7, 1), (4, 1)],
                         [(0, 4)]]},
    },
}


def make_song(out, song, tmp):
    inst = Instruments()
    beat = 60.0 / song["bpm"]
    bars = sum(len(song["sections"][s]) for s in song["form"])
    length = bars * 4 * beat
    raw = os.path.join(tmp, "mix.wav")
    wet = os.path.join(tmp, "wet.wav")
    if song.get("loop"):
        # Played twice and the second pass kept: it starts with the first pass's ringing notes and
        # reverb, so the end runs on into the start.
        mix = Mix(2 * length)
        arrange(mix, inst, song, repeats=2)
        mix.write(raw)
        sox(raw, wet, "gain", -3, "reverb", 50, 50, 90, "trim", "%.5f" % length, "%.5f" % length, "gain", "-n", -1)
    else:
        tail = 2.5
        mix = Mix(length + tail)
        arrange(mix, inst, song)
        mix.write(raw)
        sox(raw, wet, "gain", -3, "reverb", 40, 50, 70, "fade", "t", 0.02, "%.5f" % (length + tail), tail, "gain", "-n", -1)
    subprocess.run(["oggenc", "-Q", "-q", "0", "-o", out, wet], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sfx", default=os.path.join(ROOT, "data", "sfx"))
    parser.add_argument("--music", default=os.path.join(ROOT, "data", "music"))
    parser.add_argument("--only", nargs="*", help="make only these files")
    args = parser.parse_args()
    os.makedirs(args.sfx, exist_ok=True)
    os.makedirs(args.music, exist_ok=True)

    wanted = lambda name: not args.only or name in args.only
    for name, (layers, post) in sorted(SOUNDS.items()):
        if wanted(name):
            # Room for the reverb's tail, then the silence at the end trimmed off.
            render(os.path.join(args.sfx, name), layers,
                   "pad 0 0.5 " + post + " reverse silence 1 0.002 -66d reverse rate %d" % RATE)
            print("made", name)
    for name, (seconds, layers, post) in sorted(LOOPS.items()):
        if wanted(name):
            make_loop(os.path.join(args.sfx, name), seconds, layers, post)
            print("made", name)
    for name, song in sorted(SONGS.items()):
        if wanted(name):
            tmp = tempfile.mkdtemp(prefix="plaxor-music-")
            make_song(os.path.join(args.music, name), song, tmp)
            for f in os.listdir(tmp):
                os.unlink(os.path.join(tmp, f))
            os.rmdir(tmp)
            print("made", name)


if __name__ == "__main__":
    sys.exit(main())
