/*
 * Holds the single definition of each filter id declared extern.
 */
#include "theory/ProgressionPattern.h"

const juce::String favoritesFilterId { "__favorites__" };
const juce::String allModesFilterId { "__all_modes__" };
const juce::String makerFavoritesFilterId { "__vorn_favorites__" };
