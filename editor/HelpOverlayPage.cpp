/*
 * Stores a help page as a list of items, stacks them for a given width and draws them. The add
 * calls append items in the order they will appear; layoutForWidth then gives each item its bounds
 * and sets the page's size, and paint reads those bounds back, so items have to be added before
 * the layout that places them. Measuring and painting use the same text builders and must keep the
 * same insets, or text would wrap differently from the height reserved for it.
 */
#include "editor/HelpOverlay.h"

#include "editor/Fonts.h"
#include "editor/HelpText.h"
#include "editor/Palette.h"

namespace
{
const juce::Colour calloutOrange { 0xfff97316 };

constexpr float bodySize = 13.0f;
constexpr float calloutSize = 12.5f;
constexpr float bodyLineSpacing = 3.5f;

juce::AttributedString bodyText (const juce::String& text)
{
    return makeHelpText (text, bodySize, Palette::helpBodyText, bodyLineSpacing);
}

juce::AttributedString calloutText (const juce::String& text)
{
    return makeHelpText (text, calloutSize, Palette::helpBodyText, bodyLineSpacing);
}

void drawStep (juce::Graphics& g, const HelpOverlay::Page::Item& item, juce::Rectangle<float> area)
{
    const juce::Rectangle<float> badge (area.getX(), area.getY(), 28.0f, 28.0f);
    g.setColour (Palette::accent);
    g.fillEllipse (badge);
    g.setColour (Palette::background);
    g.setFont (makeFont ("ExtraBold", 14.0f));
    g.drawText (juce::String (item.number), badge, juce::Justification::centred, false);

    g.setColour (Palette::textPrimary);
    g.setFont (makeFont ("Bold", 14.5f));
    g.drawText (item.title, juce::Rectangle<float> (area.getX() + 42.0f, area.getY(), area.getWidth() - 42.0f, 28.0f), juce::Justification::centredLeft, true);

    // 42 is the 28-pixel badge plus a gap of 14. layoutForWidth measures this text at width - 94,
    // which is the item's width - 52 less the same 42.
    bodyText (item.text).draw (g, { area.getX() + 42.0f, area.getY() + 26.0f, area.getWidth() - 42.0f, area.getHeight() - 26.0f });
}

void drawCallout (juce::Graphics& g, const HelpOverlay::Page::Item& item, juce::Rectangle<float> area)
{
    // The cast picks withAlpha's 8-bit overload, as a plain int would be ambiguous with the float
    // one. 23 of 255 is about 9% opacity, and 115 below is about 45%.
    g.setColour (calloutOrange.withAlpha ((juce::uint8) 23));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (calloutOrange.withAlpha ((juce::uint8) 115));
    g.drawRoundedRectangle (area, 8.0f, 1.2f);
    g.setColour (calloutOrange);
    g.fillRoundedRectangle (area.withWidth (4.0f), 2.0f);

    // 18 on the left and 12 on the right make the 30 taken off the width; 12 above and below make
    // the 24 off the height. layoutForWidth allows for the same amounts.
    juce::Rectangle<float> inner (area.getX() + 18.0f, area.getY() + 12.0f, juce::jmax (0.0f, area.getWidth() - 30.0f), juce::jmax (0.0f, area.getHeight() - 24.0f));

    if (item.title.isNotEmpty())
    {
        // Cutting the strip off inner moves the text down by 20, the difference between the 44 and
        // the 24 added in layoutForWidth.
        const auto titleStrip = inner.removeFromTop (juce::jmin (20.0f, inner.getHeight()));
        g.setColour (calloutOrange);
        g.setFont (makeFont ("ExtraBold", 11.5f));
        g.drawText (item.title, titleStrip, juce::Justification::centredLeft, true);
    }

    calloutText (item.text).draw (g, inner);
}
} // namespace

HelpOverlay::Page::~Page() = default;

