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
chords differ, and so do the last and the first when the loop comes round, except that a progression
of three or four chords may end on the tonic: a cadence held across the loop (I-IV-V-I), or a
neighbour chord between tonic bars (i-IV-i: the tonic three bars, the neighbour one).

WHAT A PATTERN MUST DO (the rules). A pattern is judged by what sounds: its chords bar by bar in C.
  Colour. A pattern of a mode that differs from major or natural minor by one note sounds that note
     in at least one chord: dorian its major 6th (A: ii, IV, vi dim), phrygian its minor 2nd (Db: bII,
     v dim, bvii), lydian its raised 4th (F#: II, #iv dim, vii), mixolydian its minor 7th (Bb: v,
     bVII, iii dim), harmonic minor its raised 7th (B: III+, V, vii dim). Without it the chords are
     those of major or natural minor and sound exactly like a pattern there, so such a loop is never
     offered by the modal mode: every pattern of these five modes sounds its colour note.
  Diminished and augmented chords do their usual jobs. A diminished triad other than the tonic is
     a leading-tone chord (the next chord's root lies a semitone above its root: vii dim-I, v dim-bVI
     in phrygian), the supertonic of a minor key going to the dominant (ii dim-v, ii dim-V), or a link
     in a chain of falling fifths (the chord before it a fifth above, the chord after a fifth below:
     IV-vii dim-iii). Dorian, lydian and mixolydian take their colour from their own major and minor
     triads (dorian ii and IV, lydian II and vii, mixolydian v and bVII). Their diminished triad holds
     the colour note too, but the plug-in plays every chord close and in root position with no bass
     below it, so Adim, F#dim and Edim sound as plain diminished triads, the leading-tone chords of Bb,
     G and F: there a diminished triad only passes, rising a semitone into that chord (dorian vi dim-
     bVII, lydian #iv dim-V, mixolydian iii dim-IV). A seventh that colours these modes is spelt with
     its root in a lettered version (F7, D7, C7 over the tonic). Harmonic minor's augmented III goes
     to the tonic (it holds the leading tone), to iv, or up a fourth to VI. A progression holds at
     most one such chord. Locrian's tonic is diminished: that is the mode.
  One loop, one pattern. Two patterns whose chords sound the same bar by bar, or one of them started
     on another bar (a rotation: I-IV-I-V and I-V-I-IV; I-IV-V held 2 + 1 + 1 and I-IV-V-I), or
     played twice as fast (I-IV-I-IV against I-IV), are one loop: the rotate stepper and the loop
     length already give the others. Two chords are one vamp whatever their rhythm: i-IV-i, the
     tonic three bars and IV one, is another form of i-IV. A loop belongs to one mode (see Colour): no pattern sounds the
     same chords in the same bars as a pattern of another mode.
  The form of a loop the catalogue shows first is one that stays home, a named one, else the two-
     or three-chord form, else the best scored (below).
  Staying home. A modal line that moves from the dorian IV (or vi dim) to bVII, or from the lydian
     II (or #iv dim) to V, plays a V-I of another key: F-Bb and D-G. When that chord goes straight home
     to the tonic the line passes through (i-IV-bVII-i); when it ends the line (Cm Dm F Bb) or moves on
     elsewhere (C D G D), it re-centres the loop on bVII or V, away from the mode's tonic. Such a form
     drifts: it comes after every loop that stays home, and none is a favourite. Which bar a loop
     starts on decides this, so a loop may drift in one form and stay home in another.

BORROWED STAPLES. Two progressions that songwriters use every day take one chord from the parallel
key, so no mode's own chords spell them: the Andalusian cadence (natural minor i-bVII-bVI-V, the V
major with the raised leading tone) and major's I-IV-iv-I (the minor iv). Each is offered once, in
its mode, as a plain triad pattern, and those two chords are the only notes outside a pattern's mode.
Major's I-bVI-bVII-I is not one of them: its roots Ab and Bb are no degree of any mode with a major
tonic, and a chord is written on a degree of its mode with its notes counted from that root.

FILLING THE COUNTS. Each mode offers as many patterns as the plug-in's browser expects: the totals
per mode, chord count, quality folder and letter are fixed (the facts below); how a mode splits its
total between clusters, versions and plain progressions of each length (COUNTS, VERSIONS) is chosen
so that the modes with few colour loops hold the versions and clusters (dorian, lydian and
mixolydian each have 127 plain patterns without a bare diminished triad, other forms and drifts
included, for 150-odd places), and the modes with many (harmonic minor, phrygian, locrian) the plain
progressions. A mode takes, for each length, first the named and borrowed progressions, then every
loop that keeps the rules and stays home (best scored first); only
a mode that has taken all of those (but the ones its first screen leaves out, below) takes, in this
order, the other forms of its loops (rotations, doubled time, a vamp in another rhythm), then the
loops that drift and their other forms, then loops with a diminished chord out of its job, then loops
without its colour note. The last three are the patterns that break a rule, and the report lists
them; no pattern goes without its colour note. Four entries are fixed whatever the rules say, because
the plug-in names them: natural minor i-ii dim (with its version A) and i-ii dim-i-ii dim, the i-iv
with a five-note version C, and the default pattern, natural minor i-bVI-bVII in its colour version,
voiced as the plug-in names it.

FIRST SCREEN. The browser lists a mode's patterns by their degree digits, then the letter, and plays
the first row when the mode is chosen, so the first ten rows (FIRST_SCREEN) are what a musician hears
and reads first; the catalogue's own order never reaches them. The generator chooses which low-digit
patterns exist so that those rows hold the mode's strongest loops, and a mix of them:
  - no melody cluster (a cluster is listed after the screen) and no row that breaks a rule: no bare
    diminished triad, no drift;
  - each loop once, with at most one version (a loop on the screen takes one version at most, and
    only one that no loop off the screen takes), never another form of a loop shown above it;
  - every loop comes home through one of the mode's cadences (HOME_CADENCES) or is a named one.
A row that breaks one of the first two is left out, whatever it costs. A weak row (the third) makes
way only as far as the mode can spare it: in dorian, lydian and mixolydian while no more than
DIMINISHED_BOUND plain progressions hold a bare diminished triad, elsewhere while no more
progressions break a rule than the counts force; where not all can go, the fewest weak rows stay,
those lowest on the screen first. Entries the plug-in names (natural minor 12, 12A and 1212, the
phrygian pedal 11 and cluster 125) stay wherever the browser sorts them. A loop left out in one form
may still be offered in another that sorts later.

SCORE (how well a progression keeps to its mode's idiom; higher first).
  - A progression musicians name (NAMED, below) ranks above the others of its mode and tier, in the
    order of the table.
  - The cadence home: the chord before the tonic (the last chord, or the one before a held tonic)
    scores by HOME_CADENCES: bVII-I in mixolydian, bII-i in phrygian, IV-i and v-i in dorian, II-I
    in lydian, V-i in harmonic minor, V-I and IV-I in major, bVII-i, v-i and iv-i in natural minor...
  - Every move of the roots, the loop's return included: up a fourth 3; a step up or down or down a
    third 2; up a fifth, up a third or a held tonic 1.
  - The mode's characteristic chord (CHARACTERISTIC_DEGREE) adds 2; a diminished or augmented chord
    other than the tonic takes 2 off.

NAMED PROGRESSIONS. The table below holds the progressions songwriters name (pop, doo-wop, rock,
film, jazz ii-V, modal vamps) in Roman numerals, lower case minor, "o" diminished, "+" augmented.
Each is in every mode where its chords are the mode's own and where it sounds the mode's colour
note. The catalogue holds every one of them in its plain version, the staples of one mode among them
(dorian i-IV-bVII-i, harmonic minor's deceptive cadence i-iv-V-bVI and i-V-bVI-iv, phrygian
i-bII-i-bvii).

CHORDS (voicings). Every note comes from the mode (the two borrowed chords aside).
  triad      the degree's 1st, 3rd and 5th, stacked in thirds from the mode.
  colour     the triad plus the key's colour tone, one note that runs through the whole progression
             as a common tone: the key's 2nd degree when that lies a whole tone above the tonic (a 9th
             over the tonic), else the key's 4th (phrygian and locrian, whose 2nd would be a minor 9th).
             A chord that already holds that note takes the key's 3rd instead, and where the 3rd would
             sit a minor 9th above the chord's root (ii in natural minor, harmonic minor and dorian) the
             tonic, which makes that chord a seventh chord. An added note never sits a semitone above
             one of the chord's notes: a 4th over a major 3rd (Eb over Bb D F) or a flat 6th over the
             5th (Eb over G Bb D) rubs, and there the chord takes its own added 9th, else its 6th,
             else its 7th, the first of them the mode holds (Bb add9, Gm7 in natural minor, G7 and
             B dim 7 in harmonic minor).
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
rules get versions, apart from the fixed natural minor entries; the borrowed staples have none; a
loop on a first screen takes at most one (see FIRST SCREEN).

MELODY CLUSTERS. One-chord patterns: a cell of 3 to 5 scale degrees sounded together over the tonic
for all four bars. "degrees" lists the cell (only the first, the tonic, is the chord's degree) and the
one interval list holds its notes above the tonic. Each mode takes cells in CLUSTER_CELLS order,
leaving out cells that only spell a triad (those are chords, not clusters), cells whose notes would
sound as another mode (see SOUND), so no two clusters hold the same notes, and cells the browser would
list on the mode's first screen, which belongs to progressions (phrygian's tonic, minor second and
fifth, which the plug-in names, is taken wherever it sorts). A cell lists its degrees as they stack
from the tonic, so the whole ninth reads 1 3 5 7 2. A cell that spells a four- or five-note chord
shape of the plug-in's chord table is filed in that folder ("extended", "five_notes"); the other
clusters have no folder. Ids end in "_cluster".

PEDAL. One two-chord phrygian vamp holds the tonic in the bass: i, then the mode's minor triad on
degree 7 over that tonic. The second chord is written on degree 1, so its notes lie 1, 5 and 10
semitones above the root: the only interval list in the catalogue that does not start at 0.

SOUND. A cluster's cell sounds in the first mode of SOUND_ORDER whose scale holds all its notes.
Major and natural minor come first, so a cell without a colour note sounds as one of them whichever
mode would list it.

MOODS. The words are read from the whole line, never from the mode's name alone, and within a mode
each motion has one word.
  The second word is where the line comes home from: the last chord before the loop returns to the
     tonic, one word per chord of the mode (RETURN_WORDS). In natural minor bVII-i lifts (Uplifting),
     iv-i broods (Moody), v-i sighs (Melancholic), bVI-i and bIII-i open up (Dreamy, Cinematic).
  The first word is the line's character, from its chords' qualities and the quality of the chord it
     comes home from (LINE_WORDS): a line with a diminished or augmented chord; a shaded line with no
     major chord besides the tonic; a line that falls back to the tonic through a minor chord after a
     major one; a lit line that comes home from its one major chord; a bright line that comes home
     from a major chord with two or more major chords in it. A minor line with at
     most one major chord is never Uplifting first: a lone bVII stepping down into minor chords
     (Cm Bb Gm Fm) does not lift, and neither does the minor lament (Cm Bb Ab Gm), which falls.
  The table never pairs a word with itself or with one it contradicts (CONTRADICTIONS: bright
     Uplifting or Dreamy against Dark or Sinister, Uplifting against Melancholic). Major only uses
     Dreamy and Uplifting, so every major pattern has both: its return decides the second word and
     the other comes first.
  A cluster does not move: its first word is its texture (a semitone inside the cell Mysterious, a
     whole tone Dreamy, only wider steps Cinematic; in major Dreamy when it holds a second, else
     Uplifting), its second the mode's home word (CLUSTER_HOME). When that pair would be one word
     twice, contradict itself, lift a minor cell, or read exactly like the row of a progression with
     the same digits, the next pair is taken: the second home word, then the pair the other way round.
  The pedal vamp counts as its moving triad's degree.
Every browser row ("Mode · digits and letter · words", and " · 5 notes") therefore reads differently.

IDS. <degrees><letter>_<mode>_<primary>-<secondary>, then "_cluster" for melody clusters and "_5n"
for the five-note folder.

FILE ORDER. Mode in the editor's order; then four-, three- and two-chord progressions, clusters and
the pedal; within a length the ranking (see FILLING THE COUNTS); then the plain version before its
lettered ones.

FAVOURITES. The maker's list: the default pattern, then the plain version of every named and
borrowed progression the maker stars, mode by mode in the editor's order and within a mode in the
order of the tables. A loop is starred once, in its first named form (rock's I-bVII-IV, not the
mixolydian cadence I-bVII-IV-I that is the same loop), and a loop that drifts is never starred. No
locrian progression is named, so none is a favourite.

OUTPUT. patterns.json is a JSON array with one object per line, keys in KEY_ORDER, ", " and ": "
separators, "\n" line ends and a final line end. vorn_favorites.txt holds one id per line, each
ended by "\n". Both are ASCII.
"""

import argparse
import functools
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

# How the browser names each mode in a row.
DISPLAY_NAMES = {"natural_minor": "Natural Minor", "harmonic_minor": "Harmonic Minor", "phrygian": "Phrygian",
                 "major": "Major", "dorian": "Dorian", "lydian": "Lydian", "mixolydian": "Mixolydian",
                 "locrian": "Locrian"}

# The note (semitones above the tonic) that a mode adds to major or natural minor.
COLOUR_NOTE = {"dorian": 9, "phrygian": 1, "lydian": 6, "mixolydian": 10, "harmonic_minor": 11}

# Modes whose colour lies in their major and minor triads; their diminished triad sounds as the
# leading-tone chord of another key (Adim of Bb, F#dim of G, Edim of F), so it only passes, rising a
# semitone into that chord.
PASSING_DIMINISHED = ("dorian", "lydian", "mixolydian")

# Moves that make a chord of the mode a dominant of another: V-I (or vii dim-I) of bVII or V.
DRIFTS = {"dorian": ("IV bVII", "vio bVII"), "lydian": ("II V", "#ivo V")}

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
    "dorian": {4: 6, 7: 4, 2: 3, 5: 3},           # IV-i, bVII-i, ii-i, v-i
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
    ("minor line cliche vamp", "i bIII+"),
    ("minor turnaround", "i bVI iio V"),
    ("minor ballad", "i iv bVI V"),
    ("minor ballad, sixth first", "i bVI iv V"),
    ("deceptive cadence", "i iv V bVI"),
    ("minor, dominant to sixth", "i V bVI iv"),
    ("phrygian vamp", "i bII"),
    ("phrygian shuttle", "i bII bIII bII"),
    ("phrygian descent", "i bvii bVI bII"),
    ("phrygian fall", "i bIII bII"),
    ("phrygian climb", "i bII bIII iv"),
    ("phrygian minor seventh vamp", "i bvii"),
    ("phrygian neighbour shuttle", "i bII i bvii"),
    ("dorian vamp", "i IV"),
    ("dorian second vamp", "i ii"),
    ("dorian rock", "i bVII IV"),
    ("dorian pop", "i bIII bVII IV"),
    ("dorian climb", "i ii bIII IV"),
    ("dorian rise", "i bIII IV"),
    ("dorian shuttle", "i IV i bVII"),
    ("dorian round trip", "i IV bVII i"),
    ("lydian vamp", "I II"),
    ("lydian shuttle", "I II iii II"),
    ("lydian rise", "I II iii"),
    ("lydian seventh vamp", "I vii"),
    ("rock, flat seven", "I bVII IV"),
    ("mixolydian cadence", "I bVII IV I"),
    ("mixolydian vamp", "I bVII"),
    ("mixolydian rock shuttle", "I IV bVII IV"),
    ("mixolydian climb", "I IV bVII"),
    ("mixolydian plagal shuttle", "I IV I bVII"),
    ("mixolydian minor dominant vamp", "I v"),
]

# Staples with one chord from the parallel key: name, chords, the one mode that offers them.
BORROWED = [
    ("Andalusian cadence", "i bVII bVI V", "natural_minor"),
    ("major, the minor four", "I IV iv I", "major"),
]

# Named rows the maker does not star: they are named so that the catalogue surely holds them.
UNSTARRED = {"dorian round trip", "deceptive cadence", "minor, dominant to sixth", "phrygian neighbour shuttle",
             "minor line cliche vamp",
             "major, the minor four"}

# Line characters (MOODS): the first word of each, per mode. "major" reads its first word from the return.
LINE_WORDS = {
    "natural_minor": {"diminished": "Mysterious", "shaded": "Dark", "falling": "Emotional", "lit": "Moody", "bright": "Emotional"},
    "harmonic_minor": {"diminished": "Mysterious", "augmented": "Dreamy", "falling": "Dark", "lit": "Melancholic", "bright": "Dark"},
    "phrygian": {"diminished": "Emotional", "shaded": "Dark", "falling": "Sinister", "lit": "Moody", "bright": "Emotional"},
    "dorian": {"diminished": "Moody", "shaded": "Moody", "falling": "Emotional", "lit": "Moody", "bright": "Uplifting"},
    "lydian": {"diminished": "Moody", "shaded": "Moody", "falling": "Dreamy", "lit": "Uplifting", "bright": "Uplifting"},
    "mixolydian": {"diminished": "Moody", "shaded": "Moody", "falling": "Moody", "lit": "Uplifting", "bright": "Uplifting"},
    "locrian": {"shaded": "Sinister", "falling": "Dark", "lit": "Sinister", "bright": "Moody"},
}

# The second word: where the line comes home from, by the chord before the tonic.
RETURN_WORDS = {
    "natural_minor": {"bVII": "Uplifting", "bVI": "Dreamy", "bIII": "Cinematic", "V": "Cinematic", "iv": "Moody",
                      "v": "Melancholic", "iio": "Dark"},
    "harmonic_minor": {"V": "Cinematic", "viio": "Sinister", "bIII+": "Mysterious", "iv": "Moody", "bVI": "Emotional"},
    "phrygian": {"bII": "Mysterious", "bIII": "Cinematic", "bVI": "Dreamy", "bvii": "Melancholic", "iv": "Moody",
                 "vo": "Dark"},
    "major": {"V": "Uplifting", "viio": "Uplifting", "IV": "Dreamy", "ii": "Dreamy", "iii": "Dreamy", "vi": "Dreamy",
              "iv": "Dreamy"},
    "dorian": {"IV": "Dreamy", "vio": "Dreamy", "bVII": "Emotional", "bIII": "Cinematic", "ii": "Mysterious",
               "v": "Melancholic"},
    "lydian": {"II": "Dreamy", "#ivo": "Dreamy", "V": "Cinematic", "iii": "Mysterious", "vi": "Emotional",
               "vii": "Mysterious"},
    "mixolydian": {"bVII": "Cinematic", "iiio": "Emotional", "IV": "Dreamy", "v": "Dreamy", "ii": "Emotional",
                   "vi": "Emotional"},
    "locrian": {"bII": "Dark", "biii": "Moody", "iv": "Melancholic", "bV": "Mysterious", "bVI": "Cinematic",
                "bvii": "Melancholic"},
}

# The home words of a mode's clusters, first and second choice.
CLUSTER_HOME = {
    "natural_minor": ("Moody", "Dark"),
    "harmonic_minor": ("Moody", "Dark"),
    "phrygian": ("Dark", "Moody"),
    "dorian": ("Moody", "Dreamy"),
    "lydian": ("Dreamy", "Uplifting"),
    "mixolydian": ("Uplifting", "Moody"),
    "locrian": ("Sinister", "Moody"),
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
# progressions (taken as FILLING THE COUNTS says). Dorian, lydian and mixolydian have three two-chord
# vamps that sound their colour note, one of them on the diminished triad, which only the two-chord
# count takes; versions of the other two make up the rest of their two-chord patterns. Every mode's
# versions and clusters make up the rest of its total.
COUNTS = {
    "natural_minor": (7, 6, 26, 146),
    "harmonic_minor": (1, 3, 10, 25),
    "phrygian": (1, 2, 13, 30),
    "major": (6, 6, 29, 158),
    "dorian": (6, 3, 24, 130),
    "lydian": (8, 3, 20, 132),
    "mixolydian": (8, 3, 23, 133),
    "locrian": (1, 6, 30, 172),
}

# Versions beyond the plain one. Per mode, tiers of (chord count, number of progressions, recipes):
# the tiers of one chord count go down that length's ranking, each taking the next progressions.
# Recipe codes: c colour, s sevenths, n ninths, t tonic colour.
VERSIONS = {
    "natural_minor": [(2, 3, "c"), (3, 3, "csn"), (3, 2, "cn"), (4, 3, "csn"), (4, 3, "cn")],
    "harmonic_minor": [(2, 1, "cn")],
    "phrygian": [(2, 1, "cn")],
    "major": [(2, 1, "csn"), (2, 1, "cs"), (2, 2, "cn"), (2, 1, "c")],
    "dorian": [(2, 1, "csn"), (2, 1, "c"), (3, 2, "csn"), (3, 2, "cs"), (3, 2, "cn"), (3, 1, "c")],
    "lydian": [(2, 1, "csn"), (2, 1, "c"), (3, 1, "csnt"), (3, 1, "csn"), (3, 1, "cst"), (3, 1, "cs"), (3, 2, "cn")],
    "mixolydian": [(2, 1, "csn"), (2, 1, "cn"), (3, 2, "csn"), (3, 1, "cs"), (3, 1, "cn"), (3, 1, "c"), (4, 1, "c")],
    "locrian": [],
}

# Recipes in letter order, with their codes and quality folders.
RECIPES = (("colour", "c", "extended"), ("sevenths", "s", "extended"), ("ninths", "n", "five_notes"), ("tonic", "t", None))

# Melodic cells for clusters, in the order they are taken.
CLUSTER_CELLS = [
    (1, 2, 5),         # the tonic, its neighbour above and the fifth
    (1, 3, 5, 7),      # the tonic seventh spread as a cloud
    (1, 5, 6),         # the fifth and the 6th that leans on it
    (1, 3, 5, 6),      # the tonic with its 6th
    (1, 3, 5, 7, 2),   # the whole tonic ninth at once, stacked in thirds
    (1, 4, 5),         # the fourth beside the fifth
    (1, 5, 7),         # the fifth and the 7th below the octave
    (1, 2, 4, 5),      # a pentatonic-like cell
    (1, 3, 4, 5),
    (1, 4, 5, 6),
    (1, 2, 3, 5),      # the tonic with its 9th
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
    (1, 3, 5, 6, 7),   # the tonic seventh with its 6th
    (1, 3, 4, 6, 7),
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

# The melody cluster the plug-in names: phrygian's tonic, minor second and fifth.
FIXED_CLUSTERS = {("phrygian", (1, 2, 5))}

# The default pattern's chords as the plug-in names them: D through all three, Bb with Eb beside it.
FIXED_VOICINGS = {("natural_minor", (1, 6, 7), "A"): [[0, 2, 3, 7], [0, 4, 6, 7], [0, 4, 5, 7]]}

LENGTHS = {1: (1536,), 2: (768, 768), 3: (768, 384, 384), 4: (384, 384, 384, 384)}

# The rows the browser shows for a mode before the user scrolls.
FIRST_SCREEN = 10

# How many choices of weak rows to keep on a first screen the generator tries before it settles for
# the one that breaks the fewest rules.
FIRST_SCREEN_SEARCH = 200

# How many plain dorian, lydian or mixolydian progressions may hold a bare diminished triad (one that
# does not pass up a semitone) so that weak rows make way on the first screen.
DIMINISHED_BOUND = 35

# Tiers of FILLING THE COUNTS, in the order a mode takes them.
(KEEPS_RULES, OTHER_FORM, DRIFTS_AWAY, DRIFTS_OTHER_FORM, DIMINISHED_OUT_OF_JOB, DIMINISHED_OTHER_FORM,
 NO_COLOUR, NO_COLOUR_OTHER_FORM) = range(8)
TIER_NAMES = ("keeps the rules", "another form of a loop", "drifts from the tonic", "drifts, another form",
              "diminished chord out of its job", "diminished chord out of its job, another form",
              "no colour note", "no colour note, another form")


# ------------------------------------------------------------------------------------------------
# Chords

KIND_INTERVALS = {"major": [0, 4, 7], "minor": [0, 3, 7], "diminished": [0, 3, 6], "augmented": [0, 4, 8]}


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
    kinds = {tuple(intervals): kind for kind, intervals in KIND_INTERVALS.items()}
    return kinds[tuple(triad(steps, degree))]


def sounding_notes(steps, degree):
    return {(steps[degree - 1] + i) % 12 for i in triad(steps, degree)}


def rubs(chord, added):
    """Whether an added note sits a semitone above a note of the chord (a minor 9th over the root, a
    4th over a major 3rd, a flat 6th over the 5th)."""
    return any((added - i) % 12 == 1 for i in chord)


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
    added = (tone - root) % 12
    if rubs(chord, added):
        # The chord's own added 9th, else its 6th, else its 7th: the first the mode holds.
        seventh = stacked(steps, degree, (6,))[0]
        added = next(i for i in (2, 9, seventh) if (root + i) % 12 in steps and not rubs(chord, i))
    return sorted(chord + [added])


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


def chords_of(mode, degrees):
    """A diatonic progression as (degree, triad kind) per chord."""
    steps = MODE_STEPS[mode]
    return tuple((d, triad_kind(steps, d)) for d in degrees)


# ------------------------------------------------------------------------------------------------
# Roman numerals

NUMERALS = ("I", "II", "III", "IV", "V", "VI", "VII")
MAJOR_STEPS = MODE_STEPS["major"]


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
    return (MAJOR_STEPS[NUMERALS.index(text.upper())] + shift) % 12, kind


def numeral(mode, degree, kind):
    """The Roman numeral of a chord of the mode: bVII, iv, #ivo, bIII+ ..."""
    root = MODE_STEPS[mode][degree - 1]
    shift = (root - MAJOR_STEPS[degree - 1] + 6) % 12 - 6
    name = NUMERALS[degree - 1]
    if kind in ("minor", "diminished"):
        name = name.lower()
    return ("b" * -shift + "#" * shift) + name + {"diminished": "o", "augmented": "+"}.get(kind, "")


def numeral_chords(mode, numerals, borrowing=False):
    """The (degree, kind) chords of numerals in a mode, or None where a root is no degree of the mode,
    or (unless borrowing) a chord is not the mode's own."""
    steps = MODE_STEPS[mode]
    chords = []
    for root, kind in (parse_numeral(n) for n in numerals.split()):
        if root not in steps:
            return None
        degree = steps.index(root) + 1
        if not borrowing and triad_kind(steps, degree) != kind:
            return None
        chords.append((degree, kind))
    return tuple(chords)


@functools.lru_cache(maxsize=None)
def named_in(mode):
    """The named progressions of a mode, in table order, as degrees: chords of the mode that sound its colour."""
    found = []
    for name, numerals in NAMED:
        chords = numeral_chords(mode, numerals)
        if chords is not None and chords[0][0] == 1:
            degrees = tuple(d for d, _ in chords)
            if has_colour(mode, degrees):
                found.append((name, degrees))
    return found


def borrowed_in(mode):
    """The borrowed staples of a mode, in table order, as (name, chords)."""
    return [(name, numeral_chords(mode, numerals, borrowing=True)) for name, numerals, where in BORROWED if where == mode]


def move_pairs(mode, numeral_pairs):
    return {tuple(numeral_chords(mode, pair)[i][0] for i in (0, 1)) for pair in numeral_pairs}


# ------------------------------------------------------------------------------------------------
# The rules


def has_colour(mode, degrees):
    if mode not in COLOUR_NOTE:
        return True
    steps = MODE_STEPS[mode]
    return any(COLOUR_NOTE[mode] in sounding_notes(steps, d) for d in degrees)


def is_unstable(mode, degree):
    return degree != 1 and triad_kind(MODE_STEPS[mode], degree) in ("diminished", "augmented")


def does_its_job(mode, degrees, i):
    """Whether the diminished or augmented chord at position i moves as such chords usually do."""
    steps = MODE_STEPS[mode]
    n = len(degrees)
    here, after, before = degrees[i], degrees[(i + 1) % n], degrees[(i - 1) % n]
    if triad_kind(steps, here) == "augmented":
        return after in (1, 4, 6)
    leading_tone = (steps[after - 1] - steps[here - 1]) % 12 == 1
    if mode in PASSING_DIMINISHED:
        return leading_tone
    minor_supertonic = here == 2 and after == 5 and triad_kind(steps, 1) == "minor"
    falling_fifths = (after - here) % 7 == 3 and (here - before) % 7 == 3
    return leading_tone or minor_supertonic or falling_fifths


def uses_unstable_chords_well(mode, degrees):
    unstable = [i for i, d in enumerate(degrees) if is_unstable(mode, d)]
    if len({degrees[i] for i in unstable}) > 1:
        return False
    return all(does_its_job(mode, degrees, i) for i in unstable)


def drifts(mode, degrees):
    """Whether the line makes bVII or V a new tonic (see Staying home): it reaches that chord from its
    dominant, and the tonic does not follow at once within the line (the chord ends it or moves on)."""
    moves = move_pairs(mode, DRIFTS.get(mode, ()))
    bars = bar_by_bar(degrees)
    for i in range(3):
        if (bars[i], bars[i + 1]) in moves and (i + 1 == 3 or bars[i + 2] != 1):
            return True
    return False


def is_progression_shape(degrees):
    n = len(degrees)
    for i in range(n):
        comes_home = n >= 3 and i == n - 1 and degrees[i] == 1
        if degrees[i] == degrees[(i + 1) % n] and not comes_home:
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
    """One key for every form of a loop: its rotations, its doubled-time copy and, for two chords,
    every rhythm."""
    bars = bar_by_bar(degrees)
    if len(set(bars)) == 2:
        bars = (bars[0], bars[0], degrees[1], degrees[1])
    return min(bars[i:] + bars[:i] for i in range(4))


# ------------------------------------------------------------------------------------------------
# Ranking


def score(mode, degrees):
    n = len(degrees)
    total = sum(MOVE_SCORE[(degrees[(i + 1) % n] - degrees[i]) % 7] for i in range(n))
    home = degrees[-2] if degrees[-1] == 1 else degrees[-1]
    total += HOME_CADENCES[mode].get(home, 0)
    if CHARACTERISTIC_DEGREE[mode] in degrees:
        total += 2
    if any(is_unstable(mode, d) for d in degrees):
        total -= 2
    return total


def comes_home_by_cadence(mode, degrees):
    """Whether the chord before the tonic is one of the mode's cadences (HOME_CADENCES)."""
    home = degrees[-2] if degrees[-1] == 1 else degrees[-1]
    return home in HOME_CADENCES[mode]


def rank_key(mode, degrees, named):
    if degrees in named:
        return (0, named.index(degrees), ())
    return (1, -score(mode, degrees), degrees)


@functools.lru_cache(maxsize=None)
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
        first = min(forms, key=lambda d: (drifts(mode, d), d not in named, len(d) == 4, d[-1] == 1,
                                          rank_key(mode, d, named)))
        for degrees in forms:
            if not uses_unstable_chords_well(mode, degrees):
                tier = DIMINISHED_OUT_OF_JOB + (0 if degrees == first else 1)
            elif not has_colour(mode, degrees):
                tier = NO_COLOUR + (0 if degrees == first else 1)
            elif drifts(mode, degrees):
                tier = DRIFTS_AWAY + (0 if degrees == first else 1)
            else:
                tier = KEEPS_RULES if degrees == first else OTHER_FORM
            tiers[degrees] = tier

    ranked = {}
    for degrees, tier in tiers.items():
        ranked.setdefault(len(degrees), []).append(degrees)
    for n in ranked:
        ranked[n].sort(key=lambda d: (tiers[d], rank_key(mode, d, named)))
    return ranked, tiers


# ------------------------------------------------------------------------------------------------
# Sound and moods


def sounding_mode(notes):
    for mode in SOUND_ORDER:
        if notes <= set(MODE_STEPS[mode]):
            return mode
    raise SystemExit("no mode holds %s" % sorted(notes))


def line_character(mode, chords):
    """The line's character (see MOODS) from its (degree, kind) chords."""
    others = [c for c in chords if c != chords[0]]
    unstable = {kind for _, kind in others if kind in ("diminished", "augmented")}
    majors = {c for c in others if c[1] == "major"}
    if "augmented" in unstable:
        return "augmented"
    if unstable:
        return "diminished"
    if not majors:
        return "shaded"
    if others[-1][1] != "major":
        return "falling"
    return "lit" if len(majors) == 1 else "bright"


def progression_moods(mode, chords):
    """(primary, secondary) of a progression given as (degree, kind) chords of its mode."""
    home_from = [c for c in chords if c != chords[0]][-1]
    secondary = RETURN_WORDS[mode][numeral(mode, *home_from)]
    if mode == "major":
        primary = "Dreamy" if secondary == "Uplifting" else "Uplifting"
    else:
        primary = LINE_WORDS[mode][line_character(mode, chords)]
    if primary == secondary or frozenset((primary, secondary)) in CONTRADICTIONS:
        raise SystemExit("%s %s: the words %s and %s do not go together" % (mode, chords, primary, secondary))
    return primary, secondary


def cluster_texture(notes):
    """How a held cell sounds: a semitone inside it, a whole tone, or only wider steps."""
    steps = {(b - a) % 12 for a in notes for b in notes if a != b}
    return "semitone" if 1 in steps else "whole tone" if 2 in steps else "open"


def cluster_moods(mode, notes, taken):
    """The words of a cluster: its texture, then the mode's home word, avoiding the rows in taken."""
    texture = cluster_texture(notes)
    minor_tonic = 3 in notes
    if mode == "major":
        first = "Dreamy" if texture != "open" else "Uplifting"
        other = "Uplifting" if first == "Dreamy" else "Dreamy"
        candidates = [(first, other), (other, first)]
    else:
        first = {"semitone": "Mysterious", "whole tone": "Dreamy", "open": "Cinematic"}[texture]
        home, second_home = CLUSTER_HOME[mode]
        candidates = [(first, home), (first, second_home), (home, first), (second_home, first)]
    for primary, secondary in candidates:
        if (primary != secondary and frozenset((primary, secondary)) not in CONTRADICTIONS
                and not (minor_tonic and primary == "Uplifting") and (primary, secondary) not in taken):
            return primary, secondary
    raise SystemExit("no words for the %s cluster %s" % (mode, notes))


# ------------------------------------------------------------------------------------------------
# Entries


def make_entry(mode, degrees, letter, folder, chords, moods, rank, tier, cluster=False, harmony=None):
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
        "_harmony": harmony,     # the (degree, kind) chords of a progression
    }


