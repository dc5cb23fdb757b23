#!/usr/bin/env python3
r"""Builds the progression catalogue and the maker's favourites list from music theory.

    python3 tools/generate_catalogue.py --out-dir resources   writes patterns.json and vorn_favorites.txt
    python3 tools/generate_catalogue.py --check resources     exits 1 unless both files are what this writes

Standard library only, no randomness, no clock, no network: the output depends on this file alone.
Before writing or comparing, the generator checks the facts the plug-in relies on (counts, the
default pattern, the browser's moods) and refuses to go on when one of them fails.

Every pattern is written in C, four bars of 4/4 at 96 ticks per beat (1,536 ticks), as scale degrees
of one of eight modes plus, per chord, the semitones of its notes above the chord's root.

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
down the ranking (see ROOT MOVEMENT), so the best ranked progressions get the most versions.

ROOT MOVEMENT. A progression starts on the tonic (degree 1) and has 2, 3 or 4 chords.
  - Neighbouring chords differ, and so do the last and the first chord when the loop comes round,
    except that a four-chord progression may end on the tonic: a cadence held across the loop.
  - A diminished or augmented chord other than the tonic must resolve: the next chord (after the
    last, the first) lies a step above or below or a fourth above; an augmented chord may also fall
    a third, keeping two of its notes. A progression holds at most one such degree.
  - Every move scores, the loop's return included: root up a fourth (down a fifth) 3; up a step,
    down a third or up a fifth 2; down a step or up a third 1; the held tonic 1. Using the mode's
    characteristic chord (the one holding the note that tells the mode apart) adds 1.
  - Progressions are ranked by score, then by degrees. The catalogue takes the best ranked ones, as
    many per mode and length as the COUNTS table says.
  Lengths: four chords one bar each; three chords 2 + 1 + 1 bars, the tonic held longer; two chords
  two bars each.

MELODY CLUSTERS. One-chord patterns: a cell of 3 to 5 scale degrees sounded together over the tonic
for all four bars. "degrees" lists the cell (only the first, the tonic, is the chord's degree) and the
one interval list holds its notes above the tonic. Each mode takes cells in CLUSTER_CELLS order,
leaving out cells that only spell a triad (those are chords, not clusters). A cell that spells a four-
or five-note chord shape of the plug-in's chord table is filed in that folder ("extended",
"five_notes"); the other clusters have no folder. Ids end in "_cluster".

PEDAL. One two-chord phrygian vamp holds the tonic in the bass: i, then the mode's minor triad on
degree 7 over that tonic. The second chord is written on degree 1, so its notes lie 1, 5 and 10
semitones above the root: the only interval list in the catalogue that does not start at 0.

MOODS. Each chord of a mode has a mood word (MOODS table), from how that chord sounds against the
mode's tonic. The primary word is that of the first chord after the tonic (where the progression
departs to); the secondary word is that of the last chord (where it arrives before the loop returns
home). When both are the same word, the secondary is the mode's home word, and when that is the same
word too, the mode's second home word. Clusters depart to their second degree and arrive at their
last; the pedal vamp counts as its moving triad's degree. Major only uses Dreamy and Uplifting, so
every major pattern has both.

IDS. <degrees><letter>_<mode>_<primary>-<secondary>, then "_cluster" for melody clusters and "_5n"
for the five-note folder.

FILE ORDER. Mode in the editor's order; then best scored first (clusters and the pedal, which have
no root movement, last); at equal score longer progressions first; then degrees element by element;
then the plain version before its lettered ones.

FAVOURITES. The maker's list: the default pattern, then per mode (editor order) its best ranked
four-chord progressions with at least three different chords, in their plain version, as many as
FAVOURITES_PER_MODE says.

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

# The degree whose chord holds the note that tells the mode apart from its neighbours.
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

# Mood word of the chord on each degree 1..7, then the home word and the second home word. For
# example in natural minor: ii° Mysterious, III Cinematic, iv Dark, v Melancholic, bVI Emotional, bVII
# Uplifting (the lift towards the relative major); harmonic minor's augmented III Dreamy, its V
# Cinematic and its vii° Sinister; phrygian's bII Mysterious; the dorian IV Uplifting.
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

# Chord shapes by size, as in the plug-in's root-detection table (sixths and added-note chords included).
FOUR_NOTE_SHAPES = {
    (0, 4, 7, 11), (0, 4, 7, 10), (0, 3, 7, 10), (0, 3, 6, 10), (0, 3, 6, 9), (0, 3, 7, 11), (0, 4, 8, 10),
    (0, 4, 8, 11), (0, 4, 7, 9), (0, 3, 7, 9), (0, 2, 4, 7), (0, 2, 3, 7),
}
FIVE_NOTE_SHAPES = {(0, 2, 4, 7, 11), (0, 2, 4, 7, 10), (0, 2, 3, 7, 10)}
TRIAD_SHAPES = {(0, 4, 7), (0, 3, 7), (0, 3, 6), (0, 4, 8), (0, 2, 7), (0, 5, 7)}

# How many progressions a mode offers: melody clusters, then plain two-, three- and four-chord
# progressions (the best ranked ones of each length).
COUNTS = {
    "natural_minor": (6, 6, 27, 160),
    "harmonic_minor": (3, 6, 12, 12),
    "phrygian": (4, 6, 14, 17),
    "major": (6, 6, 27, 149),
    "dorian": (5, 5, 23, 137),
    "lydian": (5, 5, 23, 138),
    "mixolydian": (5, 5, 23, 140),
    "locrian": (4, 6, 30, 156),
}

# Versions beyond the plain one. Per mode, tiers of (chord count, number of progressions, recipes):
# the tiers of one chord count go down that length's ranking, each taking the next progressions.
# Recipe codes: c colour, s sevenths, n ninths, t tonic colour.
VERSIONS = {
    "natural_minor": [(2, 1, "csn"), (2, 3, "c"), (3, 1, "csnt"), (3, 1, "csn"), (3, 3, "c"), (3, 3, "cn"), (4, 1, "csn")],
    "harmonic_minor": [(2, 1, "cn"), (3, 1, "csn"), (3, 1, "cn"), (4, 1, "c")],
    "phrygian": [(2, 1, "cs"), (3, 1, "csn"), (4, 1, "cn")],
    "major": [(2, 1, "csn"), (3, 1, "csnt"), (3, 1, "csn"), (3, 1, "cn"), (4, 2, "csn"), (4, 1, "cs"), (4, 1, "c")],
    "dorian": [(2, 1, "cn"), (3, 1, "csn"), (3, 1, "cn"), (4, 1, "csn"), (4, 1, "cs")],
    "lydian": [(2, 1, "cn"), (3, 1, "csn"), (3, 1, "cn"), (4, 1, "csn"), (4, 1, "cs")],
    "mixolydian": [(2, 1, "cs"), (3, 1, "csn"), (3, 1, "cn"), (4, 1, "cst"), (4, 1, "c")],
    "locrian": [(2, 1, "cn"), (3, 1, "csn"), (3, 1, "cst"), (3, 1, "c"), (4, 1, "cn"), (4, 1, "cs")],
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
]

# How many of its best ranked four-chord progressions each mode gives the maker's favourites.
FAVOURITES_PER_MODE = {
    "natural_minor": 8,
    "harmonic_minor": 5,
    "phrygian": 5,
    "major": 9,
    "dorian": 7,
    "lydian": 7,
    "mixolydian": 7,
    "locrian": 6,
}

# The processor's default selection: natural minor i - VI - VII in its colour version.
DEFAULT_ID = "167A_natural_minor_Emotional-Uplifting"

LENGTHS = {1: (1536,), 2: (768, 768), 3: (768, 384, 384), 4: (384, 384, 384, 384)}

MOVE_SCORE = {3: 3, 1: 2, 5: 2, 4: 2, 6: 1, 2: 1, 0: 1}   # keyed by root movement in scale steps, mod 7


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
# Root movement


def is_unstable(steps, degree):
    return degree != 1 and triad_kind(steps, degree) in ("diminished", "augmented")


def is_valid(steps, degrees):
    n = len(degrees)
    for i in range(n):
        here, after = degrees[i], degrees[(i + 1) % n]
        held_cadence = n == 4 and i == n - 1 and here == 1
        if here == after and not held_cadence:
            return False

    unstable = [i for i, d in enumerate(degrees) if is_unstable(steps, d)]
    if len({degrees[i] for i in unstable}) > 1:
        return False

    for i in unstable:
        move = (degrees[(i + 1) % n] - degrees[i]) % 7
        resolves = move in (1, 6, 3) or (move == 5 and triad_kind(steps, degrees[i]) == "augmented")
        if not resolves:
            return False
    return True


def score(mode, degrees):
    n = len(degrees)
    total = sum(MOVE_SCORE[(degrees[(i + 1) % n] - degrees[i]) % 7] for i in range(n))
    if CHARACTERISTIC_DEGREE[mode] in degrees:
        total += 1
    return total


def ranked_progressions(mode, chord_count):
    steps = MODE_STEPS[mode]
    candidates = [(1,) + rest for rest in itertools.product(range(1, 8), repeat=chord_count - 1)]
    valid = [d for d in candidates if is_valid(steps, d)]
    return sorted(valid, key=lambda d: (-score(mode, d), d))


# ------------------------------------------------------------------------------------------------
# Moods


def moods(mode, departure, arrival):
    words, home, second_home = MOODS[mode]
    primary = words[departure - 1]
    secondary = words[arrival - 1]
    if secondary == primary:
        secondary = home if home != primary else second_home
    return primary, secondary


def progression_moods(mode, degrees):
    departure = [d for d in degrees if d != 1][0]
    return moods(mode, departure, degrees[-1])


# ------------------------------------------------------------------------------------------------
# Entries


def make_entry(mode, degrees, letter, folder, chords, mood_pair, rank_score, cluster=False):
    digits = "".join(str(d) for d in degrees)
    primary, secondary = mood_pair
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
        "_score": rank_score,
    }


def progression_entries(mode, degrees, codes):
    steps = MODE_STEPS[mode]
    pair = progression_moods(mode, degrees)
    rank_score = score(mode, degrees)
    entries = [make_entry(mode, degrees, None, "triad", voice(steps, degrees, "triads"), pair, rank_score)]
    versions = [(recipe, folder) for recipe, code, folder in RECIPES if code in codes]
    for letter, (recipe, folder) in zip("ABCD", versions):
        entries.append(make_entry(mode, degrees, letter, folder, voice(steps, degrees, recipe), pair, rank_score))
    return entries


def cluster_entries(mode, count):
    steps = MODE_STEPS[mode]
    entries = []
    for cell in CLUSTER_CELLS:
        notes = tuple(steps[d - 1] for d in cell)
        if notes in TRIAD_SHAPES:
            continue
        folder = "five_notes" if notes in FIVE_NOTE_SHAPES else "extended" if notes in FOUR_NOTE_SHAPES else None
        entries.append(make_entry(mode, cell, None, folder, [notes], moods(mode, cell[1], cell[-1]), 0, cluster=True))
        if len(entries) == count:
            return entries
    raise SystemExit("not enough cluster cells for " + mode)


def pedal_entry():
    mode = "phrygian"
    steps = MODE_STEPS[mode]
    upper = sorted(steps[(6 + k) % 7] for k in (0, 2, 4))   # the 7th-degree triad, over the tonic bass
    return make_entry(mode, (1, 1), None, "triad", [triad(steps, 1), upper], moods(mode, 7, 7), 0)


def version_plan(mode, chord_count):
    plan = []
    for count, number, codes in VERSIONS[mode]:
        if count == chord_count:
            plan.extend([codes] * number)
    return plan


def file_order(entry):
    return (MODE_RANK[entry["mode"]], -entry["_score"], -entry["chordCount"], entry["degrees"],
            entry["variantLetter"] or "")


def build_catalogue():
    entries = []
    for mode, _ in MODES:
        clusters, twos, threes, fours = COUNTS[mode]
        entries.extend(cluster_entries(mode, clusters))
        for chord_count, number in ((2, twos), (3, threes), (4, fours)):
            ranked = ranked_progressions(mode, chord_count)
            if len(ranked) < number:
                raise SystemExit("%s has only %d progressions of %d chords" % (mode, len(ranked), chord_count))
            plan = version_plan(mode, chord_count)
            if len(plan) > number:
                raise SystemExit("%s: more versions than %d-chord progressions" % (mode, chord_count))
            for rank, degrees in enumerate(ranked[:number]):
                entries.extend(progression_entries(mode, degrees, plan[rank] if rank < len(plan) else ""))
    entries.append(pedal_entry())
    entries.sort(key=file_order)
    return entries


def build_favourites(entries):
    plain = {(e["mode"], tuple(e["degrees"])): e["id"]
             for e in entries if e["chordCount"] == 4 and e["variantLetter"] is None}
    ids = [DEFAULT_ID]
    for mode, _ in MODES:
        # A progression that only swaps two chords is left to the two-chord patterns.
        picks = [d for d in ranked_progressions(mode, 4) if len(set(d)) >= 3]
        for degrees in picks[:FAVOURITES_PER_MODE[mode]]:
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


def find_faults(entries, favourites):
    faults = []

    def expect(condition, message):
        if not condition:
            faults.append(message)

    expect(len(entries) == 1281, "%d entries" % len(entries))
    ids = [e["id"] for e in entries]
    expect(len(set(ids)) == len(ids), "ids repeat")
    expect(Counter(e["mode"] for e in entries) == EXPECTED_MODES, "mode counts")
    expect(Counter(e["qualityFolder"] for e in entries) == EXPECTED_FOLDERS, "quality folder counts")
    expect(Counter(e["chordCount"] for e in entries) == EXPECTED_CHORD_COUNTS, "chord counts")
    expect(Counter(e["variantLetter"] for e in entries) == EXPECTED_LETTERS, "variant letter counts")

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
    expect(set(tally) == MOOD_WORDS - {"Uplifting"} and min(tally.values()) < count, "harmonic minor moods")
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

    expect(len(favourites) == 55 and len(set(favourites)) == 55, "favourites: 55 distinct ids")
    expect(all(f in by_id for f in favourites), "a favourite that is not in the catalogue")
    return faults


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


def outputs():
    entries = build_catalogue()
    favourites = build_favourites(entries)
    faults = find_faults(entries, favourites)
    if faults:
        raise SystemExit("generate_catalogue: the data breaks facts the plug-in relies on:\n  " + "\n  ".join(faults))
    return {
        "patterns.json": catalogue_text(entries).encode("ascii"),
        "vorn_favorites.txt": favourites_text(favourites).encode("ascii"),
    }


def main(argv):
    parser = argparse.ArgumentParser(description="Writes or checks resources/patterns.json and resources/vorn_favorites.txt.")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--out-dir", type=Path, metavar="DIR", help="write both files into DIR")
    group.add_argument("--check", type=Path, metavar="DIR", help="exit 1 unless the files in DIR match byte for byte")
    args = parser.parse_args(argv)

    files = outputs()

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
