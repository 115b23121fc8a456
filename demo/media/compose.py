#!/usr/bin/env python3
"""The story's music, composed as notes and written as Standard MIDI Files for a General MIDI
synthesizer: a tune for the title, each place and the ending, each a melody over chords with its
accompaniment, ending where it begins so that it loops without a seam.

  python3 compose.py OUTDIR

writes OUTDIR/NAME.mid for each tune, the tune played three times over, and OUTDIR/NAME.loop, the
length of one time through in samples at 44.1 kHz. Rendering the three and keeping the middle one
gives a loop whose start has the tails of its own end in it. Each loop lasts a whole number of
0.64 s (28,224 samples: whole milliseconds and whole 64-sample blocks of the synthesizer), so the
second and third times through are rendered alike.
"""

import math
import os
import sys

RATE = 44100
DIVISION = 480  # ticks a quarter note
BLOCK = 28224  # samples: 0.64 s

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
QUALITIES = {
    "": (0, 4, 7),
    "m": (0, 3, 7),
    "7": (0, 4, 7, 10),
    "m7": (0, 3, 7, 10),
    "maj7": (0, 4, 7, 11),
    "sus2": (0, 2, 7),
    "sus4": (0, 5, 7),
    "add9": (0, 4, 7, 14),
    "6": (0, 4, 7, 9),
    "5": (0, 7),
}


def pitch_class(name):
    pc = NAMES[name[0]]
    for c in name[1:]:
        pc += 1 if c == "#" else -1
    return pc % 12


def note(name):
    """A note's MIDI number: C4 is 60."""
    i = 1
    while i < len(name) and name[i] in "#b":
        i += 1
    return pitch_class(name[:i]) + 12 * (int(name[i:]) + 1)


class Chord:
    def __init__(self, symbol, start, length):
        self.start, self.length = start, length
        body, _, over = symbol.partition("/")
        i = 1
        while i < len(body) and body[i] in "#b":
            i += 1
        self.root = pitch_class(body[:i])
        self.tones = [(self.root + t) % 12 for t in QUALITIES[body[i:]]]
        self.bass = pitch_class(over) if over else self.root

    def near(self, low, count):
        """The chord's tones upward from note low, count of them."""
        out, p = [], low
        while len(out) < count:
            if p % 12 in self.tones:
                out.append(p)
            p += 1
        return out


