# The editor's font: six static weights of Montserrat from the npm package
# @expo-google-fonts/montserrat (pinned in package.json, installed by scripts/setup.sh), each
# embedded as "Montserrat_<Style>_ttf", plus the font's licence (SIL OFL 1.1) as
# "Montserrat_OFL_txt" so that it travels with every build.
set (font_package_dir ${PROJECT_SOURCE_DIR}/node_modules/@expo-google-fonts/montserrat)
set (font_output_dir ${CMAKE_BINARY_DIR}/fonts)

# Style name used by the editor, then the package's folder for that weight.
set (font_styles
    Regular 400Regular
    Medium 500Medium
    SemiBold 600SemiBold
    Bold 700Bold
    ExtraBold 800ExtraBold
    Black 900Black)

list (LENGTH font_styles font_styles_length)
math (EXPR font_last "${font_styles_length} - 1")

foreach (font_index RANGE 0 ${font_last} 2)
    math (EXPR font_folder_index "${font_index} + 1")
    list (GET font_styles ${font_index} font_style)
    list (GET font_styles ${font_folder_index} font_folder)
    set (font_source ${font_package_dir}/${font_folder}/Montserrat_${font_folder}.ttf)

    if (NOT EXISTS ${font_source})
        message (FATAL_ERROR "Missing font ${font_source}: run scripts/setup.sh (npm ci)")
    endif()

    # Copied at configure time (the binary-data step needs its files then); configure_file makes
    # the copy again whenever the package's file changes.
    configure_file (${font_source} ${font_output_dir}/Montserrat_${font_style}.ttf COPYONLY)
    list (APPEND MISTREL_GENERATED_RESOURCES ${font_output_dir}/Montserrat_${font_style}.ttf)
endforeach()

if (NOT EXISTS ${font_package_dir}/LICENSE_FONT)
    message (FATAL_ERROR "Missing ${font_package_dir}/LICENSE_FONT: run scripts/setup.sh (npm ci)")
endif()

configure_file (${font_package_dir}/LICENSE_FONT ${font_output_dir}/Montserrat_OFL.txt COPYONLY)
list (APPEND MISTREL_GENERATED_RESOURCES ${font_output_dir}/Montserrat_OFL.txt)
