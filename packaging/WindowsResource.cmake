# The Windows version resource, from the identity in cmake/HelpViewerIdentity.cmake.
set(HELPVIEWER_RC_FILE_VERSION "${PROJECT_VERSION}")
set(HELPVIEWER_RC_PRODUCT_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
string(REPLACE "." "," HELPVIEWER_RC_VERSION_COMMAS "${PROJECT_VERSION}")
set(HELPVIEWER_RC_ICON "${CMAKE_CURRENT_LIST_DIR}/windows/helpviewer.ico")
set(HELPVIEWER_RC_MANIFEST "${CMAKE_CURRENT_LIST_DIR}/windows/helpviewer.manifest")

# Configured on every platform, so that the checks on Linux compile the very script a Windows build uses.
set(HELPVIEWER_WINDOWS_RC "${PROJECT_BINARY_DIR}/packaging/helpviewer.rc")
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/helpviewer.rc.in" "${HELPVIEWER_WINDOWS_RC}" @ONLY)

# Windows only: icon, version block and manifest for target, a GUI-subsystem executable.
function(helpviewer_add_windows_identity target)
    get_target_property(gui_subsystem ${target} WIN32_EXECUTABLE)
    if(NOT gui_subsystem)
        message(FATAL_ERROR "${target} must be a WIN32 executable: the viewer opens no console")
    endif()
    # Qt6::Core links its entry-point library into every WIN32 executable; its WinMain calls main.
    if(NOT TARGET Qt6::EntryPointPrivate)
        message(FATAL_ERROR "Qt's entry-point library (Qt6::EntryPointPrivate) is missing: no WinMain for ${target}")
    endif()
    target_sources(${target} PRIVATE "${HELPVIEWER_WINDOWS_RC}")
    set_property(SOURCE "${HELPVIEWER_WINDOWS_RC}" APPEND PROPERTY OBJECT_DEPENDS
        "${HELPVIEWER_RC_ICON}" "${HELPVIEWER_RC_MANIFEST}")
    if(MSVC)
        # MSVC's linker embeds a manifest itself; given ours as a source, it merges the two.
        target_sources(${target} PRIVATE "${HELPVIEWER_RC_MANIFEST}")
        set_property(SOURCE "${HELPVIEWER_WINDOWS_RC}" APPEND PROPERTY COMPILE_DEFINITIONS
            HELPVIEWER_LINKER_EMBEDS_MANIFEST)
    endif()
endfunction()