class Tune:
    def __init__(self, name, tempo, beats, chords):
        """chords: one word a bar, a comma between two chords sharing a bar."""
        self.name, self.tempo, self.beats = name, tempo, beats
        assert 60_000_000 % tempo == 0, name
        self.chords = []
        bars = chords.split()
        for bar, word in enumerate(bars):
            parts = word.split(",")
            for k, symbol in enumerate(parts):
                length = beats / len(parts)
                self.chords.append(Chord(symbol, bar * beats + k * length, length))
        self.bars = len(bars)
        assert self.bars % 4 == 0, name  # whole four-bar phrases
        self.length = self.bars * beats  # beats
        samples = self.length * 60 * RATE / tempo
        assert samples == int(samples) and int(samples) % BLOCK == 0, (name, samples)
        self.samples = int(samples)
        self.tracks = []  # (program, volume, pan, notes: (beat, length, pitch, velocity))

    def arch(self, beat):
        """A phrase's rise and fall over four bars, in steps of velocity: -4 to +6."""
        phrase = 4 * self.beats
        return round(10 * math.sin(math.pi * (beat % phrase) / phrase)) - 4

    def track(self, program, volume=100, pan=64):
        notes = []
        self.tracks.append((program, volume, pan, notes))
        return notes

    def bar_chords(self, first, last):
        return [c for c in self.chords if first * self.beats <= c.start < last * self.beats]

    def melody(self, program, text, first=0, volume=100, pan=64, shift=0, velocity=92):
        """text: NOTE:BEATS words (r a rest), bars between | that are checked to be whole."""
        notes = self.track(program, volume, pan)
        at = first * self.beats
        for bar in text.split("|"):
            start = at
            for word in bar.split():
                name, beats = word.split(":")
                beats = float(beats)
                if name != "r":
                    accent = 8 if (at % self.beats) == 0 else 0
                    notes.append((at, beats * 0.96, note(name) + shift,
                                  velocity + accent + self.arch(at)))
                at += beats
            if bar.strip():
                assert abs(at - start - self.beats) < 1e-9, (self.name, bar)
        assert at <= self.length + 1e-9, self.name
        return notes

    def pad(self, program, low, first=0, last=None, count=3, volume=100, pan=64, velocity=52):
        notes = self.track(program, volume, pan)
        for c in self.bar_chords(first, last or self.bars):
            for p in c.near(low, count):
                notes.append((c.start, c.length, p, velocity))
        return notes

    def bass(self, program, pattern, first=0, last=None, volume=100, pan=64, velocity=80):
        """pattern: R (the bass note), 8 (its octave), 3 or 5 (the chord's third or fifth above
        it) with their beats, through each chord."""
        notes = self.track(program, volume, pan)
        steps = [(w.split(":")[0], float(w.split(":")[1])) for w in pattern.split()]
        for c in self.bar_chords(first, last or self.bars):
            low = 36 + (c.bass - 36) % 12
            at, k = c.start, 0
            while at < c.start + c.length - 1e-9:
                what, beats = steps[k % len(steps)]
                beats = min(beats, c.start + c.length - at)
                if what in "R8":
                    pitch = low + (12 if what == "8" else 0)
                else:  # the chord's third or fifth, above the bass note
                    tone = c.tones[1] if what == "3" and len(c.tones) > 2 else (c.root + 7) % 12
                    pitch = low + (tone - c.bass) % 12
                notes.append((at, beats * 0.9, pitch, velocity + (6 if k == 0 else 0)))
                at += beats
                k += 1
        return notes

    def arpeggio(self, program, low, steps, step, first=0, last=None, volume=100, pan=64,
                 velocity=60, hold=1.0):
        """steps: indices into the chord's tones from low, one each step beats."""
        notes = self.track(program, volume, pan)
        order = [int(s) for s in steps.split()]
        for c in self.bar_chords(first, last or self.bars):
            tones = c.near(low, max(order) + 1)
            at, k = c.start, 0
            while at < c.start + c.length - 1e-9:
                accent = 8 if k % len(order) == 0 else 0
                notes.append((at, step * hold, tones[order[k % len(order)]], velocity + accent))
                at += step
                k += 1
        return notes

    def drums(self, bars, first=0, last=None, volume=100):
        """bars: {drum key: a string a bar of steps, x loud, o soft, . silent}."""
        notes = self.track(None, volume, 64)
        for bar in range(first, last or self.bars):
            for key, pattern in bars.items():
                step = self.beats / len(pattern)
                for k, c in enumerate(pattern):
                    if c != ".":
                        v = 96 if c == "x" else 64
                        notes.append((bar * self.beats + k * step, step, key, v))
        return notes


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def chunk(kind, body):
    return kind + len(body).to_bytes(4, "big") + body


def track_bytes(events):
    """events: (tick, order, bytes); note-offs (order 0) before note-ons at the same tick."""
    out, now = bytearray(), 0
    for tick, _, data in sorted(events, key=lambda e: (e[0], e[1], e[2])):
        out += vlq(tick - now) + data
        now = tick
    return bytes(out + vlq(0) + b"\xff\x2f\x00")


