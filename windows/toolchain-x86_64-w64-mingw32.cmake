# Cross build of KIVO.SPH for 64-bit Windows.
set(KIVO_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
