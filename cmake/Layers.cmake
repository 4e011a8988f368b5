# SPDX-License-Identifier: GPL-3.0-or-later
# tarsell_layer(target SEES folder...): the library's sources may include headers of these
# folders of src/ only (its own and the layers below it). Checked at every build.
function(tarsell_layer target)
    cmake_parse_arguments(L "" "" "SEES" ${ARGN})
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(files "")
    foreach(source IN LISTS sources)
        if(NOT IS_ABSOLUTE "${source}")
            set(source "${dir}/${source}")
        endif()
        if(source MATCHES "\\.(h|cpp)$" AND EXISTS "${source}")
            list(APPEND files "${source}")
        endif()
    endforeach()
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.layer")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} "-DTARGET=${target}" "-DSEES=${L_SEES}" "-DFILES=${files}"
                "-DSTAMP=${stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        COMMENT "Checking the headers ${target} sees"
        VERBATIM)
    add_custom_target(${target}_layer DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_layer)
endfunction()