def smf(tune, times=3):
    tick = lambda beat: round(beat * DIVISION)
    loop = tick(tune.length)
    head = [(0, 0, b"\xff\x51\x03" + (60_000_000 // tune.tempo).to_bytes(3, "big")),
            (0, 0, bytes([0xFF, 0x58, 4, tune.beats, 2, 24, 8]))]
    tracks = [track_bytes(head)]
    channel = 0
    phrase = 4 * tune.beats
    for program, volume, pan, notes in tune.tracks:
        if program is None:
            ch = 9
        else:
            ch = channel
            channel += 1
            if channel == 9:
                channel = 10
        ev = [(0, 0, bytes([0xB0 | ch, 7, volume])), (0, 0, bytes([0xB0 | ch, 10, pan])),
              (0, 0, bytes([0xB0 | ch, 91, 0])), (0, 0, bytes([0xB0 | ch, 93, 0]))]
        if program is not None:
            ev.append((0, 0, bytes([0xC0 | ch, program])))
        # Expression swells with the phrase by about 2 dB, a step a beat; the tune's length is
        # whole phrases, so the swell too ends where it begins.
        for t in range(times if ch != 9 else 0):
            for beat in range(tune.length):
                swell = 112 + round(12 * math.sin(math.pi * (beat % phrase) / phrase))
                ev.append((t * loop + tick(beat), 0, bytes([0xB0 | ch, 11, swell])))
        for t in range(times):
            for beat, length, pitch, velocity in notes:
                on = t * loop + tick(beat)
                off = on + max(1, tick(length))
                v = max(1, min(127, velocity))
                ev.append((on, 1, bytes([0x90 | ch, pitch, v])))
                ev.append((off, 0, bytes([0x80 | ch, pitch, 0])))
        ev.append((times * loop, 2, b"\xff\x01\x00"))
        tracks.append(track_bytes(ev))
    header = chunk(b"MThd", (1).to_bytes(2, "big") + len(tracks).to_bytes(2, "big") +
                   DIVISION.to_bytes(2, "big"))
    return header + b"".join(chunk(b"MTrk", t) for t in tracks)


# General MIDI programs (numbered from 0) and drum keys.
PIANO, CELESTA, VIBES, MARIMBA, NYLON = 0, 8, 11, 12, 24
ACOUSTIC_BASS, VIOLIN, CELLO, CONTRABASS, PIZZICATO, HARP = 32, 40, 42, 43, 45, 46
STRINGS, SLOW_STRINGS, HORN, OBOE, CLARINET, FLUTE, RECORDER = 48, 49, 60, 68, 71, 73, 74
SHAKUHACHI, SHAMISEN, KOTO, TAIKO, WARM_PAD = 77, 106, 107, 116, 89
KICK, LOW_TOM, TAMBOURINE, SHAKER, HIGH_WOOD, LOW_WOOD, CLAVES = 36, 41, 54, 82, 76, 77, 75


def title():
    # A gentle theme in F: piano over harp and strings, the flute answering in the middle.
    t = Tune("bgm_title", 75, 4,
             "F C/E Dm Bb F/A Bb Gm7 C7 "
             "Bb C Am Dm Gm C F/A,Bb C7 "
             "F C/E Dm Bb F/A Bb Gm7,C7 F")
    a = ("A4:1.5 C5:0.5 F5:1 E5:1 | D5:1.5 C5:0.5 C5:2 | D5:1 F5:1 A5:1 G5:1 | F5:3 D5:1 |"
         "C5:1.5 A4:0.5 C5:1 F5:1 | G5:1.5 F5:0.5 D5:2 |")
    b = ("D5:1 F5:1 Bb5:1.5 A5:0.5 | G5:2 E5:1 G5:1 | E5:1 G5:1 C6:1.5 A5:0.5 | A5:3 F5:1 |"
         "G5:1 Bb5:1 A5:1 G5:1 | G5:1.5 F5:0.5 E5:2 | F5:1 A5:1 D6:1.5 C6:0.5 | C6:2 Bb5:1 G5:1 |")
    t.melody(PIANO, a + "Bb4:1 D5:1 F5:1 E5:1 | G5:2 E5:1 C5:1 |", 0, volume=127, velocity=100)
    t.melody(FLUTE, b, 8, volume=70)
    t.melody(PIANO, a + "Bb4:1 D5:1 G5:1 E5:1 | F5:3 r:1", 16, volume=127, velocity=100)
    t.melody(STRINGS, a + "Bb4:1 D5:1 G5:1 E5:1 | F5:3 r:1", 16, volume=60, shift=-12)
    t.arpeggio(HARP, 53, "0 1 2 3 4 3 2 1", 0.5, volume=70, pan=40)
    t.pad(STRINGS, 53, 4, volume=70, pan=88)
    t.bass(CELLO, "R:2 5:2", 0, volume=55)
    return t


def station():
    # A calm walk in C: the clarinet, then the vibraphone, over a nylon guitar and walking bass.
    t = Tune("bgm_station", 96, 4,
             ("C Am F G C Am Dm7,G7 C "
              "F G Em Am Dm G Em,A7 Dm7,G7 ") * 2)
    a = ("E5:1 G5:1 G5:1.5 E5:0.5 | A5:1 G5:1 E5:2 | F5:1 A5:1 C6:1 A5:1 | G5:3 r:1 |"
         "E5:1 G5:1 C6:1.5 B5:0.5 | A5:1 E5:1 C5:2 | D5:1 F5:1 B4:1 D5:1 | C5:3 r:1 |")
    b = ("A5:1.5 G5:0.5 F5:1 A5:1 | G5:1.5 F5:0.5 D5:2 | E5:1 G5:1 B5:1 G5:1 | A5:3 r:1 |"
         "F5:1 E5:1 D5:1 F5:1 | B5:1 A5:1 G5:2 | G5:1 E5:1 C#5:1 E5:1 |")
    t.melody(CLARINET, a + b + "D5:2 B4:1 G4:1 |", 0, velocity=88)
    t.melody(VIBES, a + b + "D5:2 F5:1 G5:1 |", 16, velocity=100, volume=127)
    t.melody(FLUTE, b + "D5:2 F5:1 G5:1 |", 24, velocity=70, volume=60, shift=12)
    t.arpeggio(NYLON, 48, "0 2 1 2 0 2 1 2", 0.5, volume=75, pan=44, hold=1.6)
    t.bass(ACOUSTIC_BASS, "R:1 3:1 5:1 3:1", volume=60)
    t.pad(SLOW_STRINGS, 55, 8, volume=55, pan=90)
    t.drums({SHAKER: "..o...o...o...o."}, 8, volume=60)
    return t


def river():
    # Flowing eighths in A minor: the harp runs on under the flute, strings below.
    t = Tune("bgm_river", 100, 4,
             ("Am F C G Am F Dm E "
              "F G Em Am Dm Am F E ") * 2)
    a = ("E5:3 C5:0.5 D5:0.5 | C5:2 A4:2 | G5:2 E5:1 D5:1 | D5:4 |"
         "E5:2 A5:1.5 G5:0.5 | F5:2 E5:1 C5:1 | D5:2 F5:1 E5:1 | B4:3 r:1 |")
    b = ("C5:1 F5:1 A5:2 | B5:1.5 A5:0.5 G5:2 | G5:1 E5:1 B4:2 | C5:1 E5:1 A5:2 |"
         "A5:1.5 G5:0.5 F5:1 D5:1 | E5:2 C5:2 | D5:1 C5:1 A4:1 C5:1 | B4:2 G#4:2 |")
    t.melody(FLUTE, a + b, 0, velocity=86)
    t.melody(OBOE, a, 16, velocity=80, volume=90)
    t.melody(FLUTE, b, 24, velocity=86)
    t.melody(VIOLIN, b, 24, velocity=60, volume=60, shift=-12)
    t.arpeggio(HARP, 45, "0 1 2 3 4 3 2 1", 0.5, volume=85, pan=36)
    t.pad(SLOW_STRINGS, 52, 0, volume=60, pan=92)
    t.bass(CELLO, "R:4", volume=56)
    return t


def street():
    # The town's street at evening: a marimba's tune in D, plucked strings on the off-beats.
    t = Tune("bgm_street", 120, 4,
             ("D Bm G A D Bm Em A "
              "G A F#m Bm G A D A ") * 2 + "D Bm G A D Bm Em A")
    a = ("F#5:1 A5:1 B5:0.5 A5:0.5 F#5:1 | D5:1 E5:1 F#5:2 | B5:1 A5:0.5 B5:0.5 D6:1 B5:1 |"
         "A5:3 r:1 | F#5:1 A5:1 D6:1 B5:1 | A5:1 F#5:1 D5:2 | E5:1 F#5:0.5 E5:0.5 D5:1 B4:1 |"
         "A4:2 C#5:1 E5:1 |")
    b = ("D5:1 G5:1 B5:1.5 A5:0.5 | A5:2 E5:2 | F#5:1 A5:1 C#6:1 A5:1 | B5:3 r:1 |"
         "G5:1 B5:1 D6:1.5 B5:0.5 | C#6:1 B5:1 A5:2 | F#5:1 E5:1 D5:1 F#5:1 | E5:3 r:1 |")
    t.melody(MARIMBA, a + b, 0, velocity=96)
    t.melody(FLUTE, a + b, 16, velocity=80, volume=85)
    t.melody(MARIMBA, b, 24, velocity=80, volume=80, shift=-12)
    t.melody(MARIMBA, a, 32, velocity=96)
    t.arpeggio(PIZZICATO, 50, "0 1 2 1", 1, volume=85, pan=40)
    t.bass(ACOUSTIC_BASS, "R:1.5 5:0.5 8:1 5:1", volume=59)
    t.drums({SHAKER: "o.o.o.o.o.o.o.o.", HIGH_WOOD: "............x...",
             TAMBOURINE: "....o.......o..."}, 0, volume=55)
    return t


def festival():
    # A pentatonic dance over drums: the koto's tune, then the flute's, over taiko and a drone.
    t = Tune("bgm_festival", 120, 4,
             ("D Em G Em Asus4 G Em D "
              "G Em,D G Em Em G,D Em,Asus4 D ") * 2 + "D Em G Em Asus4 G Em D")
    a = ("D5:1 E5:1 G5:1 A5:1 | B5:1.5 A5:0.5 G5:1 E5:1 | G5:1 A5:1 B5:1 D6:1 | B5:2 A5:2 |"
         "A5:1 B5:0.5 A5:0.5 G5:1 E5:1 | D5:1 E5:1 G5:2 | E5:1 D5:1 B4:1 D5:1 | D5:3 r:1 |")
    b = ("B5:1 D6:1 E6:1 D6:1 | B5:2 A5:2 | G5:1 A5:1 B5:1 A5:1 | G5:2 E5:2 |"
         "E5:1 G5:1 A5:1 B5:1 | D6:1.5 B5:0.5 A5:2 | G5:1 E5:1 D5:1 E5:1 | D5:3 r:1 |")
    t.melody(KOTO, a + b, 0, velocity=100, volume=127)
    t.melody(FLUTE, a + b, 16, velocity=84, volume=95)
    t.melody(SHAMISEN, a, 32, velocity=110, volume=127)
    t.melody(FLUTE, a, 32, velocity=70, volume=60, shift=12)
    t.arpeggio(KOTO, 50, "0 2 1 2", 1, volume=60, pan=36)
    t.bass(CONTRABASS, "R:2 5:2", volume=66)
    t.melody(TAIKO, ("D2:1 r:1 D2:0.5 D2:0.5 r:1 |" * 3 + "D2:0.5 D2:0.5 D2:1 D2:1 D2:1 |") * 10,
             0, volume=62, velocity=100)
    t.drums({HIGH_WOOD: "..o...o...o...o.", LOW_WOOD: "x.......x.x.....",
             TAMBOURINE: "o...o...o...o..."}, 0, volume=60)
    return t


def night():
    # Slow and soft: a piano alone over slow strings, a celesta in the second half.
    t = Tune("bgm_night", 60, 4,
             "Am F C G Am F Dm E F G Em Am Dm G Fmaj7 E")
    t.melody(PIANO, "E5:2 D5:1 C5:1 | C5:3 A4:1 | G4:1 C5:1 E5:2 | D5:4 |"
                    "E5:2 A5:1 G5:1 | F5:2 E5:1 C5:1 | D5:2 C5:1 A4:1 | B4:4 |"
                    "A4:1 C5:1 F5:2 | G5:2 D5:2 | E5:1 G5:1 B5:2 | A5:3 E5:1 |"
                    "F5:2 E5:1 D5:1 | D5:2 B4:2 | C5:1 A4:1 E5:2 | E5:2 G#4:2 |", 0, velocity=76)
    t.arpeggio(PIANO, 45, "0 1 2 1", 1, volume=70, velocity=46, hold=1.8)
    t.melody(CELESTA, "r:4 |" * 8 + "C6:2 r:2 | B5:2 r:2 | G5:2 r:2 | E6:2 r:2 |"
                      "A5:2 r:2 | G5:2 r:2 | E6:2 r:2 | B5:2 r:2 |", 0, volume=100, velocity=64)
    t.pad(SLOW_STRINGS, 52, volume=62, pan=80, velocity=48)
    t.bass(CONTRABASS, "R:4", volume=47, velocity=64)
    return t


def hill():
    # Wide and hopeful, the hill above the town: the horn in G over strings and harp.
    t = Tune("bgm_hill", 75, 4,
             "G D/F# Em C G D C D Em C G D Em C Am7 D G D/F# Em C G/B D C D")
    a = ("D5:1.5 B4:0.5 D5:1 G5:1 | F#5:2 A5:1 F#5:1 | G5:1.5 F#5:0.5 E5:1 B4:1 | C5:3 E5:1 |"
         "D5:1 G5:1 B5:1.5 A5:0.5 | A5:2 F#5:2 | G5:1 E5:1 C5:1 E5:1 | D5:3 r:1 |")
    b = ("B4:1 E5:1 G5:2 | G5:1 A5:1 G5:1 E5:1 | D5:1.5 G5:0.5 B5:2 | A5:3 F#5:1 |"
         "G5:1 B5:1 E6:1.5 D6:0.5 | C6:2 G5:2 | A5:1 G5:1 E5:1 C5:1 | D5:2 F#5:1 A5:1 |")
    t.melody(HORN, a, 0, shift=-12, velocity=90)
    t.melody(STRINGS, b, 8, volume=100, velocity=86)
    t.melody(HORN, a, 16, shift=-12, velocity=96)
    t.melody(STRINGS, a, 16, volume=70, velocity=70)
    t.arpeggio(HARP, 55, "0 1 2 3 4 5 4 3", 0.5, volume=75, pan=40)
    t.pad(STRINGS, 50, 0, volume=60, pan=90, velocity=50)
    t.bass(CONTRABASS, "R:2 5:1 R:1", volume=70)
    return t


def ending():
    # The title's theme again, slower: the strings take the tune, the piano and flute answer.
    t = Tune("bgm_ending", 60, 4,
             "F C/E Dm Bb F/A Bb Gm7 C7 Bb C Am Dm Gm C F/A,Bb C7 Bb C Dm,Bb Gm7,C7")
    t.melody(STRINGS, "A4:1.5 C5:0.5 F5:1 E5:1 | D5:1.5 C5:0.5 C5:2 | D5:1 F5:1 A5:1 G5:1 |"
                      "F5:3 D5:1 | C5:1.5 A4:0.5 C5:1 F5:1 | G5:1.5 F5:0.5 D5:2 |"
                      "Bb4:1 D5:1 F5:1 E5:1 | G5:2 E5:1 C5:1 |", 0, velocity=84)
    t.melody(FLUTE, "D5:1 F5:1 Bb5:1.5 A5:0.5 | G5:2 E5:1 G5:1 | E5:1 G5:1 C6:1.5 A5:0.5 |"
                    "A5:3 F5:1 | G5:1 Bb5:1 A5:1 G5:1 | G5:1.5 F5:0.5 E5:2 |"
                    "F5:1 A5:1 D6:1.5 C6:0.5 | C6:2 Bb5:1 G5:1 |", 8, velocity=80, volume=90)
    t.melody(PIANO, "F5:2 D5:2 | E5:2 G5:2 | A5:2 F5:2 | G5:2 E5:2 |", 16, volume=127, velocity=100)
    t.arpeggio(PIANO, 41, "0 2 4 2", 1, volume=75, velocity=52, hold=1.5)
    t.pad(SLOW_STRINGS, 53, 8, volume=70, pan=88)
    t.bass(CELLO, "R:4", volume=56)
    return t


TUNES = [title, station, river, street, festival, night, hill, ending]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for make in TUNES:
        t = make()
        with open(os.path.join(out, t.name + ".mid"), "wb") as f:
            f.write(smf(t))
        with open(os.path.join(out, t.name + ".loop"), "w") as f:
            f.write("%d\n" % t.samples)


if __name__ == "__main__":
    main()