void HelpOverlay::Page::addHeading (juce::String text)
{
    Item item;
    item.kind = heading;
    item.text = std::move (text);
    items.push_back (std::move (item));
}

void HelpOverlay::Page::addParagraph (juce::String text)
{
    Item item;
    item.kind = paragraph;
    item.text = std::move (text);
    items.push_back (std::move (item));
}

void HelpOverlay::Page::addBullet (juce::String text)
{
    Item item;
    item.kind = bullet;
    item.text = std::move (text);
    items.push_back (std::move (item));
}

void HelpOverlay::Page::addStep (int number, juce::String title, juce::String text)
{
    Item item;
    item.kind = step;
    item.number = number;
    item.title = std::move (title);
    item.text = std::move (text);
    items.push_back (std::move (item));
}

void HelpOverlay::Page::addCallout (juce::String title, juce::String text)
{
    Item item;
    item.kind = callout;
    item.title = std::move (title);
    item.text = std::move (text);
    items.push_back (std::move (item));
}

void HelpOverlay::Page::addIllustration (int height, Painter painter)
{
    Item item;
    item.kind = illustration;
    item.height = height;
    item.painter = std::move (painter);
    items.push_back (std::move (item));
}

void HelpOverlay::Page::layoutForWidth (int width)
{
    // Leaves 26 pixels on each side. At width 600 a paragraph gets 548, a bullet's text 526, a
    // step's 506 and a callout's 518.
    const auto textWidth = width - 52;
    auto y = 20;
    auto first = true;

    for (auto& item : items)
    {
        auto height = 0;

        switch (item.kind)
        {
            case heading:
                height = 24;
                if (! first)
                    y += 12; // extra air above every heading but the first item
                break;
            case paragraph:
                height = measureHelpText (bodyText (item.text), (float) textWidth);
                break;
            case bullet:
                height = measureHelpText (bodyText (item.text), (float) (width - 74));
                break;
            case step:
                // The title is a single line and is not measured. The text starts 26 down, so 30
                // leaves 4 pixels below it.
                height = measureHelpText (bodyText (item.text), (float) (width - 94)) + 30;
                break;
            case callout:
                height = measureHelpText (calloutText (item.text), (float) (width - 82)) + (item.title.isNotEmpty() ? 44 : 24);
                break;
            case illustration:
                height = item.height;
                break;
        }

        item.bounds = { 26, y, textWidth, height };
        // A first heading at 20 ends at 44 and the next item starts at 48. If that is a paragraph
        // 40 high, it ends at 88, and what follows starts at 100, or at 112 when it is a heading.
        y += height + (item.kind == heading ? 4 : 12);
        first = false;
    }

    // y already includes the gap after the last item, so a closing paragraph has 12 + 28 = 40
    // pixels below it.
    setSize (width, y + 28);
}

void HelpOverlay::Page::paint (juce::Graphics& g)
{
    for (const auto& item : items)
    {
        const auto area = item.bounds.toFloat();

        switch (item.kind)
        {
            case heading:
                g.setColour (Palette::accentLight);
                g.setFont (makeFont ("ExtraBold", 16.0f));
                g.drawText (item.text, area, juce::Justification::centredLeft, true);
                break;
            case paragraph:
                bodyText (item.text).draw (g, area);
                break;
            case bullet:
                g.setColour (Palette::accent);
                g.fillEllipse (area.getX() + 4.0f, area.getY() + 7.0f, 6.0f, 6.0f);
                bodyText (item.text).draw (g, { area.getX() + 22.0f, area.getY(), juce::jmax (0.0f, area.getWidth() - 22.0f), area.getHeight() });
                break;
            case step:
                drawStep (g, item, area);
                break;
            case callout:
                drawCallout (g, item, area);
                break;
            case illustration:
                // Without a painter the reserved height stays blank. The area is in page
                // coordinates, so a painter has to draw relative to its origin.
                if (item.painter != nullptr)
                    item.painter (g, area);
                break;
        }
    }
}