def progression_entries(mode, degrees, codes, rank, tier):
    steps = MODE_STEPS[mode]
    harmony = chords_of(mode, degrees)
    moods = progression_moods(mode, harmony)
    entries = [make_entry(mode, degrees, None, "triad", voice(steps, degrees, "triads"), moods, rank, tier, harmony=harmony)]
    versions = [(recipe, folder) for recipe, code, folder in RECIPES if code in codes]
    for letter, (recipe, folder) in zip("ABCD", versions):
        chords = FIXED_VOICINGS.get((mode, degrees, letter)) or voice(steps, degrees, recipe)
        entries.append(make_entry(mode, degrees, letter, folder, chords, moods, rank, tier, harmony=harmony))
    return entries


def borrowed_entry(mode, harmony, rank):
    degrees = tuple(d for d, _ in harmony)
    chords = [KIND_INTERVALS[kind] for _, kind in harmony]
    return make_entry(mode, degrees, None, "triad", chords, progression_moods(mode, harmony), rank, KEEPS_RULES,
                      harmony=harmony)


def cluster_entries(mode, count, progressions, screen_end):
    """The mode's clusters, given its progression entries (for the rows taken) and the degrees of the
    last progression on its first screen: a cluster is listed after that screen."""
    steps = MODE_STEPS[mode]
    entries = []
    named = [cell for m, cell in FIXED_CLUSTERS if m == mode]
    for cell in named + [c for c in CLUSTER_CELLS if c not in named]:
        if len(entries) == count:
            break
        notes = tuple(sorted(steps[d - 1] for d in cell))
        fits = notes not in TRIAD_SHAPES and sounding_mode(set(notes)) == mode and list(cell) > screen_end
        if cell not in named and not fits:
            continue
        taken = {(e["primaryDescriptor"], e["secondaryDescriptor"]) for e in progressions
                 if tuple(e["degrees"]) == cell and e["variantLetter"] is None}
        folder = "five_notes" if notes in FIVE_NOTE_SHAPES else "extended" if notes in FOUR_NOTE_SHAPES else None
        entries.append(make_entry(mode, cell, None, folder, [notes], cluster_moods(mode, notes, taken), len(entries),
                                  KEEPS_RULES, cluster=True))
    if len(entries) < count:
        raise SystemExit("not enough cluster cells for " + mode)
    return entries


