/*
 * Replaces the accessibility handler of a combo box so that its title comes from the component,
 * where the constructor stores the caption, while the chosen text is reported as a separate
 * read-only value. The handler and its value object hold references to the box and ask it at each
 * query, so nothing needs pushing to them when the choice or the popup changes.
 */
#include "editor/CaptionedComboBox.h"

namespace
{
// JUCE's combo box handler, but for its title: the same role, state, actions and value.
class CaptionedComboBoxHandler final : public juce::AccessibilityHandler
{
public:
    explicit CaptionedComboBoxHandler (juce::ComboBox& boxToWrap)
        : juce::AccessibilityHandler (boxToWrap,
                                      juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&boxToWrap] { boxToWrap.showPopup(); })
                                          .addAction (juce::AccessibilityActionType::showMenu, [&boxToWrap] { boxToWrap.showPopup(); }),
                                      { std::make_unique<ChosenItem> (boxToWrap) }),
          box (boxToWrap)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // The popup is asked at query time, and exactly one of expanded or collapsed joins the
        // base state.
        const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

    juce::String getHelp() const override { return box.getTooltip(); }

private:
    class ChosenItem final : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ChosenItem (juce::ComboBox& boxToRead)
            : box (boxToRead)
        {
        }

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return box.getText(); }
        // Deliberately empty, matching isReadOnly(): a choice is made in the popup that press and
        // showMenu open.
        void setValueAsString (const juce::String&) override {}

    private:
        juce::ComboBox& box;
    };

    juce::ComboBox& box;
};
} // namespace

CaptionedComboBox::CaptionedComboBox (const juce::String& caption)
{
    setTitle (caption);
}

CaptionedComboBox::~CaptionedComboBox() = default;

std::unique_ptr<juce::AccessibilityHandler> CaptionedComboBox::createAccessibilityHandler()
{
    return std::make_unique<CaptionedComboBoxHandler> (*this);
}
