/*
 * Turns marked-up text into styled runs and measures the result. makeHelpText walks the characters
 * once and collects them in pending; at a marker it passes them to appendRun in the style used so
 * far, then switches style. measureHelpText lays the finished text out just to learn its height.
 */
#include "editor/HelpText.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace
{
enum class RunStyle
{
    regular,
    bold,
    label
};

void appendRun (juce::AttributedString& result, const juce::String& run, RunStyle style, float size, juce::Colour colour)
{
    // Text that opens with a marker, or has two in a row, produces an empty run.
    if (run.isEmpty())
        return;

    switch (style)
    {
        case RunStyle::regular:
            result.append (run, makeFont ("Regular", size), colour);
            break;
        case RunStyle::bold:
            result.append (run, makeFont ("Bold", size), Palette::textPrimary);
            break;
        case RunStyle::label:
            result.append (run, makeFont ("ExtraBold", size), Palette::accentLight);
            break;
    }
}

bool isMarker (juce::juce_wchar first, juce::juce_wchar second)
{
    return (first == '*' && second == '*') || (first == '[' && second == '[') || (first == ']' && second == ']');
}
} // namespace

juce::AttributedString makeHelpText (const juce::String& text, float size, juce::Colour colour, float lineSpacing)
{
    juce::AttributedString result;
    result.setLineSpacing (lineSpacing);
    result.setJustification (juce::Justification::left);
    result.setWordWrap (juce::AttributedString::byWord);
    result.setReadingDirection (juce::AttributedString::natural);

    auto style = RunStyle::regular;
    juce::String pending;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto first = *p;
        // At the last character this reads the terminating null, so a single * or [ at the end
        // stays ordinary text.
        const auto second = *(p + 1);

        if (! isMarker (first, second))
        {
            pending += first;
            ++p;
            continue;
        }

        p += 2;

        // The spaces and "(" leading up to a marker belong to what the marker starts.
        const auto kept = pending.trimCharactersAtEnd (" (");
        const auto setAside = pending.substring (kept.length());
        appendRun (result, kept, style, size, colour);

        if (first == '*')
            style = style == RunStyle::bold ? RunStyle::regular : RunStyle::bold;
        else if (first == '[')
            style = RunStyle::label;
        else
            style = RunStyle::regular;

        pending = setAside;
    }

    // Adds what follows the last marker; a style left open therefore runs to the end of the text.
    appendRun (result, pending, style, size, colour);
    return result;
}

int measureHelpText (const juce::AttributedString& text, float width)
{
    juce::TextLayout layout;
    // The huge height limit keeps lines from being dropped, so the full height is measured.
    layout.createLayout (text, width, 10000000.0f);
    return (int) std::ceil (layout.getHeight());
}
