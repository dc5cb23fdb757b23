#!/usr/bin/env python3
r"""Builds the progression catalogue and the maker's favourites list from music theory.

    python3 tools/generate_catalogue.py --out-dir resources   writes patterns.json and vorn_favorites.txt
    python3 tools/generate_catalogue.py --check resources     exits 1 unless both files are what this writes
    python3 tools/generate_catalogue.py --report              prints what fills each mode, in C

Standard library only, no randomness, no clock, no network: the output depends on this file alone.
Before writing or comparing, the generator checks the facts the plug-in relies on (counts, the
default pattern, the browser's moods) and the musical rules below, and refuses to go on when one fails.

Every pattern is written in C, four bars of 4/4 at 96 ticks per beat (1,536 ticks), as scale degrees
of one of eight modes plus, per chord, the semitones of its notes above the chord's root.

SHAPES. A progression starts on the tonic (degree 1) and has 2, 3 or 4 chords: four chords one bar
each; three chords 2 + 1 + 1 bars, the tonic held longer; two chords two bars each. Neighbouring
chords differ, and so do the last and the first when the loop comes round, except that a four-chord
progression may end on the tonic: a cadence held across the loop (I-IV-V-I).

WHAT A PATTERN MUST DO (the rules). A pattern is judged by what sounds: its chords bar by bar in C.
  Colour. A pattern of a mode that differs from major or natural minor by one note sounds that note
     in at least one chord: dorian its major 6th (A: ii, IV, vi dim), phrygian its minor 2nd (Db: bII,
     v dim, bvii), lydian its raised 4th (F#: II, #iv dim, vii), mixolydian its minor 7th (Bb: v,
     bVII, iii dim), harmonic minor its raised 7th (B: III+, V, vii dim). Without it the chords are
     those of major or natural minor, and belong there.
  Diminished and augmented chords do their usual jobs. A diminished triad other than the tonic is
     a leading-tone chord (the next chord's root lies a semitone above its root: vii dim-I, #iv dim-V
     in lydian), the supertonic of a minor key going to the dominant (ii dim-v, ii dim-V), or a link
     in a chain of falling fifths (the chord before it a fifth above, the chord after a fifth below:
     IV-vii dim-iii). Harmonic minor's augmented III goes to the tonic (it holds the leading tone),
     to iv, or up a fourth to VI. A progression holds at most one such chord. Locrian's tonic is
     diminished: that is the mode.
  One loop, one pattern. Two patterns whose chords sound the same bar by bar, or one of them started
     on another bar (a rotation: I-IV-I-V and I-V-I-IV; I-IV-V held 2 + 1 + 1 and I-IV-V-I), or
     played twice as fast (I-IV-I-IV against I-IV), are one loop: the rotate stepper and the loop
     length already give the others. A loop belongs to one mode (see Colour).
  The form of a loop the catalogue shows first is a named one, else the two- or three-chord form,
     else the best scored (below).

FILLING THE COUNTS. Each mode offers as many patterns as the plug-in's browser expects (COUNTS). A
mode takes, for each length, first every loop that keeps the rules (best scored first); only a mode
that has taken all of those takes, in this order, the other forms of its loops (rotations and
doubled time), then loops without its colour note, then loops with a diminished chord out of its
job. Those are the only patterns that break a rule, and the report lists them. Four entries are
fixed whatever the rules say, because the plug-in names them: natural minor i-ii dim (with its
version A) and i-ii dim-i-ii dim, the i-iv with a five-note version C, and the default pattern,
natural minor i-bVI-bVII in its colour version.

SCORE (how well a progression keeps to its mode's idiom; higher first).
  - A progression musicians name (NAMED, below) ranks above the others of its mode and tier, in the
    order of the table.
  - The cadence home: the chord before the tonic (the last chord, or the one before a held tonic)
    scores by HOME_CADENCES: bVII-I in mixolydian, bII-i in phrygian, IV-i in dorian, II-I in
    lydian, V-i in harmonic minor, V-I and IV-I in major, bVII-i, v-i and iv-i in natural minor...
  - Every move of the roots, the loop's return included: up a fourth 3; a step up or down or down a
    third 2; up a fifth, up a third or a held tonic 1.
  - The mode's characteristic chord (CHARACTERISTIC_DEGREE) adds 2; a diminished or augmented chord
    other than the tonic takes 2 off.

NAMED PROGRESSIONS. The table below holds the progressions songwriters name (pop, doo-wop, rock,
film, jazz ii-V, modal vamps) in Roman numerals, lower case minor, "o" diminished, "+" augmented.
Each is in every mode where its chords are the mode's own and where it sounds the mode's colour
note. The catalogue holds every one of them in its plain version.

CHORDS (voicings). Every note comes from the mode.
  triad      the degree's 1st, 3rd and 5th, stacked in thirds from the mode.
  colour     the triad plus the key's colour tone, one note that runs through the whole progression
             as a common tone: the key's 2nd degree when that lies a whole tone above the tonic (a 9th
             over the tonic), else the key's 4th (phrygian and locrian, whose 2nd would be a minor 9th).
             A chord that already holds that note takes the key's 3rd instead, and where the 3rd would
             sit a minor 9th above the chord's root (ii in natural minor, harmonic minor and dorian) the
             tonic, which makes that chord a seventh chord.
  seventh    the degree's 1st, 3rd, 5th and 7th (the diatonic seventh chord).
  ninth      the seventh chord plus the degree's 9th. A minor 9th above a minor or diminished third
             rubs, so there the 11th is taken instead; over a major third (the dominant of harmonic
             minor) the minor 9th stays, as in a dominant 7 flat 9.

VERSIONS (quality folder and variant letter). The plain version of a progression uses triads, has no
letter and sits in the "triad" folder. Some progressions also come in other versions, lettered A, B,
C, D in this order of recipes, skipping the recipes a progression does not have:
  colour    every chord a colour chord                                     "extended"
  sevenths  every chord a seventh chord                                    "extended"
  ninths    every chord a ninth chord (the id ends in "_5n")               "five_notes"
  tonic     only the tonic chords take the colour tone, the rest stay      no folder: the chords
            triads                                                         differ in size
The VERSIONS table says which progressions have which versions: per mode and length, tiers that go
down the ranking, so the best ranked progressions get the most versions. Only loops that keep the
rules get versions, apart from the fixed natural minor entries.

MELODY CLUSTERS. One-chord patterns: a cell of 3 to 5 scale degrees sounded together over the tonic
for all four bars. "degrees" lists the cell (only the first, the tonic, is the chord's degree) and the
one interval list holds its notes above the tonic. Each mode takes cells in CLUSTER_CELLS order,
leaving out cells that only spell a triad (those are chords, not clusters) and cells whose notes
would sound as another mode (see SOUND): so no two clusters hold the same notes. A cell that spells a
four- or five-note chord shape of the plug-in's chord table is filed in that folder ("extended",
"five_notes"); the other clusters have no folder. Ids end in "_cluster".

PEDAL. One two-chord phrygian vamp holds the tonic in the bass: i, then the mode's minor triad on
degree 7 over that tonic. The second chord is written on degree 1, so its notes lie 1, 5 and 10
semitones above the root: the only interval list in the catalogue that does not start at 0.

SOUND. The mode a pattern sounds in is read from its notes over C: the first mode of SOUND_ORDER
whose scale holds every note and whose tonic triad is the pattern's first chord (clusters: every
note only). Major and natural minor come first, so a pattern without a colour note sounds as one
of them whichever mode lists it.

MOODS. Words are read from what sounds, never from the mode that lists a pattern, so the same chords
always get the same words. Each chord of the sounding mode has a word (MOODS table). The primary word
is that of the first chord after the tonic (where the progression departs to); the secondary word is
that of the last chord (where it arrives before the loop returns home). When that word is the primary
one again, or contradicts it (CONTRADICTIONS: bright Uplifting or Dreamy against Dark or Sinister,
Uplifting against Melancholic), the sounding mode's home word is taken, then its second home word.
Clusters depart to their second degree and arrive at their last; the pedal vamp counts as its moving
triad's degree. Major only uses Dreamy and Uplifting, so every major pattern has both.

IDS. <degrees><letter>_<mode>_<primary>-<secondary>, then "_cluster" for melody clusters and "_5n"
for the five-note folder.

FILE ORDER. Mode in the editor's order; then four-, three- and two-chord progressions, clusters and
the pedal; within a length the ranking (the rules kept first, see FILLING THE COUNTS); then the plain
version before its lettered ones.

FAVOURITES. The maker's list: the default pattern, then every other named progression's plain
version, mode by mode in the editor's order and within a mode in the order of the table. No locrian
progression is named, so none is a favourite.

OUTPUT. patterns.json is a JSON array with one object per line, keys in KEY_ORDER, ", " and ": "
separators, "\n" line ends and a final line end. vorn_favorites.txt holds one id per line, each
ended by "\n". Both are ASCII.
"""

