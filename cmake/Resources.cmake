# Everything the plug-in needs at run time is compiled in. Resource names follow the file names
# ("patterns.json" becomes BinaryData::patterns_json).
file (GLOB MISTREL_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.json
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.txt)

set (MISTREL_GENERATED_RESOURCES "")
set (MISTREL_RESOURCE_DEPENDS "")

# Later steps (font, piano samples) append generated files to MISTREL_GENERATED_RESOURCES and the
# targets that make them to MISTREL_RESOURCE_DEPENDS before this point is reached.
foreach (extra IN LISTS MISTREL_EXTRA_RESOURCE_SCRIPTS)
    include (${extra})
endforeach()

if (NOT MISTREL_RESOURCE_FILES AND NOT MISTREL_GENERATED_RESOURCES)
    message (FATAL_ERROR "resources/ holds no catalogue: run tools/generate_catalogue.py --out-dir resources")
endif()

juce_add_binary_data (MistrelAssets
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${MISTREL_RESOURCE_FILES} ${MISTREL_GENERATED_RESOURCES})

set_target_properties (MistrelAssets PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# juce_add_binary_data only regenerates when its list of files changes; make it follow their content.
add_custom_command (OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_MistrelAssets/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${MISTREL_RESOURCE_FILES} ${MISTREL_GENERATED_RESOURCES})

if (MISTREL_RESOURCE_DEPENDS)
    add_dependencies (MistrelAssets ${MISTREL_RESOURCE_DEPENDS})
endif()
