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
  -ffp-contract=off -fno-fast-math
  # The debug information names the build folder as ".", so an installed program does not.
  -fdebug-prefix-map=${PROJECT_BINARY_DIR}=.)
target_link_libraries(gsx_config INTERFACE Threads::Threads)
# The hardening Debian builds its packages with: checked string and memory calls (where the
# build optimises, which they need), stack guards, and the whole program bound and made
# read-only before it runs.
if(NOT GSX_SANITIZE AND NOT GSX_TSAN AND NOT GSX_FUZZ)
  target_compile_options(gsx_config INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>
    -fstack-protector-strong -fstack-clash-protection)
  target_link_options(gsx_config INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
if(GSX_SANITIZE)
  target_compile_options(gsx_config INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(gsx_config INTERFACE -fsanitize=address,undefined)
endif()
if(GSX_TSAN)
  target_compile_options(gsx_config INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(gsx_config INTERFACE -fsanitize=thread)
endif()
if(GSX_COVERAGE)
  # -Og keeps lines where the source has them; atomic counters stay right under the worker threads.
  target_compile_options(gsx_config INTERFACE --coverage -Og -fprofile-update=atomic
    # GCC 12 at -Og takes the undefined vectors of its own AVX-512 header for uninitialized ones (13
    # no longer does); the plain build still checks ours.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-uninitialized>)
  target_link_options(gsx_config INTERFACE --coverage)
endif()
if(GSX_FUZZ)
  target_compile_options(gsx_config INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                         -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage-ignore.txt)
  target_link_options(gsx_config INTERFACE -fsanitize=address,undefined)
endif()

# The rooms, lowest first. Each room links only the rooms before it, so a call from a lower
# room to a higher one (a back-edge) fails to link: the engine fills the lower room's hooks
# instead. README.md and src/README.md give the same order.
set(GSX_ROOM_ORDER common host platform compositor script graphics sound text save simulation engine launcher app)

# gsx_room(name [LIBS libs...] [SOURCES files...]): one static library from every source under
# this folder (or the given sources), linked to the room just below it and so to every lower room.
function(gsx_room name)
  cmake_parse_arguments(R "" "" "LIBS;SOURCES" ${ARGN})
  if(R_SOURCES)
    set(srcs ${R_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  list(FIND GSX_ROOM_ORDER ${name} at)
  if(at LESS 0)
    message(FATAL_ERROR "room ${name} is not in GSX_ROOM_ORDER")
  endif()
  set(below "")
  if(at GREATER 0)
    math(EXPR prev "${at} - 1")
    list(GET GSX_ROOM_ORDER ${prev} below_name)
    set(below gsx_${below_name})
  endif()
  add_library(gsx_${name} STATIC ${srcs})
  target_link_libraries(gsx_${name} PUBLIC gsx_config ${below} ${R_LIBS})
  gsx_room_link_check(gsx_${name} "${below}")
endfunction()

# A room's whole library linked against the rooms below it alone: any symbol it needs from a
# higher room is left undefined and the build stops there, whichever objects the game uses.
function(gsx_room_link_check lib below)
  add_executable(${lib}_link_check ${PROJECT_SOURCE_DIR}/cmake/link_check_main.cpp)
  target_link_libraries(${lib}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>" ${below})
  set_target_properties(${lib}_link_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/link-check)
endfunction()

# gsx_tests(name dir [room]): one GoogleTest program from the test sources in that folder (not
# its sub-folders), linked as gsx_test_libs gives for the room.
function(gsx_tests name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  gsx_test_libs(libs "${ARGN}")
  target_link_libraries(test_${name} PRIVATE ${libs} GTest::gtest GTest::gmock)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit" ENVIRONMENT "GSX_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# gsx_test_libs(out room): what a room's tests link: that room (and so the rooms below it) and
# the parts of the test kit whose room is at or below it (the table), so a test that reaches
# higher fails to link. Below the engine they run with the lower rooms' own hooks (the kit's
# script engines of the save and simulation rooms call the rooms' fillers, as the engine does);
# from the engine up they start with the engine's (gsx_testkit_main), as the game does. "runs":
# programs that only run the built programs, with the kit's runs alone. No room (e2e_*, the
# app's): everything, with the engine's hooks.
set(GSX_TEST_KIT_PARTS host=gsx_host_sdl host=gsx_testkit_frames platform=gsx_testkit_home
    script=gsx_testkit_vm graphics=gsx_testkit_runs save=gsx_testkit_save simulation=gsx_testkit_sim)
function(gsx_test_libs out room)
  list(FIND GSX_ROOM_ORDER "${room}" at)
  list(FIND GSX_ROOM_ORDER engine engine_at)
  list(FIND GSX_ROOM_ORDER app app_at)
  if(room STREQUAL "runs")
    set(libs gsx_testkit_runs GTest::gtest_main)
  elseif(at LESS 0 OR at EQUAL app_at)
    set(libs gsx_all gsx_testkit gsx_testkit_main)
  elseif(at GREATER_EQUAL engine_at)
    set(libs gsx_${room} gsx_host_sdl gsx_testkit gsx_testkit_main)
  else()
    set(libs gsx_${room} gsx_testkit_base GTest::gtest_main)
    foreach(e ${GSX_TEST_KIT_PARTS})
      string(REPLACE "=" ";" e "${e}")
      list(GET e 0 part_room)
      list(GET e 1 part)
      list(FIND GSX_ROOM_ORDER ${part_room} part_at)
      if(at GREATER_EQUAL part_at)
        list(APPEND libs ${part})
      endif()
    endforeach()
  endif()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# gsx_room_tests(room): the test program of a room whose tests link as the room does: its own
# library (and so the rooms below it) and GoogleTest, no test kit and no room above, so a test
# that reaches higher fails to link. scripts/check-includes holds their includes alike.
function(gsx_room_tests room)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${room} ${srcs})
  target_link_libraries(test_${room} PRIVATE gsx_${room} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(test_${room} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(test_${room} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit" ENVIRONMENT "GSX_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