import argparse
import itertools
import json
import sys
from collections import Counter
from pathlib import Path

TICKS_PER_BEAT = 96
FORM_TICKS = 16 * TICKS_PER_BEAT

# Mode key, scale steps (degree 1..7), in the editor's order.
MODES = [
    ("natural_minor", (0, 2, 3, 5, 7, 8, 10)),
    ("harmonic_minor", (0, 2, 3, 5, 7, 8, 11)),
    ("phrygian", (0, 1, 3, 5, 7, 8, 10)),
    ("major", (0, 2, 4, 5, 7, 9, 11)),
    ("dorian", (0, 2, 3, 5, 7, 9, 10)),
    ("lydian", (0, 2, 4, 6, 7, 9, 11)),
    ("mixolydian", (0, 2, 4, 5, 7, 9, 10)),
    ("locrian", (0, 1, 3, 5, 6, 8, 10)),
]
MODE_STEPS = dict(MODES)
MODE_RANK = {key: rank for rank, (key, _) in enumerate(MODES)}

# The note (semitones above the tonic) that a mode adds to major or natural minor.
COLOUR_NOTE = {"dorian": 9, "phrygian": 1, "lydian": 6, "mixolydian": 10, "harmonic_minor": 11}

# Which mode a set of notes sounds in when several scales hold it: the plain ones first.
SOUND_ORDER = ("major", "natural_minor", "mixolydian", "lydian", "dorian", "phrygian", "harmonic_minor", "locrian")

# The degree whose chord carries the mode's own sound.
CHARACTERISTIC_DEGREE = {
    "natural_minor": 6,   # bVI: the minor 6th (dorian has a major one)
    "harmonic_minor": 5,  # V: the raised leading tone
    "phrygian": 2,        # bII: the minor 2nd
    "major": 5,           # V: the leading tone (mixolydian lacks it)
    "dorian": 4,          # IV: the major 6th
    "lydian": 2,          # II: the raised 4th
    "mixolydian": 7,      # bVII: the minor 7th
    "locrian": 5,         # bV: the diminished 5th
}

# Points for the chord that leads home to the tonic, by its degree.
HOME_CADENCES = {
    "natural_minor": {7: 5, 5: 4, 4: 4, 6: 3},   # bVII-i, v-i, iv-i, bVI-i
    "harmonic_minor": {5: 6, 7: 5, 4: 2},         # V-i, vii dim-i, iv-i
    "phrygian": {2: 6, 7: 5, 4: 2},               # bII-i, bvii-i, iv-i
    "major": {5: 6, 4: 4, 7: 4},                  # V-I, IV-I, vii dim-I
    "dorian": {4: 6, 7: 4, 2: 3},                 # IV-i, bVII-i, ii-i
    "lydian": {2: 6, 7: 5, 5: 3},                 # II-I, vii-I, V-I
    "mixolydian": {7: 6, 5: 5, 4: 4},             # bVII-I, v-I, IV-I
    "locrian": {2: 6, 7: 4},                      # bII-i dim, bvii-i dim
}

MOVE_SCORE = {3: 3, 1: 2, 6: 2, 5: 2, 4: 1, 2: 1, 0: 1}   # keyed by root movement in scale steps, mod 7

