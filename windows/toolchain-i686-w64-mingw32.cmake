# Cross build of KIVO.SPI for 32-bit Windows.
set(KIVO_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