def pedal_entry():
    mode = "phrygian"
    steps = MODE_STEPS[mode]
    upper = sorted(steps[(6 + k) % 7] for k in (0, 2, 4))   # the 7th-degree triad, over the tonic bass
    moods = progression_moods(mode, chords_of(mode, (1, 7)))
    return make_entry(mode, (1, 1), None, "triad", [triad(steps, 1), upper], moods, 0, KEEPS_RULES)


def version_plan(mode, chord_count):
    plan = []
    for count, number, codes in VERSIONS[mode]:
        if count == chord_count:
            plan.extend([codes] * number)
    return plan


def browser_key(entry):
    """The browser's order within a mode: the degrees, then the letter."""
    return (entry["degrees"], entry["variantLetter"] or "")


def file_order(entry):
    length = entry["chordCount"] if not entry["isMelodyCluster"] else 1
    pedal = entry["degrees"] == [1, 1]
    return (MODE_RANK[entry["mode"]], pedal, -length, entry["_rank"], entry["variantLetter"] or "")


class CannotFill(SystemExit):
    """A mode has fewer progressions of a length than its count asks for."""


def chosen_progressions(mode, kept_off=frozenset()):
    """Per length, the diatonic progressions the mode offers, best first, with their tiers; kept_off
    holds the progressions left out so that the first screen shows the mode's strongest loops."""
    ranked, tiers = ranked_candidates(mode)
    ranked = {n: [d for d in forms if d not in kept_off] for n, forms in ranked.items()}
    _, twos, threes, fours = COUNTS[mode]
    staples = [harmony for _, harmony in borrowed_in(mode)]
    chosen = {}
    for chord_count, number in ((2, twos), (3, threes), (4, fours)):
        number -= sum(1 for harmony in staples if len(harmony) == chord_count)
        fixed = [d for (m, d) in FIXED if m == mode and len(d) == chord_count]
        rest = [d for d in ranked[chord_count] if d not in fixed]
        if len(rest) + len(fixed) < number:
            raise CannotFill("%s has only %d progressions of %d chords" % (mode, len(rest) + len(fixed), chord_count))
        picks = rest[:number - len(fixed)] + fixed
        chosen[chord_count] = sorted(picks, key=ranked[chord_count].index)

    # Every loop that keeps the rules comes before anything else the mode takes, whatever its length;
    # within a length, each tier before the next.
    taken = {d for picks in chosen.values() for d in picks}
    later = [d for d in taken if tiers[d] > KEEPS_RULES and (mode, d) not in FIXED]
    left_out = [d for d, t in tiers.items() if t == KEEPS_RULES and d not in taken and d not in kept_off]
    if later and left_out:
        raise SystemExit("%s takes %s while it leaves out %s, which keep the rules" % (mode, later[:3], left_out[:3]))
    for chord_count, picks in chosen.items():
        for tier in range(OTHER_FORM, NO_COLOUR_OTHER_FORM):
            if any(tiers[d] > tier for d in picks if (mode, d) not in FIXED):
                left_out = [d for d in ranked[chord_count] if tiers[d] == tier and d not in picks]
                if left_out:
                    raise SystemExit("%s takes a later tier while it leaves out %s (%s)"
                                     % (mode, left_out[:3], TIER_NAMES[tier]))
    return chosen, tiers


