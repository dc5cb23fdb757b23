#pragma once

#include <JuceHeader.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The manual, laid over the whole window while it is open: six pages of formatted text and
// diagrams in a scrolling panel, with a row of tabs, BACK and NEXT, a page indicator and CLOSE.
// CLOSE and Escape close it through the owner's close action; whether it is visible is the owner's
// business.
// It reads no processor state. Message thread only.
class HelpOverlay : public juce::Component
{
public:
    // One page of the manual: a list of items stacked top to bottom in the order they were added.
    // A page paints no background of its own, so the overlay's panel shows behind it.
    class Page : public juce::Component
    {
    public:
        enum ItemKind : int
        {
            heading = 0,
            paragraph = 1,
            bullet = 2,
            step = 3,
            callout = 4,
            illustration = 5
        };

        using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

        struct Item
        {
            ItemKind kind = paragraph;
            juce::String text;  // plain for a heading, markup for the body kinds
            juce::String title; // plain; steps and callouts only
            int number = 0;     // a step's badge
            int height = 0;     // an illustration's fixed height
            Painter painter;
            juce::Rectangle<int> bounds; // page coordinates, written by layoutForWidth
        };

        Page() = default;
        ~Page() override;

        void paint (juce::Graphics& g) override;

        void addHeading (juce::String text);
        void addParagraph (juce::String text);
        void addBullet (juce::String text);
        void addStep (int number, juce::String title, juce::String text);
        // An empty title gives a callout without a title line.
        void addCallout (juce::String title, juce::String text);
        void addIllustration (int height, Painter painter);

        // Positions every item for a page of this width and sizes the page to fit them; the
        // page keeps its position.
        void layoutForWidth (int width);

        const std::vector<Item>& getItems() const noexcept { return items; }

    private:
        std::vector<Item> items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
    };

    static constexpr int numPages = 6;
    static constexpr const char* tabTitles[numPages] = { "START HERE", "PLAY LIVE", "DRAG THE MAP", "YOUR CHORDS", "YOUR INSTRUMENT", "HELP" };

    // CLOSE and Escape call close.
    explicit HelpOverlay (std::function<void()> close);
    ~HelpOverlay() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // While it is open the overlay keeps the keyboard focus: Tab and Shift+Tab go round its own
    // controls, row by row, and never reach the window beneath.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // Shows one page scrolled to the top; out-of-range indices are clamped.
    void showPage (int index);

    // Lays the current page out for the viewport's visible width (never narrower than 200).
    void layoutCurrentPage();

    int getCurrentPage() const noexcept { return currentPage; }
    int getNumPages() const noexcept { return (int) pages.size(); }
    const Page& getPage (int index) const { return *pages[(size_t) index]; }
    // The rounded panel the pages scroll in, in the overlay's coordinates.
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

private:
    // Creates and fills the six pages in tab order.
    void buildPages();

    const std::function<void()> onClose;
    std::vector<std::unique_ptr<Page>> pages;
    std::array<juce::TextButton, numPages> tabButtons;
    juce::TextButton closeButton { "CLOSE" };
    juce::TextButton backButton { "BACK" };
    juce::TextButton nextButton { "NEXT" };
    juce::Viewport viewport; // displays the current page, never owns it
    juce::Rectangle<int> panelBounds;
    int currentPage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpOverlay)
};
