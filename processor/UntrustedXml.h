#pragma once

#include <JuceHeader.h>

#include <memory>

// XML that comes from outside the plug-in (a host's saved state, a chord set file that may have been
// edited by hand) goes through here before juce::parseXML sees it.

// Text from UTF-8 bytes that need not end in a zero; it ends at the first zero byte. Every byte that
// does not belong to a well-formed sequence becomes U+FFFD, so the text is always valid UTF-8.
juce::String decodeUtf8Bytes (const void* data, size_t numBytes);

// Like juce::String::createStringFromData (a byte-order mark selects UTF-16 or is skipped; text that is
// not valid UTF-8 is read as Windows-1252), for bytes read from a file.
juce::String decodeTextFileBytes (const juce::MemoryBlock& bytes);

// juce::parseXML, but only for plain, well-formed XML that it parses safely: elements nested at most
// maxXmlNesting deep, quoted attribute values without '<', no document type declaration, and no
// references but the five predefined entities and numeric character references. Anything else gives
// nullptr, as text that is not XML does.
constexpr int maxXmlNesting = 16;
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
