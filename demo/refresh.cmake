# Lays a bundled game's own files from SOURCE into the game folder DEST, as each build does, over
# the files the bundled games share (common/ beside this script: the close menu, the backlog,
# the menus' sounds, the wait mark), and keeps
# the saves (Save/) and the global save (ZN4P_gbl.dat) an earlier version's runs left there, which
# the runtime takes into the game's home once. Everything else goes first, so the compiled scripts in
# ScrBin/ of an older source and files no longer in SOURCE do not stay behind. The files the
# build made (the movie and the sounds, in MEDIA when given) go over them.
#   cmake -DSOURCE=demo/tour/game [-DMEDIA=build/demo-media/tour] -DDEST=build/demo/tour -P demo/refresh.cmake
if(NOT SOURCE OR NOT DEST)
  message(FATAL_ERROR "usage: cmake -DSOURCE=FOLDER [-DMEDIA=FOLDER] -DDEST=FOLDER -P refresh.cmake")
endif()
file(GLOB entries LIST_DIRECTORIES true "${DEST}/*")
foreach(e IN LISTS entries)
  get_filename_component(name "${e}" NAME)
  if(NOT name STREQUAL "Save" AND NOT name STREQUAL "ZN4P_gbl.dat")
    file(REMOVE_RECURSE "${e}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${DEST}")
foreach(part Script Graph Sound)
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/common/${part}" DESTINATION "${DEST}")
endforeach()
file(COPY "${SOURCE}/" DESTINATION "${DEST}")
if(MEDIA AND IS_DIRECTORY "${MEDIA}")
  file(COPY "${MEDIA}/" DESTINATION "${DEST}")
endif()
