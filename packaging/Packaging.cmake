# Install rules and packages: a .deb on Linux, a zip with the Qt runtime beside the executable on Windows.
include(GNUInstallDirs)

install(TARGETS helpviewer_app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
    # Qt's deployment tool puts the Qt libraries, plugins and the web engine's helper process beside the
    # executable, so the zip runs where no Qt is installed.
    if(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
        qt_generate_deploy_app_script(TARGET helpviewer_app OUTPUT_SCRIPT helpviewer_deploy_script)
        install(SCRIPT "${helpviewer_deploy_script}")
    elseif(COMMAND qt_generate_deploy_app_script)
        qt_generate_deploy_app_script(TARGET helpviewer_app FILENAME_VARIABLE helpviewer_deploy_script)
        install(SCRIPT "${helpviewer_deploy_script}")
    else()
        message(WARNING "This Qt has no deployment script: the package will hold the executable alone")
    endif()
elseif(UNIX AND NOT APPLE)
    set(helpviewer_desktop_entry "${PROJECT_BINARY_DIR}/packaging/${HELPVIEWER_DESKTOP_ID}.desktop")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/linux/helpviewer.desktop.in" "${helpviewer_desktop_entry}" @ONLY)
    install(FILES "${helpviewer_desktop_entry}" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 32 48 128 256)
        install(FILES "${PROJECT_SOURCE_DIR}/images/app/app_icon_${size}.png"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME "${HELPVIEWER_DESKTOP_ID}.png")
    endforeach()
endif()

set(CPACK_PACKAGE_NAME "${HELPVIEWER_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "${HELPVIEWER_ORGANIZATION_NAME}")
set(CPACK_PACKAGE_CONTACT "${HELPVIEWER_ORGANIZATION_NAME} <${HELPVIEWER_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${HELPVIEWER_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${HELPVIEWER_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Shows the help pages of the host application and follows its commands.")
# The packages of the libraries the executable links (its NEEDED entries; libxcb for the cursor poller), plus
# the web engine's helper process. Written out rather than computed, so the package is the same wherever it is built;
# check-linux-package compares it with what dpkg-shlibdeps finds.
set(helpviewer_qt_floor "${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR}")
set(helpviewer_deb_depends
    "libqt6webenginewidgets6 (>= ${helpviewer_qt_floor})"
    "libqt6webenginecore6 (>= ${helpviewer_qt_floor})"
    "libqt6webenginecore6-bin (>= ${helpviewer_qt_floor})"
    "libqt6openglwidgets6 (>= ${helpviewer_qt_floor})"
    "libqt6printsupport6 (>= ${helpviewer_qt_floor})"
    "libqt6widgets6 (>= ${helpviewer_qt_floor})"
    "libqt6network6 (>= ${helpviewer_qt_floor})"
    "libqt6gui6 (>= ${helpviewer_qt_floor})"
    "libqt6core6 (>= ${helpviewer_qt_floor})"
    "libxcb1"
    "libstdc++6 (>= 11)"
    "libgcc-s1 (>= 3.0)"
    "libc6 (>= 2.34)")
list(JOIN helpviewer_deb_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Qt's own catalogues, for the print and file dialogs in the reader's language (the viewer's are compiled in), and
# Qt's Wayland plugin: without it the viewer runs through XWayland on a Wayland desktop. Neither is a dependency:
# the viewer runs without them, and Debian's Qt libraries do not pull them in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")

include(CPack)