# The progressions songwriters name, in Roman numerals over the tonic. Each row: what it is known as,
# then its chords. A row may hold in more than one mode; in each it must start on the tonic.
NAMED = [
    ("pop axis", "I V vi IV"),
    ("doo-wop", "I vi IV V"),
    ("jazz ii-V-I", "I ii V"),
    ("jazz turnaround", "I vi ii V"),
    ("three-chord trick", "I IV V"),
    ("pop, the fourth chord sixth", "I IV vi V"),
    ("rock and roll", "I IV V IV"),
    ("canon opening", "I V vi iii"),
    ("country and hymn", "I IV I V"),
    ("rock, falling back", "I V IV"),
    ("gospel ii-V", "I IV ii V"),
    ("plagal vamp", "I IV"),
    ("dominant vamp", "I V"),
    ("aeolian rise", "i bVI bVII"),
    ("film epic", "i bVI bIII bVII"),
    ("aeolian shuttle", "i bVII bVI bVII"),
    ("descending minor", "i bVII bVI v"),
    ("aeolian fall", "i bVII bVI"),
    ("minor pop", "i bIII bVII bVI"),
    ("minor circle of fifths", "i iv bVII bIII"),
    ("minor three-chord", "i iv v"),
    ("minor pop, rising", "i bIII bVII iv"),
    ("aeolian vamp", "i bVII"),
    ("minor plagal vamp", "i iv"),
    ("minor cadence", "i iv V i"),
    ("jazz minor ii-V-i", "i iio V"),
    ("minor, sixth to dominant", "i bVI V"),
    ("minor dominant vamp", "i V"),
    ("minor turnaround", "i bVI iio V"),
    ("minor ballad", "i iv bVI V"),
    ("minor ballad, sixth first", "i bVI iv V"),
    ("phrygian vamp", "i bII"),
    ("phrygian shuttle", "i bII bIII bII"),
    ("phrygian descent", "i bvii bVI bII"),
    ("phrygian fall", "i bIII bII"),
    ("phrygian climb", "i bII bIII iv"),
    ("phrygian minor seventh vamp", "i bvii"),
    ("dorian vamp", "i IV"),
    ("dorian second vamp", "i ii"),
    ("dorian rock", "i bVII IV"),
    ("dorian pop", "i bIII bVII IV"),
    ("dorian climb", "i ii bIII IV"),
    ("dorian rise", "i bIII IV"),
    ("dorian shuttle", "i IV i bVII"),
    ("lydian vamp", "I II"),
    ("lydian shuttle", "I II iii II"),
    ("lydian rise", "I II iii"),
    ("lydian to the dominant", "I II V"),
    ("mixolydian cadence", "I bVII IV I"),
    ("rock, flat seven", "I bVII IV"),
    ("mixolydian vamp", "I bVII"),
    ("mixolydian rock shuttle", "I IV bVII IV"),
    ("mixolydian climb", "I IV bVII"),
    ("mixolydian plagal shuttle", "I IV I bVII"),
    ("mixolydian minor dominant vamp", "I v"),
]

# Mood word of the chord on each degree 1..7 of the sounding mode, then the home word and the second
# home word. For example in natural minor: ii dim Mysterious, III Cinematic, iv Dark, v Melancholic,
# bVI Emotional, bVII Uplifting (the lift towards the relative major); harmonic minor's augmented III
# Dreamy, its V Cinematic and its vii dim Sinister; phrygian's bII Mysterious; the dorian IV Uplifting.
MOODS = {
    "natural_minor": (("Melancholic", "Mysterious", "Cinematic", "Dark", "Melancholic", "Emotional", "Uplifting"), "Moody", "Dark"),
    "harmonic_minor": (("Melancholic", "Mysterious", "Dreamy", "Dark", "Cinematic", "Emotional", "Sinister"), "Moody", "Dark"),
    "phrygian": (("Dark", "Mysterious", "Cinematic", "Moody", "Sinister", "Dreamy", "Melancholic"), "Dark", "Mysterious"),
    "major": (("Uplifting", "Dreamy", "Dreamy", "Uplifting", "Uplifting", "Dreamy", "Dreamy"), "Dreamy", "Uplifting"),
    "dorian": (("Moody", "Melancholic", "Cinematic", "Uplifting", "Melancholic", "Mysterious", "Emotional"), "Moody", "Dreamy"),
    "lydian": (("Uplifting", "Dreamy", "Emotional", "Mysterious", "Uplifting", "Emotional", "Cinematic"), "Dreamy", "Uplifting"),
    "mixolydian": (("Uplifting", "Emotional", "Mysterious", "Uplifting", "Moody", "Emotional", "Cinematic"), "Uplifting", "Cinematic"),
    "locrian": (("Sinister", "Dark", "Moody", "Dark", "Mysterious", "Cinematic", "Melancholic"), "Sinister", "Dark"),
}

# Words that cannot describe one pattern together.
CONTRADICTIONS = {
    frozenset(pair) for pair in (("Uplifting", "Dark"), ("Uplifting", "Sinister"), ("Uplifting", "Melancholic"),
                                 ("Dreamy", "Dark"), ("Dreamy", "Sinister"))
}

# Chord shapes by size, as in the plug-in's root-detection table (sixths and added-note chords included).
FOUR_NOTE_SHAPES = {
    (0, 4, 7, 11), (0, 4, 7, 10), (0, 3, 7, 10), (0, 3, 6, 10), (0, 3, 6, 9), (0, 3, 7, 11), (0, 4, 8, 10),
    (0, 4, 8, 11), (0, 4, 7, 9), (0, 3, 7, 9), (0, 2, 4, 7), (0, 2, 3, 7),
}
FIVE_NOTE_SHAPES = {(0, 2, 4, 7, 11), (0, 2, 4, 7, 10), (0, 2, 3, 7, 10)}
TRIAD_SHAPES = {(0, 4, 7), (0, 3, 7), (0, 3, 6), (0, 4, 8), (0, 2, 7), (0, 5, 7)}

# How many patterns a mode offers: melody clusters, then plain two-, three- and four-chord
# progressions (taken as FILLING THE COUNTS says).
COUNTS = {
    "natural_minor": (7, 6, 22, 146),
    "harmonic_minor": (3, 3, 12, 19),
    "phrygian": (4, 2, 16, 22),
    "major": (6, 6, 25, 162),
    "dorian": (5, 5, 21, 136),
    "lydian": (5, 5, 22, 140),
    "mixolydian": (5, 5, 21, 136),
    "locrian": (3, 6, 30, 165),
}

