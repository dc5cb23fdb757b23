#pragma once

#include <JuceHeader.h>

#include <memory>

// XML that comes from outside the plug-in (a host's saved state, a chord set file that may have been
// edited by hand) is read here, by expat, never by juce::parseXML.

// Text from UTF-8 bytes that need not end in a zero; it ends at the first zero byte. Every byte that
// does not belong to a well-formed sequence becomes U+FFFD, so the text is always valid UTF-8.
juce::String decodeUtf8Bytes (const void* data, size_t numBytes);

// Like juce::String::createStringFromData (a byte-order mark selects UTF-16 or is skipped; text that is
// not valid UTF-8 is read as Windows-1252), for bytes read from a file.
juce::String decodeTextFileBytes (const juce::MemoryBlock& bytes);

// The element tree of a well-formed XML document, read as UTF-8 whatever its declaration says, or
// nullptr for anything else: text that is not XML or not well-formed, a document type declaration
// (and with it every entity but the five predefined ones), elements nested more than maxXmlNesting
// deep, more than maxXmlNames different element and attribute names. Attributes keep their document
// order. Text between elements becomes a text element when it holds more than white space, as
// juce::parseXML reads it; comments and processing instructions are dropped.
//
// The documents the plug-in writes nest 3 deep and use about 20 names. JUCE keeps every name in one
// sorted pool that grows by insertion, and adds an attribute by walking the element's list, so both
// cost the square of the number of names: a few hundred kilobytes of made-up names took seconds.
constexpr int maxXmlNesting = 16;
constexpr int maxXmlNames = 256;
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
