# The product's identity, kept here once. AppInfo (src/core/AppInfo.h.in), the Windows version resource, the
# desktop entry and the .deb are all configured from these; the About box shows what AppInfo says.
# Included before project(), which takes its version from here.
set(HELPVIEWER_PRODUCT_NAME "Veltrane 2024 Help")
set(HELPVIEWER_VERSION "25.1.0.45")
set(HELPVIEWER_ORGANIZATION_NAME "Quillmoor, Inc.")
set(HELPVIEWER_ORGANIZATION_DOMAIN "quillmoor.com")
set(HELPVIEWER_COPYRIGHT "Copyright © 2024 ${HELPVIEWER_ORGANIZATION_NAME} All rights reserved.")
set(HELPVIEWER_TRADEMARKS "All Rights Reserved")
set(HELPVIEWER_DESCRIPTION "Viewer for Quillmoor help resources")

# The executable carries the product's name: Qt derives the application name, the window title, the settings
# location and the log file name from it.
set(HELPVIEWER_EXECUTABLE_NAME "${HELPVIEWER_PRODUCT_NAME}")

# Reverse domain name and the product's name without spaces, for the desktop entry and its icon:
# com.quillmoor.Veltrane2024Help.
string(REPLACE "." ";" helpviewer_domain_parts "${HELPVIEWER_ORGANIZATION_DOMAIN}")
list(REVERSE helpviewer_domain_parts)
list(JOIN helpviewer_domain_parts "." helpviewer_reverse_domain)
string(REPLACE " " "" helpviewer_compact_name "${HELPVIEWER_PRODUCT_NAME}")
set(HELPVIEWER_DESKTOP_ID "${helpviewer_reverse_domain}.${helpviewer_compact_name}")

# Debian package names are lower case without spaces: veltrane-2024-help.
string(TOLOWER "${HELPVIEWER_PRODUCT_NAME}" helpviewer_package_name)
string(REPLACE " " "-" HELPVIEWER_PACKAGE_NAME "${helpviewer_package_name}")
set(HELPVIEWER_SUPPORT_ADDRESS "support@${HELPVIEWER_ORGANIZATION_DOMAIN}")

# The notice as a C++ literal: its one letter beyond ASCII escaped, so that no compiler's source charset matters.
string(REPLACE "©" "\\u00A9" HELPVIEWER_COPYRIGHT_CXX "${HELPVIEWER_COPYRIGHT}")