# Versions beyond the plain one. Per mode, tiers of (chord count, number of progressions, recipes):
# the tiers of one chord count go down that length's ranking, each taking the next progressions.
# Recipe codes: c colour, s sevenths, n ninths, t tonic colour.
VERSIONS = {
    "natural_minor": [(2, 3, "c"), (3, 3, "csn"), (3, 4, "cn"), (4, 3, "csn"), (4, 3, "cn")],
    "harmonic_minor": [(2, 1, "cn"), (3, 1, "cs")],
    "phrygian": [(2, 1, "cn"), (3, 1, "cn")],
    "major": [(2, 1, "csn"), (3, 1, "csnt"), (3, 1, "cst")],
    "dorian": [(2, 1, "csn"), (2, 1, "c"), (3, 2, "csn"), (3, 1, "cs"), (3, 1, "cn"), (3, 1, "c")],
    "lydian": [(2, 1, "csn"), (2, 1, "c"), (3, 1, "csn"), (3, 1, "cs"), (3, 1, "cn")],
    "mixolydian": [(2, 1, "csn"), (2, 1, "c"), (3, 2, "csn"), (3, 1, "cs"), (3, 2, "cn"), (3, 1, "c")],
    "locrian": [(2, 1, "cn"), (3, 1, "cs"), (4, 1, "c")],
}

# Recipes in letter order, with their codes and quality folders.
RECIPES = (("colour", "c", "extended"), ("sevenths", "s", "extended"), ("ninths", "n", "five_notes"), ("tonic", "t", None))

# Melodic cells for clusters, in the order they are taken.
CLUSTER_CELLS = [
    (1, 2, 5),         # the tonic, its neighbour above and the fifth
    (1, 5, 6),         # the fifth and the 6th that leans on it
    (1, 2, 3, 5, 7),   # the whole tonic ninth at once
    (1, 4, 5),         # the fourth beside the fifth
    (1, 5, 7),         # the fifth and the 7th below the octave
    (1, 3, 5, 7),      # the tonic seventh spread as a cloud
    (1, 2, 4, 5),      # a pentatonic-like cell
    (1, 3, 4, 5),
    (1, 4, 5, 6),
    (1, 2, 3, 5),      # the tonic with its 9th
    (1, 3, 5, 6),      # the tonic with its 6th
    (1, 3, 6),         # third and sixth over the tonic
    (1, 2, 3),         # the first three steps of the scale
    (1, 3, 7),
    (1, 6, 7),
    (1, 2, 6),
    (1, 3, 4),
    (1, 2, 7),
    (1, 3, 6, 7),      # the 6th and 7th over a third: a thirteenth cloud
    (1, 2, 3, 6),
    (1, 3, 4, 6),
    (1, 3, 4, 7),
    (1, 2, 3, 7),
    (1, 4, 6, 7),
]

# The processor's default selection: natural minor i - VI - VII in its colour version.
DEFAULT_ID = "167A_natural_minor_Emotional-Uplifting"

# Entries the plug-in names, kept whatever the rules say, with the versions they must have.
FIXED = {
    ("natural_minor", (1, 6, 7)): "csnt",
    ("natural_minor", (1, 4)): "csn",
    ("natural_minor", (1, 2)): "c",
    ("natural_minor", (1, 2, 1, 2)): "",
}

LENGTHS = {1: (1536,), 2: (768, 768), 3: (768, 384, 384), 4: (384, 384, 384, 384)}

# Tiers of FILLING THE COUNTS, in the order a mode takes them.
KEEPS_RULES, OTHER_FORM, NO_COLOUR, NO_COLOUR_OTHER_FORM, DIMINISHED_OUT_OF_JOB, DIMINISHED_OTHER_FORM = range(6)
TIER_NAMES = ("keeps the rules", "another form of a loop", "no colour note", "no colour note, another form",
              "diminished chord out of its job", "diminished chord out of its job, another form")


# ------------------------------------------------------------------------------------------------
# Chords


