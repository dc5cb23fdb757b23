#include "editor/TonvaleMistrelMidiFxEditor.h"

#include "processor/TonvaleMistrelMidiFxProcessor.h"

TonvaleMistrelMidiFxEditor::TonvaleMistrelMidiFxEditor (TonvaleMistrelMidiFxProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      mistrelProcessor (processorToEdit)
{
    setSize (940, 880);
}

TonvaleMistrelMidiFxEditor::~TonvaleMistrelMidiFxEditor() = default;

void TonvaleMistrelMidiFxEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b1424));
}
