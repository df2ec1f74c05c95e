# One line per test, for tests/, fuzz/ and tools/host/tests alike. Every test links the test support, which links
# the library that ships.
set(HELPVIEWER_RUN_IN_XVFB ${PROJECT_SOURCE_DIR}/tests/support/run-in-xvfb)

# helpviewer_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENGINE_FREE] [GUI] [WM] [POINTER] [TIMEOUT <s>])
#   ENGINE_FREE: needs neither the web engine nor X11, so it is built in the engine-free configuration too (for
#     Windows, where the cross-compiling emulator, Wine, runs it); the others are left out there.
#   GUI: runs on an X server of its own, so windows, focus and the pointer are the test's alone.
#   WM: as GUI, with a window manager (frames and title bars).
#   POINTER: moves the real pointer of the shared display; never runs beside another such test.
function(helpviewer_add_test name)
    cmake_parse_arguments(ARG "ENGINE_FREE;GUI;WM;POINTER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    set(support helpviewer_testbase)
    if(NOT ARG_ENGINE_FREE)
        if(NOT HELPVIEWER_ENGINE)
            return()
        endif()
        set(support helpviewer_testsupport)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${support} helpviewer_options ${ARG_LIBS})
    if(ARG_WM)
        set(ARG_GUI TRUE)
    endif()
    if(WIN32)
        # No X server of its own there: the windows of every test share the one desktop, and so its pointer.
        add_test(NAME ${name} COMMAND ${name})
        if(ARG_GUI)
            set(ARG_POINTER TRUE)
        endif()
    elseif(ARG_WM)
        add_test(NAME ${name} COMMAND ${HELPVIEWER_RUN_IN_XVFB} --wm $<TARGET_FILE:${name}>)
    elseif(ARG_GUI)
        add_test(NAME ${name} COMMAND ${HELPVIEWER_RUN_IN_XVFB} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(labels unit)
    if(ARG_GUI)
        set(labels gui)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${labels}")
    if(ARG_POINTER)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK pointer)
    endif()
endfunction()
