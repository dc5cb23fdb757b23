/*
 * Runs the manual as one viewport that shows one page at a time. Tabs, BACK and NEXT all go
 * through showPage(), which clamps the index, swaps the page into the viewport, lays it out and
 * brings the buttons and page indicator into line. The pages vector owns the pages and the
 * viewport just borrows them. resized() places the frame from the outside in and then lays out the
 * current page again.
 */
#include "editor/HelpOverlay.h"

#include "editor/Fonts.h"
#include "editor/KeyboardFocusHandover.h"
#include "editor/PaintingHelpers.h"
#include "editor/Palette.h"
#include "editor/ReadingOrderFocusTraverser.h"

HelpOverlay::HelpOverlay (std::function<void()> close)
    : onClose (std::move (close))
{
    setComponentID ("helpOverlay");
    setWantsKeyboardFocus (true); // for Escape
    // Makes the overlay the boundary for Tab, so the traverser it creates moves among its own
    // controls.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // Has to come before showPage(), which indexes into the pages it creates.
    buildPages();

    for (int i = 0; i < numPages; ++i)
    {
        tabButtons[(size_t) i].setButtonText (tabTitles[i]);
        tabButtons[(size_t) i].setComponentID ("helpTab" + juce::String (i));
        tabButtons[(size_t) i].onClick = [this, i] { showPage (i); };
        addAndMakeVisible (tabButtons[(size_t) i]);
    }

    closeButton.onClick = [this] {
        if (onClose != nullptr)
            onClose();
    };
    backButton.onClick = [this] { showPage (currentPage - 1); };
    nextButton.onClick = [this] { showPage (currentPage + 1); };
    closeButton.setComponentID ("helpClose");
    backButton.setComponentID ("helpBack");
    nextButton.setComponentID ("helpNext");
    addAndMakeVisible (closeButton);
    addAndMakeVisible (backButton);
    addAndMakeVisible (nextButton);

    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (10);
    viewport.setComponentID ("helpPage");
    addAndMakeVisible (viewport);

    // The overlay has no size yet, so this first layout uses the minimum width; resized() repeats
    // it with the real one.
    showPage (0);
}

HelpOverlay::~HelpOverlay()
{
    // The viewport goes before the pages it shows and must not delete them.
    viewport.setViewedComponent (nullptr, false);
}

void HelpOverlay::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    drawGridBackground (g, getLocalBounds());

    g.setColour (Palette::accentLight);
    g.setFont (makeFont ("ExtraBold", 19.0f));
    // The width stops the title 14 pixels short of CLOSE, which starts at w - 104.
    g.drawText ("HOW TONVALE MISTREL WORKS", juce::Rectangle<int> (22, 12, w - 140, 34), juce::Justification::centredLeft, true);

    const auto panel = panelBounds.toFloat();
    g.setColour (juce::Colour (0xa606142du));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (panel, 10.0f, 1.2f);

    g.setColour (Palette::textSecondary);
    g.setFont (makeFont ("SemiBold", 11.5f));
    g.drawText ("Page " + juce::String (currentPage + 1) + " of " + juce::String (numPages), juce::Rectangle<int> (w / 2 - 60, h - 44, 120, 32), juce::Justification::centred, true);
}

bool HelpOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Escape counts as handled even without a close action, so it doesn't travel on to the parent;
    // other keys do.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onClose != nullptr)
            onClose();

        return true;
    }

    return false;
}

std::unique_ptr<juce::ComponentTraverser> HelpOverlay::createKeyboardFocusTraverser()
{
    return std::make_unique<ReadingOrderFocusTraverser>();
}

void HelpOverlay::resized()
{
    // Each removeFrom call cuts a strip off area, so the order of the calls is the layout. At 900
    // by 600, the rows above and below leave a panel from y = 92 to 546.
    auto area = juce::Rectangle<int> (20, 12, juce::jmax (0, getWidth() - 40), juce::jmax (0, getHeight() - 24));
    const auto areaWidth = area.getWidth();

    closeButton.setBounds (area.removeFromTop (34).removeFromRight (84).reduced (0, 3));
    area.removeFromTop (8);

    auto tabRow = area.removeFromTop (28);
    // Six tabs have five gaps of 6, hence the 30. An area 860 wide gives tabs of 138, and 140 for
    // the last.
    const auto tabWidth = juce::jmax (0, (areaWidth - 30) / numPages);

    for (int i = 0; i < numPages - 1; ++i)
    {
        tabButtons[(size_t) i].setBounds (tabRow.removeFromLeft (tabWidth));
        tabRow.removeFromLeft (6);
    }

    tabButtons[(size_t) numPages - 1].setBounds (tabRow); // the division's remainder goes here

    area.removeFromTop (10);

    auto bottomRow = area.removeFromBottom (32);
    backButton.setBounds (bottomRow.removeFromLeft (110));
    nextButton.setBounds (bottomRow.removeFromRight (230));

    area.removeFromBottom (10);
    panelBounds = area;
    viewport.setBounds (panelBounds.reduced (2));

    // Comes last because the page's width is read from the viewport just placed.
    layoutCurrentPage();
}

void HelpOverlay::layoutCurrentPage()
{
    // Read before the page is resized, so a scroll bar shown for its previous size counts.
    const auto width = juce::jmax (200, viewport.getMaximumVisibleWidth());
    pages[(size_t) currentPage]->layoutForWidth (width);
}

void HelpOverlay::showPage (int index)
{
    currentPage = juce::jlimit (0, numPages - 1, index);

    viewport.setViewedComponent (pages[(size_t) currentPage].get(), false);
    // Needed on every switch: resizing lays out the current page alone, so the others may still
    // have an older width.
    layoutCurrentPage();
    viewport.setViewPosition (0, 0);

    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabButtons[(size_t) i];
        const auto lit = i == currentPage;
        tab.setColour (juce::TextButton::buttonColourId, lit ? Palette::accent : juce::Colours::transparentBlack);
        // The tabs are never toggled on, so their text uses the "off" colour even when lit.
        tab.setColour (juce::TextButton::textColourOffId, lit ? Palette::background : Palette::textPrimary);
        tab.repaint();
    }

    setEnabledKeepingKeyboardFocus (backButton, currentPage > 0);
    setEnabledKeepingKeyboardFocus (nextButton, currentPage < numPages - 1);
    // The last page has no successor, and reading its title would run past the end of tabTitles.
    nextButton.setButtonText (currentPage < numPages - 1 ? juce::String ("NEXT:  ") + tabTitles[currentPage + 1] : juce::String ("NEXT"));

    // The page indicator is painted by the overlay itself, not by a child component.
    repaint();
}
