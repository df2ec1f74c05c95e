# The alias map's test once more under ThreadSanitizer, as the map is read on a thread of its own. Only the map, the
# log sink's prefixes, the test support it needs and the test itself are instrumented. Needs the check made in
# MouseMoveDetectorTsan.cmake, and its suppression of the watchdog teardown that Qt, not instrumented, hides.
if(HELPVIEWER_TSAN_TESTS AND HELPVIEWER_HAVE_TSAN)
    add_executable(tst_aliasmap_tsan tst_aliasmap.cpp support/LogCapture.cpp support/TestEnvironment.cpp
        ${PROJECT_SOURCE_DIR}/src/content/CSHIdMapper.cpp ${PROJECT_SOURCE_DIR}/src/content/AliasFileReader.cpp
        ${PROJECT_SOURCE_DIR}/src/content/TopicUrls.cpp
        ${PROJECT_SOURCE_DIR}/src/core/LogSink.cpp ${PROJECT_SOURCE_DIR}/src/core/RegularFile.cpp)
    target_include_directories(tst_aliasmap_tsan PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(tst_aliasmap_tsan PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(tst_aliasmap_tsan PRIVATE -fsanitize=thread)
    target_link_libraries(tst_aliasmap_tsan PRIVATE helpviewer_appinfo Qt6::Test Qt6::Widgets helpviewer_options)
    add_test(NAME tst_aliasmap_tsan COMMAND tst_aliasmap_tsan)
    set_tests_properties(tst_aliasmap_tsan PROPERTIES
        TIMEOUT 300
        LABELS unit
        ENVIRONMENT "${HELPVIEWER_TSAN_OPTIONS}")
endif()