def stacked(steps, degree, offsets):
    """Semitones above the root of the scale notes that lie the given numbers of degrees above it."""
    root = steps[degree - 1]
    result = []
    for k in offsets:
        index = degree - 1 + k
        result.append(steps[index % 7] + 12 * (index // 7) - root)
    return result


def triad(steps, degree):
    return sorted(stacked(steps, degree, (0, 2, 4)))


def triad_kind(steps, degree):
    kinds = {(0, 4, 7): "major", (0, 3, 7): "minor", (0, 3, 6): "diminished", (0, 4, 8): "augmented"}
    return kinds[tuple(triad(steps, degree))]


def sounding_notes(steps, degree):
    return {(steps[degree - 1] + i) % 12 for i in triad(steps, degree)}


def colour_chord(steps, degree):
    chord = triad(steps, degree)
    root = steps[degree - 1]
    held = {(root + i) % 12 for i in chord}
    colour = 2 if steps[1] == 2 else 4
    tone = steps[colour - 1]
    if tone in held:
        tone = steps[2]                 # the key's 3rd
        if (tone - root) % 12 == 1:     # would be a minor 9th over the root: the tonic makes a 7th chord
            tone = steps[0]
    if tone in held:
        raise SystemExit("no colour tone for degree %d of %s" % (degree, steps))
    return sorted(chord + [(tone - root) % 12])


def seventh_chord(steps, degree):
    return sorted(stacked(steps, degree, (0, 2, 4, 6)))


def ninth_chord(steps, degree):
    chord = stacked(steps, degree, (0, 2, 4, 6))
    ninth = stacked(steps, degree, (8,))[0] % 12
    if ninth == 1 and chord[1] == 3:
        ninth = stacked(steps, degree, (3,))[0]     # the 11th instead of a minor 9th over a minor third
    return sorted(chord + [ninth])


def voice(steps, degrees, recipe):
    if recipe == "triads":
        return [triad(steps, d) for d in degrees]
    if recipe == "colour":
        return [colour_chord(steps, d) for d in degrees]
    if recipe == "sevenths":
        return [seventh_chord(steps, d) for d in degrees]
    if recipe == "ninths":
        return [ninth_chord(steps, d) for d in degrees]
    if recipe == "tonic":
        return [colour_chord(steps, d) if d == 1 else triad(steps, d) for d in degrees]
    raise ValueError(recipe)


# ------------------------------------------------------------------------------------------------
# Named progressions

NUMERALS = {"I": 0, "II": 2, "III": 4, "IV": 5, "V": 7, "VI": 9, "VII": 11}


def parse_numeral(text):
    """(semitones of the root above the tonic, triad kind) of one Roman numeral such as bVI or iio."""
    shift = 0
    while text[0] in "b#":
        shift += -1 if text[0] == "b" else 1
        text = text[1:]
    suffix = ""
    if text[-1] in "o+":
        suffix, text = text[-1], text[:-1]
    kind = {"o": "diminished", "+": "augmented"}.get(suffix, "major" if text.isupper() else "minor")
    return (NUMERALS[text.upper()] + shift) % 12, kind


def named_degrees(mode, numerals):
    """The degrees of a named progression in a mode, or None where its chords are not the mode's."""
    steps = MODE_STEPS[mode]
    degrees = []
    for root, kind in (parse_numeral(n) for n in numerals.split()):
        if root not in steps or triad_kind(steps, steps.index(root) + 1) != kind:
            return None
        degrees.append(steps.index(root) + 1)
    return tuple(degrees)


def named_in(mode):
    """The named progressions of a mode, in table order: chords of the mode that sound its colour."""
    found = []
    for name, numerals in NAMED:
        degrees = named_degrees(mode, numerals)
        if degrees is not None and degrees[0] == 1 and has_colour(mode, degrees):
            found.append((name, degrees))
    return found


# ------------------------------------------------------------------------------------------------
# The rules


def has_colour(mode, degrees):
    if mode not in COLOUR_NOTE:
        return True
    steps = MODE_STEPS[mode]
    return any(COLOUR_NOTE[mode] in sounding_notes(steps, d) for d in degrees)


def is_unstable(steps, degree):
    return degree != 1 and triad_kind(steps, degree) in ("diminished", "augmented")


def does_its_job(steps, degrees, i):
    """Whether the diminished or augmented chord at position i moves as such chords usually do."""
    n = len(degrees)
    here, after, before = degrees[i], degrees[(i + 1) % n], degrees[(i - 1) % n]
    if triad_kind(steps, here) == "augmented":
        return after in (1, 4, 6)
    leading_tone = (steps[after - 1] - steps[here - 1]) % 12 == 1
    minor_supertonic = here == 2 and after == 5 and triad_kind(steps, 1) == "minor"
    falling_fifths = (after - here) % 7 == 3 and (here - before) % 7 == 3
    return leading_tone or minor_supertonic or falling_fifths


def uses_unstable_chords_well(mode, degrees):
    steps = MODE_STEPS[mode]
    unstable = [i for i, d in enumerate(degrees) if is_unstable(steps, d)]
    if len({degrees[i] for i in unstable}) > 1:
        return False
    return all(does_its_job(steps, degrees, i) for i in unstable)


def is_progression_shape(degrees):
    n = len(degrees)
    for i in range(n):
        held_cadence = n == 4 and i == n - 1 and degrees[i] == 1
        if degrees[i] == degrees[(i + 1) % n] and not held_cadence:
            return False
    return True


def bar_by_bar(degrees):
    """The chord of each of the four bars."""
    d = list(degrees)
    if len(d) == 2:
        return (d[0], d[0], d[1], d[1])
    if len(d) == 3:
        return (d[0], d[0], d[1], d[2])
    return tuple(d)


def loop_of(degrees):
    """One key for every form of a loop: its rotations and its doubled-time copy."""
    bars = bar_by_bar(degrees)
    if len(degrees) == 4 and bars[0] == bars[2] and bars[1] == bars[3]:
        bars = (bars[0], bars[0], bars[1], bars[1])
    return min(bars[i:] + bars[:i] for i in range(4))


# ------------------------------------------------------------------------------------------------
# Ranking


def score(mode, degrees):
    steps = MODE_STEPS[mode]
    n = len(degrees)
    total = sum(MOVE_SCORE[(degrees[(i + 1) % n] - degrees[i]) % 7] for i in range(n))
    home = degrees[-2] if degrees[-1] == 1 else degrees[-1]
    total += HOME_CADENCES[mode].get(home, 0)
    if CHARACTERISTIC_DEGREE[mode] in degrees:
        total += 2
    if any(is_unstable(steps, d) for d in degrees):
        total -= 2
    return total


def rank_key(mode, degrees, named):
    if degrees in named:
        return (0, named.index(degrees), ())
    return (1, -score(mode, degrees), degrees)


def ranked_candidates(mode):
    """Every progression of the mode with its tier (FILLING THE COUNTS), best first per length."""
    named = [d for _, d in named_in(mode)]
    by_loop = {}
    for n in (2, 3, 4):
        for rest in itertools.product(range(1, 8), repeat=n - 1):
            degrees = (1,) + rest
            if is_progression_shape(degrees):
                by_loop.setdefault(loop_of(degrees), []).append(degrees)

    tiers = {}
    for forms in by_loop.values():
        first = min(forms, key=lambda d: (d not in named, len(d) == 4, rank_key(mode, d, named)))
        for degrees in forms:
            if not uses_unstable_chords_well(mode, degrees):
                tier = DIMINISHED_OUT_OF_JOB
            elif not has_colour(mode, degrees):
                tier = NO_COLOUR
            else:
                tier = KEEPS_RULES
            tiers[degrees] = tier + (0 if degrees == first else 1)

    ranked = {}
    for degrees, tier in tiers.items():
        ranked.setdefault(len(degrees), []).append(degrees)
    for n in ranked:
        ranked[n].sort(key=lambda d: (tiers[d], rank_key(mode, d, named)))
    return ranked, tiers


# ------------------------------------------------------------------------------------------------
# Sound and moods


def sounding_mode(notes, tonic_triad):
    for mode in SOUND_ORDER:
        steps = MODE_STEPS[mode]
        if notes <= set(steps) and (tonic_triad is None or {(i) % 12 for i in triad(steps, 1)} == tonic_triad):
            return mode
    raise SystemExit("no mode holds %s" % sorted(notes))


def progression_sound(mode, degrees):
    """The mode the chords sound in, and the chords as degrees of that mode."""
    steps = MODE_STEPS[mode]
    notes = set()
    for d in degrees:
        notes |= sounding_notes(steps, d)
    heard = sounding_mode(notes, sounding_notes(steps, 1))
    heard_steps = MODE_STEPS[heard]
    return heard, tuple(heard_steps.index(steps[d - 1]) + 1 for d in degrees)


def mood_pair(mode, departure, arrival):
    words, home, second_home = MOODS[mode]
    primary = words[departure - 1]
    for secondary in (words[arrival - 1], home, second_home):
        if secondary != primary and frozenset((primary, secondary)) not in CONTRADICTIONS:
            return primary, secondary
    raise SystemExit("no second mood word for %s departing to %d" % (mode, departure))


def progression_moods(mode, degrees):
    heard, heard_degrees = progression_sound(mode, degrees)
    departure = [d for d in heard_degrees if d != 1][0]
    return mood_pair(heard, departure, heard_degrees[-1])


# ------------------------------------------------------------------------------------------------
# Entries


def make_entry(mode, degrees, letter, folder, chords, moods, rank, tier, cluster=False):
    digits = "".join(str(d) for d in degrees)
    primary, secondary = moods
    ident = "%s%s_%s_%s-%s" % (digits, letter or "", mode, primary, secondary)
    if cluster:
        ident += "_cluster"
    if folder == "five_notes":
        ident += "_5n"
    return {
        "id": ident,
        "mode": mode,
        "filenameDegrees": digits,
        "variantLetter": letter,
        "primaryDescriptor": primary,
        "secondaryDescriptor": secondary,
        "qualityFolder": folder,
        "chordCount": len(chords),
        "degrees": list(degrees),
        "chordIntervals": [list(c) for c in chords],
        "chordDurationsTicks": list(LENGTHS[len(chords)]),
        "key": "C",
        "isMelodyCluster": cluster,
        "_rank": rank,
        "_tier": tier,
    }


def progression_entries(mode, degrees, codes, rank, tier):
    steps = MODE_STEPS[mode]
    moods = progression_moods(mode, degrees)
    entries = [make_entry(mode, degrees, None, "triad", voice(steps, degrees, "triads"), moods, rank, tier)]
    versions = [(recipe, folder) for recipe, code, folder in RECIPES if code in codes]
    for letter, (recipe, folder) in zip("ABCD", versions):
        entries.append(make_entry(mode, degrees, letter, folder, voice(steps, degrees, recipe), moods, rank, tier))
    return entries


def cluster_entries(mode, count):
    steps = MODE_STEPS[mode]
    entries = []
    for cell in CLUSTER_CELLS:
        notes = tuple(steps[d - 1] for d in cell)
        if notes in TRIAD_SHAPES or sounding_mode(set(notes), None) != mode:
            continue
        folder = "five_notes" if notes in FIVE_NOTE_SHAPES else "extended" if notes in FOUR_NOTE_SHAPES else None
        heard = sounding_mode(set(notes), None)
        entries.append(make_entry(mode, cell, None, folder, [notes], mood_pair(heard, cell[1], cell[-1]), len(entries),
                                  KEEPS_RULES, cluster=True))
        if len(entries) == count:
            return entries
    raise SystemExit("not enough cluster cells for " + mode)


def pedal_entry():
    mode = "phrygian"
    steps = MODE_STEPS[mode]
    upper = sorted(steps[(6 + k) % 7] for k in (0, 2, 4))   # the 7th-degree triad, over the tonic bass
    return make_entry(mode, (1, 1), None, "triad", [triad(steps, 1), upper], mood_pair(mode, 7, 7), 0, KEEPS_RULES)


def version_plan(mode, chord_count):
    plan = []
    for count, number, codes in VERSIONS[mode]:
        if count == chord_count:
            plan.extend([codes] * number)
    return plan


def file_order(entry):
    length = entry["chordCount"] if not entry["isMelodyCluster"] else 1
    pedal = entry["degrees"] == [1, 1]
    return (MODE_RANK[entry["mode"]], pedal, -length, entry["_rank"], entry["variantLetter"] or "")


def chosen_progressions(mode):
    """Per length, the progressions the mode offers, best first, with their tiers."""
    ranked, tiers = ranked_candidates(mode)
    _, twos, threes, fours = COUNTS[mode]
    chosen = {}
    for chord_count, number in ((2, twos), (3, threes), (4, fours)):
        fixed = [d for (m, d) in FIXED if m == mode and len(d) == chord_count]
        rest = [d for d in ranked[chord_count] if d not in fixed]
        if len(rest) + len(fixed) < number:
            raise SystemExit("%s has only %d progressions of %d chords" % (mode, len(rest) + len(fixed), chord_count))
        picks = rest[:number - len(fixed)] + fixed
        chosen[chord_count] = sorted(picks, key=ranked[chord_count].index)

    taken = {d for picks in chosen.values() for d in picks}
    breaks_a_rule = any(tiers[d] != KEEPS_RULES for d in taken if (mode, d) not in FIXED)
    left_out = [d for d, tier in tiers.items() if tier == KEEPS_RULES and d not in taken]
    if breaks_a_rule and left_out:
        raise SystemExit("%s breaks a rule while it leaves out %s" % (mode, left_out[:3]))
    return chosen, tiers


def build_catalogue():
    entries = []
    for mode, _ in MODES:
        entries.extend(cluster_entries(mode, COUNTS[mode][0]))
        chosen, tiers = chosen_progressions(mode)
        for chord_count, picks in chosen.items():
            plan = version_plan(mode, chord_count)
            versioned = [d for d in picks if (mode, d) not in FIXED]
            for rank, degrees in enumerate(picks):
                if (mode, degrees) in FIXED:
                    codes = FIXED[(mode, degrees)]
                else:
                    place = versioned.index(degrees)
                    codes = plan[place] if place < len(plan) else ""
                    if codes and tiers[degrees] != KEEPS_RULES:
                        raise SystemExit("%s %s: versions for a pattern that breaks a rule" % (mode, degrees))
                entries.extend(progression_entries(mode, degrees, codes, rank, tiers[degrees]))
    entries.append(pedal_entry())
    entries.sort(key=file_order)
    return entries


def build_favourites(entries):
    plain = {(e["mode"], tuple(e["degrees"])): e["id"]
             for e in entries if not e["isMelodyCluster"] and e["variantLetter"] is None}
    default = next(e for e in entries if e["id"] == DEFAULT_ID)
    ids = [DEFAULT_ID]
    for mode, _ in MODES:
        for _, degrees in named_in(mode):
            if (mode, list(degrees)) != (default["mode"], default["degrees"]):
                ids.append(plain[(mode, degrees)])
    return ids


# ------------------------------------------------------------------------------------------------
# Facts the plug-in, its browser and its tests rely on

EXPECTED_MODES = {"natural_minor": 224, "major": 209, "locrian": 209, "mixolydian": 184, "lydian": 183,
                  "dorian": 182, "phrygian": 49, "harmonic_minor": 41}
EXPECTED_FOLDERS = {"triad": 1134, "extended": 79, "five_notes": 36, None: 32}
EXPECTED_CHORD_COUNTS = {4: 942, 3: 234, 2: 67, 1: 38}
EXPECTED_LETTERS = {None: 1172, "A": 49, "B": 39, "C": 19, "D": 2}
MOOD_WORDS = {"Uplifting", "Dark", "Moody", "Dreamy", "Emotional", "Melancholic", "Mysterious", "Cinematic", "Sinister"}
DEFAULT_INDEX = 162
NOTES_PER_FOLDER = {"triad": 3, "extended": 4, "five_notes": 5}


def mood_tally(entries, mode):
    tally = Counter()
    members = [e for e in entries if e["mode"] == mode]
    for e in members:
        tally[e["primaryDescriptor"]] += 1
        if e["secondaryDescriptor"] != e["primaryDescriptor"]:
            tally[e["secondaryDescriptor"]] += 1
    return len(members), tally


def sounding_bars(entry):
    """What a pattern plays bar by bar in C: (root, notes) per bar."""
    steps = MODE_STEPS[entry["mode"]]
    chords = []
    for degree, chord in zip(entry["degrees"], entry["chordIntervals"]):
        root = steps[degree - 1]
        chords.append((root, frozenset((root + i) % 12 for i in chord)))
    if entry["isMelodyCluster"]:
        chords = chords[:1]
    return tuple(c for c, ticks in zip(chords, entry["chordDurationsTicks"]) for _ in range(ticks // 384))


def find_faults(entries, favourites):
    faults = []

    def expect(condition, message):
        if not condition:
            faults.append(message)

    expect(len(entries) == 1281, "%d entries" % len(entries))
    ids = [e["id"] for e in entries]
    expect(len(set(ids)) == len(ids), "ids repeat")
    expect(Counter(e["mode"] for e in entries) == EXPECTED_MODES, "mode counts")
    expect(Counter(e["qualityFolder"] for e in entries) == EXPECTED_FOLDERS,
           "quality folder counts %s" % Counter(e["qualityFolder"] for e in entries))
    expect(Counter(e["chordCount"] for e in entries) == EXPECTED_CHORD_COUNTS,
           "chord counts %s" % Counter(e["chordCount"] for e in entries))
    expect(Counter(e["variantLetter"] for e in entries) == EXPECTED_LETTERS,
           "variant letter counts %s" % Counter(e["variantLetter"] for e in entries))

    off_zero = []
    for e in entries:
        n = e["chordCount"]
        where = e["id"]
        steps = MODE_STEPS[e["mode"]]
        expect(len(e["chordIntervals"]) == n and len(e["chordDurationsTicks"]) == n, where + ": list lengths")
        expect(tuple(e["chordDurationsTicks"]) == LENGTHS[n] and sum(LENGTHS[n]) == FORM_TICKS, where + ": lengths")
        expect(e["degrees"][0] == 1 and all(1 <= d <= 7 for d in e["degrees"]), where + ": degrees")
        expect(e["filenameDegrees"] == "".join(str(d) for d in e["degrees"]), where + ": filenameDegrees")
        expect(e["primaryDescriptor"] in MOOD_WORDS and e["secondaryDescriptor"] in MOOD_WORDS
               and e["primaryDescriptor"] != e["secondaryDescriptor"], where + ": moods")
        expect(frozenset((e["primaryDescriptor"], e["secondaryDescriptor"])) not in CONTRADICTIONS,
               where + ": contradicting moods")
        if n == 1:
            notes = e["chordIntervals"][0]
            expect(e["isMelodyCluster"] and 3 <= len(e["degrees"]) <= 5 and len(notes) == len(e["degrees"]),
                   where + ": melody cluster shape")
        else:
            expect(not e["isMelodyCluster"] and len(e["degrees"]) == n, where + ": degrees per chord")
        for degree, chord in zip(e["degrees"], e["chordIntervals"]):
            if chord[0] != 0:
                off_zero.append(chord)
            root = steps[degree - 1]
            expect(chord == sorted(set(chord)) and all(0 <= i < 12 for i in chord), where + ": interval order")
            expect(all((root + i) % 12 in steps for i in chord), where + ": a note outside the mode")
            size = NOTES_PER_FOLDER.get(e["qualityFolder"])
            expect(size is None or e["isMelodyCluster"] or len(chord) == size, where + ": chord size for its folder")
    expect(off_zero == [[1, 5, 10]], "interval lists not starting at 0: %s" % off_zero)

    versions = {}
    for e in entries:
        if not e["isMelodyCluster"]:
            versions.setdefault((e["mode"], tuple(e["degrees"])), []).append(e)
    for group in versions.values():
        voicings = [tuple(map(tuple, e["chordIntervals"])) for e in group]
        expect(len(set(voicings)) == len(voicings), group[0]["id"] + ": versions that do not differ")
        letters = sorted(e["variantLetter"] or "" for e in group)
        expect(letters == ["", "A", "B", "C", "D"][:len(group)], group[0]["id"] + ": letters")

    default = entries[DEFAULT_INDEX]
    expect(default["id"] == DEFAULT_ID and default["qualityFolder"] == "extended"
           and default["mode"] == "natural_minor" and default["degrees"] == [1, 6, 7]
           and default["chordIntervals"] == [[0, 2, 3, 7], [0, 4, 6, 7], [0, 4, 5, 7]]
           and default["chordDurationsTicks"] == [768, 384, 384]
           and (default["primaryDescriptor"], default["secondaryDescriptor"]) == ("Emotional", "Uplifting"),
           "the default pattern is not entry %d as the processor expects it" % DEFAULT_INDEX)
    expect([e["id"] for e in entries].index(DEFAULT_ID) == DEFAULT_INDEX, "default id is not first at its index")

    words = set()
    for e in entries:
        words.update((e["primaryDescriptor"], e["secondaryDescriptor"]))
    expect(words == MOOD_WORDS, "mood words: %s" % sorted(words))
    count, tally = mood_tally(entries, "major")
    expect(dict(tally) == {"Dreamy": count, "Uplifting": count}, "major is not all Dreamy / Uplifting")
    count, tally = mood_tally(entries, "harmonic_minor")
    expect(set(tally) == MOOD_WORDS - {"Uplifting"} and max(tally.values()) < count, "harmonic minor moods %s" % tally)
    count, tally = mood_tally(entries, "phrygian")
    expect("Dreamy" in tally and tally["Dreamy"] < count, "phrygian must offer Dreamy as a choice")

    by_id = {e["id"]: e for e in entries}
    five = by_id.get("14C_natural_minor_Dark-Moody_5n")
    expect(five is not None and five["qualityFolder"] == "five_notes" and five["degrees"] == [1, 4],
           "14C_natural_minor_Dark-Moody_5n")
    shapes = {(tuple(e["degrees"]), e["variantLetter"]) for e in entries if e["mode"] == "natural_minor"}
    expect({((1, 2), None), ((1, 2), "A"), ((1, 2, 1, 2), None)} <= shapes, "natural minor 12, 12A and 1212")
    expect(sum(1 for e in entries if e["chordIntervals"] == [[0, 1, 7]] and e["mode"] == "phrygian"
               and e["degrees"] == [1, 2, 5]) == 1, "phrygian cluster 125")

    expect(len(favourites) == 55 and len(set(favourites)) == 55, "favourites: %d distinct ids" % len(set(favourites)))
    expect(all(f in by_id for f in favourites), "a favourite that is not in the catalogue")

    # The musical rules.
    plain = [e for e in entries if e["variantLetter"] is None]
    for mode, _ in MODES:
        present = {tuple(e["degrees"]) for e in plain if e["mode"] == mode and not e["isMelodyCluster"]}
        for name, degrees in named_in(mode):
            expect(degrees in present, "%s: the named %s is missing" % (mode, name))
    words_of_sound = {}
    for e in plain:
        words = (e["primaryDescriptor"], e["secondaryDescriptor"])
        expect(words_of_sound.setdefault(sounding_bars(e), words) == words, e["id"] + ": other words for the same chords")
    return faults


# ------------------------------------------------------------------------------------------------
# Report: what fills each mode, as chord names in C

NOTE_NAMES = ("C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B")
KIND_SUFFIX = {"major": "", "minor": "m", "diminished": "dim", "augmented": "+"}


def chord_name(mode, degree):
    steps = MODE_STEPS[mode]
    root = steps[degree - 1]
    name = "F#" if root == 6 and mode == "lydian" else NOTE_NAMES[root]
    return name + KIND_SUFFIX[triad_kind(steps, degree)]


def chord_names(mode, degrees):
    return " ".join(chord_name(mode, d) for d in degrees)


def report(entries):
    lines = []
    for mode, _ in MODES:
        plain = [e for e in entries if e["mode"] == mode and e["variantLetter"] is None and not e["isMelodyCluster"]]
        lines.append("%s: %d patterns; %s" % (mode, sum(1 for e in entries if e["mode"] == mode),
                                              ", ".join("%s %d" % (TIER_NAMES[t], c) for t, c in
                                                        sorted(Counter(e["_tier"] for e in plain).items()))))
        names = {degrees: name for name, degrees in named_in(mode)}
        examples = sorted(plain, key=lambda e: (tuple(e["degrees"]) not in names, e["_tier"], e["_rank"]))[:5]
        for e in examples:
            lines.append("    %-32s %-8s %s" % (names.get(tuple(e["degrees"]), ""), e["filenameDegrees"],
                                               chord_names(mode, e["degrees"])))
        for tier in range(1, len(TIER_NAMES)):
            broken = [e for e in plain if e["_tier"] == tier]
            if broken:
                lines.append("  %s (%d): %s" % (TIER_NAMES[tier], len(broken), "; ".join(
                    "%s %s" % (e["filenameDegrees"], chord_names(mode, e["degrees"])) for e in broken)))
    return "\n".join(lines) + "\n"


# ------------------------------------------------------------------------------------------------
# Output

KEY_ORDER = ("id", "mode", "filenameDegrees", "variantLetter", "primaryDescriptor", "secondaryDescriptor",
             "qualityFolder", "chordCount", "degrees", "chordIntervals", "chordDurationsTicks", "key",
             "isMelodyCluster")


def catalogue_text(entries):
    lines = [json.dumps({k: e[k] for k in KEY_ORDER}, separators=(", ", ": "), ensure_ascii=True) for e in entries]
    return "[\n" + ",\n".join(lines) + "\n]\n"


def favourites_text(ids):
    return "\n".join(ids) + "\n"


def checked_catalogue():
    entries = build_catalogue()
    favourites = build_favourites(entries)
    faults = find_faults(entries, favourites)
    if faults:
        raise SystemExit("generate_catalogue: the data breaks facts the plug-in relies on:\n  " + "\n  ".join(faults))
    return entries, favourites


def outputs(entries, favourites):
    return {
        "patterns.json": catalogue_text(entries).encode("ascii"),
        "vorn_favorites.txt": favourites_text(favourites).encode("ascii"),
    }


def main(argv):
    parser = argparse.ArgumentParser(description="Writes or checks resources/patterns.json and resources/vorn_favorites.txt.")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out-dir", type=Path, metavar="DIR", help="write both files into DIR")
    group.add_argument("--check", type=Path, metavar="DIR", help="exit 1 unless the files in DIR match byte for byte")
    group.add_argument("--report", action="store_true", help="print what fills each mode, as chord names in C")
    args = parser.parse_args(argv)

    entries, favourites = checked_catalogue()
    files = outputs(entries, favourites)

    if args.report:
        sys.stdout.write(report(entries))
        return 0

    if args.out_dir is not None:
        args.out_dir.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (args.out_dir / name).write_bytes(data)
        return 0

    stale = [str(args.check / name) for name, data in files.items()
             if not (args.check / name).is_file() or (args.check / name).read_bytes() != data]
    if stale:
        print("generate_catalogue: %s are missing or differ from what the generator writes; run "
              "python3 tools/generate_catalogue.py --out-dir %s" % (" and ".join(stale), args.check), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