def version_codes(mode, picks, tiers, few_versions):
    """The version recipes of each pick of one length: the plan's tiers go down the ranking to the
    loops that keep the rules; a loop on the first screen takes at most one version, and only one
    that no loop off the screen takes."""
    plan = version_plan(mode, len(picks[0]))
    codes = {}
    for degrees in [d for d in picks if d not in few_versions] + [d for d in picks if d in few_versions]:
        if (mode, degrees) in FIXED:
            codes[degrees] = FIXED[(mode, degrees)]
        elif tiers[degrees] != KEEPS_RULES:
            codes[degrees] = ""
        else:
            fits = [i for i, c in enumerate(plan) if degrees not in few_versions or len(c) <= 1]
            codes[degrees] = plan.pop(fits[0]) if fits else ""
    if plan:
        raise SystemExit("%s: no loop that keeps the rules for the versions %s" % (mode, plan))
    return codes


def mode_entries(mode, kept_off, few_versions):
    """The progressions and clusters of one mode."""
    chosen, tiers = chosen_progressions(mode, kept_off)
    staples = borrowed_in(mode)
    named = {n for _, n in named_in(mode)}
    progressions = []
    for chord_count, picks in chosen.items():
        codes = version_codes(mode, picks, tiers, few_versions)
        here = [harmony for _, harmony in staples if len(harmony) == chord_count]
        # The borrowed staples rank after the named progressions of their length.
        named_here = [d for d in picks if d in named]
        for rank, harmony in enumerate(here):
            progressions.append(borrowed_entry(mode, harmony, len(named_here) + rank - 0.5))
        for rank, degrees in enumerate(picks):
            progressions.extend(progression_entries(mode, degrees, codes[degrees], rank, tiers[degrees]))
    if mode == "phrygian":
        progressions.append(pedal_entry())
    screen_end = sorted(map(browser_key, progressions))[FIRST_SCREEN - 1][0]
    return progressions + cluster_entries(mode, COUNTS[mode][0], progressions, screen_end)


