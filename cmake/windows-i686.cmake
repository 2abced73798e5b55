# Cross-build for 32-bit Windows (a 32-bit client cannot load a 64-bit DLL): the same as
# windows-x86_64.cmake with the i686 MinGW-w64 compilers and the cache's i686 libraries.
set(PCR_WINDOWS_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/windows-x86_64.cmake)
