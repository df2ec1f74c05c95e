# One line per test, for tests/, fuzz/ and tools/host/tests alike. Every test links the test support, which links
# the library that ships.
set(HELPVIEWER_RUN_IN_XVFB ${PROJECT_SOURCE_DIR}/tests/support/run-in-xvfb)

# helpviewer_add_test(<name> SOURCES <files...> [LIBS <targets...>] [GUI] [WM] [POINTER] [TIMEOUT <s>])
#   GUI: runs on an X server of its own, so windows, focus and the pointer are the test's alone.
#   WM: as GUI, with a window manager (frames and title bars).
#   POINTER: moves the real pointer of the shared display; never runs beside another such test.
function(helpviewer_add_test name)
    cmake_parse_arguments(ARG "GUI;WM;POINTER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE helpviewer_testsupport helpviewer_options ${ARG_LIBS})
    if(ARG_WM)
        add_test(NAME ${name} COMMAND ${HELPVIEWER_RUN_IN_XVFB} --wm $<TARGET_FILE:${name}>)
        set(ARG_GUI TRUE)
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