def borrows(entry):
    """Whether a progression is a borrowed staple, which differs from the diatonic one on its degrees."""
    return entry["_harmony"] is not None and entry["_harmony"] != chords_of(entry["mode"], tuple(entry["degrees"]))


def names_a_part(entry):
    """Entries the plug-in names, which stay wherever the browser sorts them."""
    degrees = tuple(entry["degrees"])
    if entry["isMelodyCluster"]:
        return (entry["mode"], degrees) in FIXED_CLUSTERS
    return (entry["mode"], degrees) in FIXED or (entry["mode"] == "phrygian" and degrees == (1, 1))


def first_screen_fault(mode, entries, weak_rows_kept):
    """The first row of the mode's first screen that does not belong there, as (what, degrees), or
    None. What is "cluster", "versions" (a third row of one loop), "left out" (a row that breaks a
    rule or shows a loop already on the screen) or "weak" (a row that comes home through none of the
    mode's cadences and is no named progression, unless it is one of weak_rows_kept; with
    weak_rows_kept None no row is weak)."""
    named = {d for _, d in named_in(mode)}
    shown = Counter()
    for entry in sorted(entries, key=browser_key)[:FIRST_SCREEN]:
        degrees = tuple(entry["degrees"])
        if names_a_part(entry):
            continue
        if entry["isMelodyCluster"]:
            return "cluster", degrees
        loop = (loop_of(degrees), entry["_harmony"] if borrows(entry) else None)
        shown[loop] += 1
        if entry["variantLetter"]:
            if shown[loop] > 2:
                return "versions", degrees
        elif shown[loop] > 1 or entry["_tier"] not in (KEEPS_RULES, OTHER_FORM):
            return "left out", degrees
        elif (weak_rows_kept is not None and degrees not in weak_rows_kept and degrees not in named
              and not comes_home_by_cadence(mode, degrees)):
            return "weak", degrees
    return None


