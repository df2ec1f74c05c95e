# Cross-compiles for 64-bit Windows with Debian's mingw-w64. The posix thread model: Qt's threads and
# std::thread need its winpthreads, which the win32 model lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(helpviewer_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${helpviewer_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${helpviewer_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${helpviewer_mingw_triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${helpviewer_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
