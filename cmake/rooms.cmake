# Shared build settings and the helpers that turn each folder into a target.

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
find_package(Threads REQUIRED)

add_library(gsx_config INTERFACE)
target_include_directories(gsx_config INTERFACE ${PROJECT_SOURCE_DIR}/src)
# Exact arithmetic everywhere: the kernels and the calendar must match their formulas bit for bit.
target_compile_options(gsx_config INTERFACE
  -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-unused-parameter
  -ffp-contract=off -fno-fast-math)
target_link_libraries(gsx_config INTERFACE Threads::Threads)
if(GSX_SANITIZE)
  target_compile_options(gsx_config INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(gsx_config INTERFACE -fsanitize=address,undefined)
endif()
if(GSX_TSAN)
  target_compile_options(gsx_config INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(gsx_config INTERFACE -fsanitize=thread)
endif()
if(GSX_FUZZ)
  target_compile_options(gsx_config INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(gsx_config INTERFACE -fsanitize=address,undefined)
endif()

set_property(GLOBAL PROPERTY GSX_ROOMS "")

# gsx_room(name [LIBS libs...]): one static library from every source under this folder.
function(gsx_room name)
  cmake_parse_arguments(R "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_library(gsx_${name} STATIC ${srcs})
  target_link_libraries(gsx_${name} PUBLIC gsx_config ${R_LIBS})
  set_property(GLOBAL APPEND PROPERTY GSX_ROOMS gsx_${name})
endfunction()

# gsx_engine: every room, linked as one group since the rooms call each other.
function(gsx_make_engine)
  get_property(rooms GLOBAL PROPERTY GSX_ROOMS)
  list(JOIN rooms "," joined)
  add_library(gsx_engine INTERFACE)
  target_link_libraries(gsx_engine INTERFACE "$<LINK_GROUP:RESCAN,${joined}>" gsx_config)
endfunction()

# gsx_tests(room dir): one GoogleTest program from every test source in that folder.
function(gsx_tests room dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${room} ${srcs})
  target_link_libraries(test_${room} PRIVATE gsx_engine gsx_testkit GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(test_${room} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit" ENVIRONMENT "GSX_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
