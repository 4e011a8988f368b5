# SPDX-License-Identifier: GPL-3.0-or-later
# What a Linux installation carries besides the programs: the menu entry, the icons, the file
# types, the AppStream metadata, the manual pages, the bash completion, and in the Debian
# package its copyright file and changelog.

set(TARSELL_LINUX_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TARSELL_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/../debian)
set(TARSELL_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${TARSELL_GENERATED})

# The release: its version and date are the first entry of the package's changelog, and the
# version must be the project's.
file(STRINGS ${TARSELL_DEBIAN_DIR}/changelog TARSELL_CHANGELOG_LINES)
list(GET TARSELL_CHANGELOG_LINES 0 TARSELL_CHANGELOG_TOP)
if(NOT TARSELL_CHANGELOG_TOP MATCHES "^tarsell \\(([^-)]+)-([^)]+)\\)")
    message(FATAL_ERROR "packaging/debian/changelog: la primera línea no es «tarsell (VERSIÓN-REVISIÓN) ...»")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/debian/changelog empieza por la versión ${CMAKE_MATCH_1}, "
                        "pero el proyecto es la ${PROJECT_VERSION}: añada su entrada")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
foreach(line IN LISTS TARSELL_CHANGELOG_LINES)
    if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        set(day ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_3})
        set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        list(FIND months ${CMAKE_MATCH_2} month)
        math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
        if(month LESS 10)
            set(month 0${month})
        endif()
        set(TARSELL_RELEASE_DATE ${year}-${month}-${day})
        break()
    endif()
endforeach()
if(NOT TARSELL_RELEASE_DATE)
    message(FATAL_ERROR "packaging/debian/changelog: la primera entrada no tiene fecha")
endif()

# Manual pages, compressed as Debian wants them (gzip -9n: no name, no time stamp).
set(TARSELL_MANUALS)
configure_file(${TARSELL_LINUX_DIR}/../man/tarsell.1.in ${TARSELL_GENERATED}/tarsell.1 @ONLY)
configure_file(${TARSELL_LINUX_DIR}/../man/tarsell-cli.1.in ${TARSELL_GENERATED}/tarsell-cli.1.in
               @ONLY)
# The synopsis, options and orders of tarsell-cli come from its table of orders. (A sanitizer
# build runs the writer too; what it leaves at exit is no fault of the page.)
add_custom_command(OUTPUT ${TARSELL_GENERATED}/tarsell-cli.1
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:tarsell_cli_docs> man ${TARSELL_GENERATED}/tarsell-cli.1.in
            ${TARSELL_GENERATED}/tarsell-cli.1
    DEPENDS tarsell_cli_docs ${TARSELL_GENERATED}/tarsell-cli.1.in
    COMMENT "Writing the manual page of tarsell-cli")
foreach(page tarsell tarsell-cli)
    add_custom_command(OUTPUT ${TARSELL_GENERATED}/${page}.1.gz
        COMMAND gzip -9nc ${TARSELL_GENERATED}/${page}.1 > ${TARSELL_GENERATED}/${page}.1.gz
        DEPENDS ${TARSELL_GENERATED}/${page}.1)
    list(APPEND TARSELL_MANUALS ${TARSELL_GENERATED}/${page}.1.gz)
endforeach()

# The bash completion, named after the program as bash-completion looks it up.
add_custom_command(OUTPUT ${TARSELL_GENERATED}/tarsell-cli
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:tarsell_cli_docs> completion ${TARSELL_LINUX_DIR}/tarsell-cli.bash.in
            ${TARSELL_GENERATED}/tarsell-cli
    DEPENDS tarsell_cli_docs ${TARSELL_LINUX_DIR}/tarsell-cli.bash.in
    COMMENT "Writing the bash completion of tarsell-cli")

add_custom_command(OUTPUT ${TARSELL_GENERATED}/changelog.Debian.gz
    COMMAND gzip -9nc ${TARSELL_DEBIAN_DIR}/changelog > ${TARSELL_GENERATED}/changelog.Debian.gz
    DEPENDS ${TARSELL_DEBIAN_DIR}/changelog)

configure_file(${TARSELL_LINUX_DIR}/es.tarsell.tarsell.metainfo.xml.in
               ${TARSELL_GENERATED}/es.tarsell.tarsell.metainfo.xml @ONLY)

add_custom_target(tarsell_linux_files ALL
    DEPENDS ${TARSELL_MANUALS} ${TARSELL_GENERATED}/tarsell-cli
            ${TARSELL_GENERATED}/changelog.Debian.gz)

# The menu entry, the file types it opens and its icon in every size the program has.
install(FILES ${TARSELL_LINUX_DIR}/tarsell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARSELL_LINUX_DIR}/tarsell-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME tarsell.xml)
install(FILES ${TARSELL_GENERATED}/es.tarsell.tarsell.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 48 64 128 256)
    install(FILES ${TARSELL_ICONS}/tarsell-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tarsell.png)
endforeach()
install(FILES ${TARSELL_ICONS}/tarsell.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

install(FILES ${TARSELL_MANUALS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARSELL_GENERATED}/tarsell-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${TARSELL_DEBIAN_DIR}/copyright ${TARSELL_GENERATED}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarsell)
install(FILES ${TARSELL_DEBIAN_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarsell)

# The shipped programs and their modules resolve every symbol when they start and keep their
# relocations read-only afterwards, as Debian builds its own (lintian: hardening-no-bindnow).
foreach(program tarsell tarsell-cli tarsell-lector tarsell-cli-ordenes tarsell-guiones)
    if(TARGET ${program})
        target_link_options(${program} PRIVATE LINKER:-z,relro LINKER:-z,now)
    endif()
endforeach()
