# SPDX-License-Identifier: GPL-3.0-or-later
# Windows: the program's icon, Qt and the other libraries beside the executables, and the
# installer (NSIS by default, WiX with `cpack -G WIX`). See packaging/windows/README.md.
#
# The installation has the same layout as on Linux: bin\ with the programs and their
# libraries, share\tarsell\ with the shipped files; each user's data goes to
# %APPDATA%\tarsell, so the program never writes under "Program Files".

# The icon file, written from the program's PNG pictures by a small tool. Built on every system
# (only on demand elsewhere) so that it can be checked anywhere.
set(TARSELL_ICO ${CMAKE_CURRENT_BINARY_DIR}/tarsell.ico)
set(TARSELL_ICON_PNGS)
foreach(size 16 32 48 64 128 256)
    if(size EQUAL 32)
        list(APPEND TARSELL_ICON_PNGS ${TARSELL_ICONS}/tarsell.png)
    else()
        list(APPEND TARSELL_ICON_PNGS ${TARSELL_ICONS}/tarsell-${size}.png)
    endif()
endforeach()
add_executable(tarsell_icono EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/icono.cpp)
target_link_libraries(tarsell_icono PRIVATE Qt6::Core)
add_custom_command(OUTPUT ${TARSELL_ICO}
    COMMAND $<TARGET_FILE:tarsell_icono> ${TARSELL_ICO} ${TARSELL_ICON_PNGS}
    DEPENDS tarsell_icono ${TARSELL_ICON_PNGS}
    COMMENT "Writing the program's Windows icon")
add_custom_target(tarsell_icon DEPENDS ${TARSELL_ICO})

if(NOT WIN32)
    return()
endif()

# A window program (no console), with its icon.
set_target_properties(tarsell PROPERTIES WIN32_EXECUTABLE ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarsell.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tarsell.rc
               @ONLY)
target_sources(tarsell PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/tarsell.rc)
add_dependencies(tarsell tarsell_icon)

# The libraries the programs link that are not Qt's (libxlsxwriter, zlib, ...) are copied from
# where the build found them (the set is filled by install(TARGETS) in ../CMakeLists.txt); the
# system's own stay out.
install(RUNTIME_DEPENDENCY_SET tarsell_libraries
    DESTINATION ${CMAKE_INSTALL_BINDIR}
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES ".*[Ss]ystem32/.*\\.dll$")

# Qt's libraries, its plugins (the window platform, the SQLite and PostgreSQL drivers, the image
# formats) and the Spanish texts of its dialogs go beside the executables through windeployqt,
# run on the installed copies so that the installer takes them too.
get_target_property(TARSELL_QMAKE Qt6::qmake IMPORTED_LOCATION)
get_filename_component(TARSELL_QT_BIN ${TARSELL_QMAKE} DIRECTORY)
find_program(TARSELL_WINDEPLOYQT windeployqt HINTS ${TARSELL_QT_BIN} REQUIRED)
install(CODE "
    set(bin \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    execute_process(
        COMMAND \"${TARSELL_WINDEPLOYQT}\" --release --compiler-runtime --no-system-d3d-compiler
                --no-opengl-sw --translations es --dir \"\${bin}\"
                \"\${bin}/tarsell.exe\" \"\${bin}/tarsell-cli.exe\"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed: \${status}\")
    endif()
")

# NSIS: Start menu and desktop shortcuts; an upgrade removes the previous version's files
# first (the users' folders under %APPDATA% are never touched, nor on uninstall).
set(CPACK_NSIS_PACKAGE_NAME Tarsell)
set(CPACK_NSIS_DISPLAY_NAME Tarsell)
set(CPACK_NSIS_MUI_ICON ${TARSELL_ICO})
set(CPACK_NSIS_MUI_UNIICON ${TARSELL_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\tarsell.exe")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH ON)  # offers to put bin\ on PATH, for tarsell-cli
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut '$DESKTOP\\\\Tarsell.lnk' '$INSTDIR\\\\bin\\\\tarsell.exe'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$DESKTOP\\\\Tarsell.lnk'")

# WiX: the upgrade code stays the same for every version, so a new installer replaces the old.
set(CPACK_WIX_UPGRADE_GUID 55AC9404-888E-4F73-A54F-782B76B3A3FA)
set(CPACK_WIX_PRODUCT_ICON ${TARSELL_ICO})
set(CPACK_WIX_PROGRAM_MENU_FOLDER Tarsell)
set(CPACK_WIX_CULTURES es-ES)
