# The cursor poller's test once more under ThreadSanitizer. Only the detector, its cursor reader and the test
# are instrumented: the sanitizer's runtime has no business with the web engine, which the test does not need.
option(HELPVIEWER_TSAN_TESTS "Also run the cursor poller's test under ThreadSanitizer" ON)

if(HELPVIEWER_TSAN_TESTS AND UNIX AND NOT APPLE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckCXXSourceCompiles)
    include(CMakePushCheckState)
    cmake_push_check_state(RESET)
    set(CMAKE_REQUIRED_FLAGS -fsanitize=thread)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=thread)
    check_cxx_source_compiles("int main() { return 0; }" HELPVIEWER_HAVE_TSAN)
    cmake_pop_check_state()
endif()

if(HELPVIEWER_HAVE_TSAN)
    # Every test built with the sanitizer runs with these, so that Qt's uninstrumented threads are judged alike.
    set(HELPVIEWER_TSAN_OPTIONS
        "TSAN_OPTIONS=halt_on_error=1:exitcode=66:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/QtTsan.supp")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
    add_library(helpviewer_pointer_tsan OBJECT
        ${PROJECT_SOURCE_DIR}/src/panel/CursorPositionReader.cpp
        ${PROJECT_SOURCE_DIR}/src/panel/MouseMoveDetector.cpp)
    target_include_directories(helpviewer_pointer_tsan PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_definitions(helpviewer_pointer_tsan PUBLIC HELPVIEWER_HAVE_XCB)
    target_compile_options(helpviewer_pointer_tsan PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(helpviewer_pointer_tsan PUBLIC -fsanitize=thread)
    target_link_libraries(helpviewer_pointer_tsan PUBLIC Qt6::Gui PkgConfig::XCB PRIVATE helpviewer_options)

    add_executable(tst_mousemovedetector_tsan tst_mousemovedetector.cpp support/TestEnvironment.cpp)
    target_include_directories(tst_mousemovedetector_tsan PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
    target_link_libraries(tst_mousemovedetector_tsan
        PRIVATE helpviewer_pointer_tsan helpviewer_appinfo Qt6::Test Qt6::Widgets helpviewer_options)
    add_test(NAME tst_mousemovedetector_tsan
        COMMAND ${HELPVIEWER_RUN_IN_XVFB} $<TARGET_FILE:tst_mousemovedetector_tsan>)
    set_tests_properties(tst_mousemovedetector_tsan PROPERTIES
        TIMEOUT 300
        LABELS gui
        ENVIRONMENT "${HELPVIEWER_TSAN_OPTIONS}")
endif()
