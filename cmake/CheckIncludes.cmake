# SPDX-License-Identifier: GPL-3.0-or-later

cmake_minimum_required(VERSION 3.25)
# Run at build time by tarsell_layer(): fails when a source includes a header of a folder its
# library may not see. A folder in SEES stands for itself and every folder inside it.
# Arguments: TARGET, SEES (folders, ;-separated), FILES, STAMP.
set(problems "")
foreach(file IN LISTS FILES)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z0-9_/]+/[^/\"]+\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z0-9_/]+)/[^/\"]+\".*" "\\1"
               folder "${line}")
        set(seen FALSE)
        foreach(visible IN LISTS SEES)
            if(folder STREQUAL visible OR folder MATCHES "^${visible}/")
                set(seen TRUE)
            endif()
        endforeach()
        if(NOT seen)
            string(APPEND problems "  ${file}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(problems)
    message(FATAL_ERROR "${TARGET} sees only ${SEES}, but:\n${problems}")
endif()
file(TOUCH "${STAMP}")
