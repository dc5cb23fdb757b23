#pragma once

#include <JuceHeader.h>

#include <atomic>

// The built-in piano: a 16-voice sampler over the recordings compiled into the module, playing what a
// block sends, so that the user hears the snapped notes, the preview and the auditioned notes with no
// instrument set up in the host. The MIDI sent to the host is the same whether it sounds or not.
//
// Threads: the constructor adds the voices and sounds; after that only the host's prepare (which never
// runs during a block) and the audio thread touch the synthesiser, so its own lock is never contended
// by the message thread. The sound switch crosses threads as an atomic.
class PianoPlayer
{
public:
    PianoPlayer();
    ~PianoPlayer();

    // The "PIANO" button and the saved state; any thread.
    void setSoundOn (bool on) noexcept { soundOn.store (on); }
    bool isSoundOn() const noexcept { return soundOn.load(); }

    // The host's prepare.
    void prepare (double sampleRate);

    // Audio thread: clears the audio and, while the sound is on, renders the block's MIDI through the
    // piano and soft-clips it; while it is off the audio stays silent.
    void render (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi) noexcept;

    // The voices and sounds, for reading.
    const juce::Synthesiser& getSynthesiser() const noexcept { return synth; }

private:
    juce::Synthesiser synth;
    std::atomic<bool> soundOn { true };

    JUCE_DECLARE_NON_COPYABLE (PianoPlayer)
};