def rule_breakers(entries):
    """The plain progressions of one mode that drift or hold a chord out of its job."""
    return sum(1 for e in entries if e["_harmony"] and e["variantLetter"] is None and e["_tier"] >= DRIFTS_AWAY
               and (e["mode"], tuple(e["degrees"])) not in FIXED)


def bare_diminished(entries):
    """The plain progressions of one mode with a diminished triad out of its job."""
    return sum(1 for e in entries if e["_harmony"] and e["variantLetter"] is None
               and e["_tier"] in (DIMINISHED_OUT_OF_JOB, DIMINISHED_OTHER_FORM)
               and (e["mode"], tuple(e["degrees"])) not in FIXED)


def settle_first_screen(mode, weak_rows_kept):
    """Leaves out low-digit progressions until the mode's first screen holds only rows that belong
    there. Returns the entries (None when a length runs short of progressions) and the weak rows left
    out, in order; weak_rows_kept None keeps every weak row."""
    kept_off, few_versions, weak_left_out = set(), set(), []
    while True:
        try:
            entries = mode_entries(mode, frozenset(kept_off), frozenset(few_versions))
        except CannotFill:
            return None, weak_left_out
        fault = first_screen_fault(mode, entries, weak_rows_kept)
        if fault is None:
            return entries, weak_left_out
        what, degrees = fault
        if what == "cluster":
            raise SystemExit("%s: a cluster on the first screen" % mode)
        if what == "versions":
            few_versions.add(degrees)
        else:
            kept_off.add(degrees)
            if what == "weak":
                weak_left_out.append(degrees)


