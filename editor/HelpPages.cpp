// The manual's content: six pages in tab order. Words in [[ ]] name what the user sees and sets.
#include "editor/HelpDiagrams.h"
#include "editor/HelpOverlay.h"

namespace
{
// Paragraph, bullet, step and callout texts go through makeHelpText, which styles ** and [[ ]].
// Headings and titles are drawn exactly as typed, on one line that ends in an ellipsis when it is
// too long. Keep the literals plain ASCII, as juce::String's constructor from a char pointer
// expects; dashes are typed as hyphens.
void fillStartHere (HelpOverlay::Page& page)
{
    page.addHeading ("Welcome! Here is the whole idea in 30 seconds");
    page.addParagraph ("**Tonvale Mistrel snaps your notes to chords.** Every melody note you play or draw - even one that clashes - is moved at once to the closest note that fits the chord sounding at that moment. Think of it as pitch correction, but for chords.");
    // 166 is the height to reserve in pixels. The width follows the page: at page width 600 the
    // painter is handed an area of 548 by 166.
    page.addIllustration (166, drawSnapDiagram);

    page.addHeading ("What it is - and what it is not");
    // The first marker splits this into a regular "It is" and a bold " not", which takes the space
    // before it; the second returns to regular for the rest.
    page.addParagraph ("It is **not** a MIDI generator. Tonvale Mistrel never writes a melody or plays chords into your song by itself: the notes always come from you, and the chords are what they get snapped to. The one exception is [[PREVIEW MAP]], which plays a progression so you can hear it before you use it.");

    page.addHeading ("Three words you will see");
    page.addBullet ("**Chord progression** - a short loop of chords, like 4 chords over 4 bars.");
    page.addBullet ("**The map** - the big grid in the middle. Each coloured column is one chord, and the bar numbers run along the top.");
    page.addBullet ("**Snap** - moving a note to the nearest note of the chord.");

    page.addHeading ("Two ways to use it");
    page.addIllustration (112, drawTwoWaysDiagram);
    // NEXT has no [[ ]] around it and so stays regular text, unlike PLAY LIVE.
    page.addCallout ("NOT SURE WHERE TO BEGIN?", "Start with [[PLAY LIVE]] - it is the quickest way to hear what Tonvale Mistrel does. Press NEXT below.");
}

void fillPlayLive (HelpOverlay::Page& page)
{
    page.addHeading ("Play live: your notes snap to the chords as you play");
    page.addParagraph ("This is the main way to use Tonvale Mistrel. You play, and every note snaps to your chosen chords in real time, in step with your DAW.");
    page.addIllustration (140, drawSignalFlowDiagram);

    // Step numbers are passed by hand and drawn as given, with nothing counting them, so a step
    // inserted in the middle means renumbering the ones after it. Callouts may stand between
    // steps, as between 3 and 4 here, without affecting the numbers.
    page.addHeading ("Step by step");
    // In "[[CHORD QUALITY]] ([[TRIADS]]" only " (" is pending when the second label opens. All of
    // it is set aside for that label, so no regular run comes between the two.
    page.addStep (1, "Choose a chord progression", "Use the filters at the top: pick a [[MODE]] (Major, Natural Minor and more) and set the [[KEY]]. If you like, narrow the list with [[CHORD COUNT]], [[CHORD QUALITY]] ([[TRIADS]], [[4 NOTES]] or [[5 NOTES]]) or a [[DESCRIPTOR]] such as a mood. Then open [[MATCHING PATTERNS]] and pick one. The arrows beside it step through the matches, the star saves your favourites, and the map shows your choice at once.");
    // The fact that a played note ends the preview is told again in fillHelp, so both texts have
    // to change together.
    page.addStep (2, "Listen to it first (optional)", "Press [[PREVIEW MAP]] and start playback in your DAW. Tonvale Mistrel plays the chords in time with your song, so you can compare progressions. The preview stops by itself as soon as you play a note.");
    // The brackets give a page name its label style but do not make it a link. Renaming a page
    // means updating the names quoted in these texts by hand.
    page.addStep (3, "Play your melody", "On the Tonvale Mistrel channel, play your MIDI keyboard or draw notes in your DAW's piano roll. With your DAW playing, every note snaps to the chord of that moment, and the chords change along with the song. You hear it on the built-in piano (the [[PIANO]] button, top right) or on your own instrument (see the [[YOUR INSTRUMENT]] page).");
    page.addCallout ("REMEMBER", "Always play and record on the **Tonvale Mistrel** channel, not on your instrument's channel. Your notes get changed here first.");
    page.addStep (4, "Keep your take", "Press [[RECORD MELODY]], start your DAW, play your part, then stop. Drag the [[DRAG TO TRACK]] bar onto any track in your DAW to get a MIDI clip of your melody - already snapped.");
    page.addCallout ("WHY A SEPARATE RECORD BUTTON?", "Many DAWs record the keys you pressed, before Tonvale Mistrel changes them. [[RECORD MELODY]] always captures the notes after snapping.");

    page.addHeading ("Fine-tuning");
    // Nothing is pending when the text opens with a marker, and appendRun drops the empty run, so
    // the label becomes the first run.
    page.addBullet ("[[SNAP]]: [[CHORDS]] snaps to the chord's own notes. [[ROOT]] snaps to the chord's root only - good for bass lines. [[KEY]] allows any note of the scale; the map then shows one column instead of one per chord, because the allowed notes stay the same throughout.");
    page.addBullet ("[[SPREAD VOICING]] makes notes you play together use different chord notes instead of doubling up, so you hear more of the chord.");
    page.addBullet ("On the map, the left/right arrows change which chord the progression starts on, and the up/down arrows shift your snapped notes higher or lower along the chord.");
    // The loop lengths also appear in the MIDI import step and in fillHelp, as 1, 2, 4 or 8 bars.
    // A change to the choices touches all three texts.
    page.addBullet ("[[LOOP LENGTH]] ([[1 BAR]] to [[8 BARS]]) sets how many bars pass before the progression repeats.");
    page.addBullet ("[[MAP]] (top left) switches snapping off, so you can hear your notes exactly as you played them. Switch it back on to snap again.");
}

void fillDragTheMap (HelpOverlay::Page& page)
{
    page.addHeading ("Drag the map: use the chords as a guide");
    page.addParagraph ("Prefer to place your notes by hand? Drag the chord map into your DAW and use it as a guide. Nothing is snapped this way - the map simply shows which notes fit each chord.");
    page.addIllustration (168, drawDragMapDiagram);

    page.addHeading ("Step by step");
    // Sends the reader to two other pages instead of repeating their steps, so those pages must go
    // on covering how to choose, build and import a progression.
    page.addStep (1, "Choose a progression", "Pick one the same way as on the [[PLAY LIVE]] page - or build your own, or import a MIDI file (see [[YOUR CHORDS]]).");
    page.addStep (2, "Drag the map into your DAW", "Drag the chord map itself, or the small hand icon at its bottom-right corner, onto a channel or track in your DAW. It arrives as a MIDI clip that holds every note of every chord across the whole keyboard, lined up with the bars.");
    // Plain quotes work in a title, where ** or [[ would show up as typed characters.
    page.addStep (3, "Keep it on its own 'ghost' channel", "Put the clip on a channel of its own and mute it - it is only a guide. In FL Studio, the notes of other channels show as faint ghost notes in the piano roll you are editing; other DAWs have a similar way to show another track's notes.");
    page.addStep (4, "Write your melody on top", "Draw or record your melody on a different channel, keeping to the faint guide notes. Every note you place then fits the chord beneath it.");
    page.addCallout ("WHICH ONE SHOULD I USE?", "[[PLAY LIVE]] corrects your notes while you play. [[DRAG THE MAP]] leaves every choice to you and shows the chords to aim for. You can also combine them: catch an idea live, then polish it by hand over the guide.");
}

void fillYourChords (HelpOverlay::Page& page)
{
    page.addHeading ("Your own chords");
    page.addParagraph ("Want chords that are not in the list? Build your own right on the map - no music theory needed.");
    // Steps 1 to 4 are different ways of getting chords onto the map, while 5 to 7 adjust and save
    // the result, so the numbers here are not a strict sequence.
    page.addStep (1, "Click notes into the map", "Click a square to add that note to the chord of its column - you hear the note as you click. Click a lit square again to remove it.");
    page.addStep (2, "Start from a preset, or from nothing", "Click a note on any preset and it becomes your own copy to edit. To begin from scratch, press [[CLEAR]], then click a note to start your first chord.");
    page.addStep (3, "Or import the chords from a MIDI file", "Press [[IMPORT MIDI]] or drop a .mid file on the plug-in window. Tonvale Mistrel finds where the chords change and builds them into the chord map: up to 8 chords over 1, 2, 4 or 8 bars, with the file's timing. They replace your current chords and stay editable.");
    page.addStep (4, "Or just play them, or let your DAW play them", "Press [[LEARN]], then play the chords on your MIDI keyboard, or let a MIDI clip on this channel play in your DAW. The chord map is built from what it hears, just as with a file. Listening stops by itself when the loop starts again, or when you press [[LEARN]] again.");
    // The limit of 8 chords is also stated in the import step above.
    page.addStep (5, "Add and remove chords", "[[+ CHORD]] adds an empty chord (up to 8) for you to click notes into, [[- CHORD]] removes the last chord, and [[CLEAR]] removes them all.");
    page.addStep (6, "Set how long each chord lasts", "Chords change exactly on the bar lines shown along the top of the map. Drag the line between two chords left or right to make a chord longer or shorter, in half-beat steps.");
    page.addStep (7, "Save them", "Press [[SAVE]], give your chords a name, and load them again any time from [[SAVED CUSTOM CHORDS]].");
    page.addCallout ("GOOD TO KNOW", "Your own chords work exactly like the presets: they snap your melody on the [[PLAY LIVE]] page, and you can drag them into your DAW as a guide on the [[DRAG THE MAP]] page.");
}

void fillYourInstrument (HelpOverlay::Page& page)
{
    page.addHeading ("Hear it on your own instrument");
    page.addParagraph ("The built-in piano gives you sound with no setup. To hear another instrument, the idea is the same in every DAW: **Tonvale Mistrel's MIDI output connects to your instrument's MIDI input.** Your notes are changed here first and then sent on, like a cable. Here is how it looks in FL Studio:");
    page.addIllustration (148, drawPortRoutingDiagram);
    page.addStep (1, "On Tonvale Mistrel", "Open Plugin options and set [[MIDI Out Port]] to a number - say, 1.");
    // The 1 is only an example, but it has to match the number in step 1, since the two ports
    // connect by being equal.
    page.addStep (2, "On the instrument you want to hear", "Open ITS Plugin options and set [[MIDI In Port]] to that same number - 1.");
    page.addStep (3, "Play on the Tonvale Mistrel channel", "Keep playing and recording on THIS channel, not the instrument's. Your notes get changed here first, then sent over.");
    page.addCallout ("HEARING IT TWICE?", "If you can hear the built-in piano and your instrument together, switch the [[PIANO]] button off (top right).");
    page.addCallout ("NOT USING FL STUDIO?", "It is the same connection under another name: Tonvale Mistrel's MIDI output goes to your instrument's MIDI input. Most DAWs do it by routing one track's MIDI output to another track rather than by a port number - your DAW's own manual shows where.");
}

void fillHelp (HelpOverlay::Page& page)
{
    page.addHeading ("Quick answers");
    // Each question on this page is a bold opening inside its paragraph, not a heading, so it
    // wraps together with its answer and adds no extra air above.
    page.addParagraph ("**I hear nothing.** Check that the [[PIANO]] button is lit, or that your own instrument is connected (see [[YOUR INSTRUMENT]]). Then make sure you play on the Tonvale Mistrel channel.");
    page.addParagraph ("**My notes are not being snapped.** Check that [[MAP]] (top left) is lit and that a progression shows on the map. Then check the snap mode: [[KEY]] lets any note of the scale through, so fewer notes change, while [[CHORDS]] snaps most tightly.");
    page.addParagraph ("**The chords do not move when I play.** The chords follow your DAW's timeline, so playback must be running. They repeat every 1, 2, 4 or 8 bars - whichever loop length you chose.");
    // A [[ ]] label inside the bold question would upset the styles: "]]" returns to regular, not
    // to bold, so the closing ** would then switch bold on for the answer instead of ending it.
    page.addParagraph ("**PREVIEW MAP is silent.** The preview follows your DAW's playback, and it switches itself off when you play a note - press [[PREVIEW MAP]] again.");
    page.addParagraph ("**Can I use any instrument or sound?** Yes. Send Tonvale Mistrel to it (see [[YOUR INSTRUMENT]]), or use the built-in piano.");
}
} // namespace

// Appends to pages without clearing it, so a second call would add the whole set again. The pages
// come out filled but not laid out: layoutForWidth still has to run on each before its items have
// their places.
void HelpOverlay::buildPages()
{
    using Filler = void (*) (Page&);
    // The order here is the order of the pages. numPages fixes the array's size: one filler too
    // many does not compile, but one too few leaves a null pointer that the loop would call.
    const Filler fillers[numPages] = { fillStartHere, fillPlayLive, fillDragTheMap, fillYourChords, fillYourInstrument, fillHelp };

    for (const auto fill : fillers)
    {
        auto page = std::make_unique<Page>();
        // The page is filled before the move, because the local pointer is null once push_back has
        // taken the page over.
        fill (*page);
        pages.push_back (std::move (page));
    }
}
