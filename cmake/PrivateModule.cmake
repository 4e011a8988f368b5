# SPDX-License-Identifier: GPL-3.0-or-later
# tarsell_private_module(target): a module the programs load themselves (core/privatemodule.h),
# beside them in the build folder, named as given. It keeps its own copy of the static libraries
# it links, hidden, so that nothing of it is taken for the program's. Every symbol is resolved
# when it is linked, except under the sanitizers, whose runtime the program brings.
function(tarsell_private_module target)
    target_link_options(${target} PRIVATE LINKER:--exclude-libs,ALL)
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
        target_link_options(${target} PRIVATE LINKER:-z,defs)
    endif()
    set_target_properties(${target} PROPERTIES PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endfunction()