def first_screen_entries(mode):
    """The mode's entries, with the low-digit progressions chosen so that its first screen shows its
    strongest loops (see FIRST SCREEN). Weak rows make way only as far as the mode can spare them: in
    dorian, lydian and mixolydian while no more than DIMINISHED_BOUND progressions hold a bare
    diminished triad, elsewhere while no more progressions break a rule than the counts force. Where
    not every weak row can make way, the fewest stay, those lowest on the screen first."""
    if mode in PASSING_DIMINISHED:
        def cost(entries):
            return max(bare_diminished(entries), DIMINISHED_BOUND)
    else:
        def cost(entries):
            return rule_breakers(entries)
    target = cost(mode_entries(mode, frozenset(), frozenset()))

    best = None
    queue, seen = [frozenset()], {frozenset()}
    while queue and len(seen) <= FIRST_SCREEN_SEARCH:
        weak_rows_kept = queue.pop(0)
        entries, weak_left_out = settle_first_screen(mode, weak_rows_kept)
        if entries is not None:
            if cost(entries) <= target:
                return entries
            if best is None or cost(entries) < cost(best):
                best = entries
        for degrees in reversed(weak_left_out):
            kept = weak_rows_kept | {degrees}
            if kept not in seen:
                seen.add(kept)
                queue.append(kept)
    if best is None:
        raise SystemExit("%s has too few progressions for a first screen without repeats, drifts or "
                         "diminished triads out of their jobs" % mode)
    return best


def build_catalogue():
    entries = []
    for mode, _ in MODES:
        entries.extend(first_screen_entries(mode))
    entries.sort(key=file_order)
    return entries


def build_favourites(entries):
    plain = {(e["mode"], e["_harmony"]): e for e in entries if e["_harmony"] and e["variantLetter"] is None}
    default = next(e for e in entries if e["id"] == DEFAULT_ID)
    ids = [DEFAULT_ID]
    for mode, _ in MODES:
        starred_loops = set()
        named = [(name, chords_of(mode, degrees)) for name, degrees in named_in(mode)] + borrowed_in(mode)
        for name, harmony in named:
            entry = plain[(mode, harmony)]
            loop = (loop_of(tuple(entry["degrees"])), harmony if name in dict(borrowed_in(mode)) else None)
            stands_for_default = (mode, entry["degrees"]) == (default["mode"], default["degrees"])
            if name in UNSTARRED or stands_for_default or loop in starred_loops:
                continue
            starred_loops.add(loop)
            ids.append(entry["id"])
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


def chord_bars(entry):
    """What a pattern plays in C, one chord per bar: (root, chord) where chord holds the notes over the
    root and the pitch classes."""
    steps = MODE_STEPS[entry["mode"]]
    chords = []
    for degree, intervals in zip(entry["degrees"], entry["chordIntervals"]):
        root = steps[degree - 1]
        chords.append((root, tuple(intervals), frozenset((root + i) % 12 for i in intervals)))
    if entry["isMelodyCluster"]:
        chords = chords[:1]
    return tuple(c for c, ticks in zip(chords, entry["chordDurationsTicks"]) for _ in range(ticks // 384))


def sounding_bars(entry):
    """What a pattern plays bar by bar in C: (root, notes) per bar."""
    return tuple((root, notes) for root, _, notes in chord_bars(entry))


def browser_row(entry):
    row = "%s \u00b7 %s%s \u00b7 %s / %s" % (DISPLAY_NAMES[entry["mode"]], entry["filenameDegrees"],
                                             entry["variantLetter"] or "", entry["primaryDescriptor"],
                                             entry["secondaryDescriptor"])
    return row + (" \u00b7 5 notes" if entry["qualityFolder"] == "five_notes" else "")


def browser_first(entries, mode):
    """The row the browser lists first for a mode, and so applies when the mode is chosen."""
    return min((e for e in entries if e["mode"] == mode), key=browser_key)


def find_faults(entries, favourites):
    faults = []

    def expect(condition, message):
        if not condition:
            faults.append(message)

    expect(len(entries) == 1281, "%d entries" % len(entries))
    ids = [e["id"] for e in entries]
    expect(len(set(ids)) == len(ids), "ids repeat")
    expect(Counter(e["mode"] for e in entries) == EXPECTED_MODES, "mode counts %s" % Counter(e["mode"] for e in entries))
    expect(Counter(e["qualityFolder"] for e in entries) == EXPECTED_FOLDERS,
           "quality folder counts %s" % Counter(e["qualityFolder"] for e in entries))
    expect(Counter(e["chordCount"] for e in entries) == EXPECTED_CHORD_COUNTS,
           "chord counts %s" % Counter(e["chordCount"] for e in entries))
    expect(Counter(e["variantLetter"] for e in entries) == EXPECTED_LETTERS,
           "variant letter counts %s" % Counter(e["variantLetter"] for e in entries))

    borrowed = {(mode, harmony) for _, numerals, mode in BORROWED for harmony in [numeral_chords(mode, numerals, True)]}
    off_zero = []
    outside = []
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
            if not all((root + i) % 12 in steps for i in chord):
                outside.append(where)
            size = NOTES_PER_FOLDER.get(e["qualityFolder"])
            expect(size is None or e["isMelodyCluster"] or len(chord) == size, where + ": chord size for its folder")
    expect(off_zero == [[1, 5, 10]], "interval lists not starting at 0: %s" % off_zero)
    staples = [e["id"] for e in entries if (e["mode"], e["_harmony"]) in borrowed]
    expect(outside == staples and len(staples) == len(BORROWED), "notes outside the mode in %s" % outside)

    versions = {}
    for e in entries:
        if not e["isMelodyCluster"]:
            versions.setdefault((e["mode"], tuple(e["degrees"])), []).append(e)
    for group in versions.values():
        voicings = [tuple(map(tuple, e["chordIntervals"])) for e in group]
        expect(len(set(voicings)) == len(voicings), group[0]["id"] + ": versions that do not differ")
        letters = sorted(e["variantLetter"] or "" for e in group if (e["mode"], e["_harmony"]) not in borrowed)
        expect(letters == ["", "A", "B", "C", "D"][:len(letters)], group[0]["id"] + ": letters")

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
    starred = [by_id[f] for f in favourites if f in by_id]
    expect(not any(e["_harmony"] and drifts(e["mode"], tuple(e["degrees"])) for e in starred), "a favourite drifts")
    starred_loops = [(e["mode"], loop_of(tuple(e["degrees"])), e["_harmony"]) for e in starred if e["id"] != DEFAULT_ID]
    expect(len(set(starred_loops)) == len(starred_loops), "a loop starred twice")

    # The musical rules.
    plain = [e for e in entries if e["variantLetter"] is None]
    for mode, _ in MODES:
        present = {tuple(e["degrees"]) for e in plain if e["mode"] == mode and not e["isMelodyCluster"]}
        for name, degrees in named_in(mode):
            expect(degrees in present, "%s: the named %s is missing" % (mode, name))
        if mode in COLOUR_NOTE:
            expect(all(any(COLOUR_NOTE[mode] in notes for _, notes in sounding_bars(e)) for e in entries if e["mode"] == mode),
                   "%s: a pattern without the colour note" % mode)
        first = browser_first(entries, mode)
        expect(not first["isMelodyCluster"], "%s opens on a cluster" % mode)
        own = [e for e in entries if e["mode"] == mode]
        fault = first_screen_fault(mode, own, None)
        expect(fault is None, "%s: the first screen shows %s (%s)" % (mode, fault and fault[1], fault and fault[0]))
        if mode in PASSING_DIMINISHED:
            expect(bare_diminished(own) <= DIMINISHED_BOUND,
                   "%s: %d progressions hold a bare diminished triad" % (mode, bare_diminished(own)))

    words_of_sound = {}
    words_of_return = {}
    for e in plain:
        words = (e["primaryDescriptor"], e["secondaryDescriptor"])
        expect(words_of_sound.setdefault(sounding_bars(e), words) == words, e["id"] + ": other words for the same chords")
        if e["_harmony"]:
            home_from = [c for c in e["_harmony"] if c != e["_harmony"][0]][-1]
            expect(words_of_return.setdefault((e["mode"], home_from), words[1]) == words[1],
                   e["id"] + ": another word for the same return home")
            majors = {c for c in e["_harmony"] if c[1] == "major"}
            expect(not (e["_harmony"][0][1] == "minor" and len(majors) <= 1 and words[0] == "Uplifting"),
                   e["id"] + ": a minor line with at most one major chord lifts")

    owners = {}
    for e in entries:
        owners.setdefault(sounding_bars(e), set()).add(e["mode"])
    expect(all(len(modes) == 1 for modes in owners.values()), "patterns of two modes sound alike: %s" %
           [sorted(m) for m in owners.values() if len(m) > 1][:3])
    rows = Counter(browser_row(e) for e in entries)
    expect(max(rows.values()) == 1, "rows that read alike: %s" % [r for r, c in rows.items() if c > 1][:3])
    for e in entries:
        if e["variantLetter"] and e["id"] != DEFAULT_ID:
            for chord in e["chordIntervals"]:
                expect(not ({4, 5} <= set(chord) or {7, 8} <= set(chord)), e["id"] + ": an added note rubs")
    return faults


# ------------------------------------------------------------------------------------------------
# Report: what fills each mode, as chord names in C

NOTE_NAMES = ("C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B")
KIND_SUFFIX = {"major": "", "minor": "m", "diminished": "dim", "augmented": "+"}


def chord_name(mode, degree, kind):
    steps = MODE_STEPS[mode]
    root = steps[degree - 1]
    name = "F#" if root == 6 and mode == "lydian" else NOTE_NAMES[root]
    return name + KIND_SUFFIX[kind]


def chord_names(mode, harmony):
    return " ".join(chord_name(mode, d, kind) for d, kind in harmony)


def report(entries):
    lines = []
    for mode, _ in MODES:
        plain = [e for e in entries if e["mode"] == mode and e["variantLetter"] is None and e["_harmony"]]
        lines.append("%s: %d patterns; %s" % (mode, sum(1 for e in entries if e["mode"] == mode),
                                              ", ".join("%s %d" % (TIER_NAMES[t], c) for t, c in
                                                        sorted(Counter(e["_tier"] for e in plain).items()))))
        names = {chords_of(mode, degrees): name for name, degrees in named_in(mode)}
        names.update({harmony: name for name, harmony in borrowed_in(mode)})
        examples = sorted(plain, key=lambda e: (e["_harmony"] not in names, e["_tier"], e["_rank"]))[:5]
        for e in examples:
            lines.append("    %-32s %-45s %s" % (names.get(e["_harmony"], ""), e["id"], chord_names(mode, e["_harmony"])))
        lines.append("  first screen:")
        for e in sorted((e for e in entries if e["mode"] == mode), key=browser_key)[:FIRST_SCREEN]:
            sound = ("cluster" if e["isMelodyCluster"] else chord_names(mode, e["_harmony"]) if e["_harmony"]
                     else "Cm Bbm/C")   # the pedal vamp
            lines.append("    %-7s %-45s %s" % (e["filenameDegrees"] + (e["variantLetter"] or ""), e["id"], sound))
        if mode in PASSING_DIMINISHED:
            lines.append("  plain progressions with a bare diminished triad: %d" % bare_diminished(plain))
        for tier in range(1, len(TIER_NAMES)):
            broken = [e for e in plain if e["_tier"] == tier]
            if broken:
                lines.append("  %s (%d): %s" % (TIER_NAMES[tier], len(broken), "; ".join(
                    "%s %s" % (e["filenameDegrees"], chord_names(mode, e["_harmony"])) for e in broken)))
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
