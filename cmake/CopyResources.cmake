# Copies the shipped resources into the run folder:
#   cmake -D SOURCE=<resources> -D TARGET=<run folder> -P CopyResources.cmake
# Files the user edits in the run folder are copied only when they are
# missing there, so a build never undoes the user's choice; every other file
# is refreshed.
cmake_minimum_required(VERSION 3.25)

set(user_files
  card.ini         # which card the program drives
  config.ran       # the connection profiles (made by tools/make_profiles)
  defaultcfg.ran   # the default one
)

if(NOT SOURCE OR NOT TARGET)
  message(FATAL_ERROR "CopyResources.cmake needs SOURCE and TARGET")
endif()

file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(file IN LISTS shipped)
  set(to ${TARGET}/${file})
  if(file IN_LIST user_files AND (EXISTS ${to} OR IS_SYMLINK ${to}))
    continue()
  endif()
  get_filename_component(folder ${to} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${SOURCE}/${file} ${to} ONLY_IF_DIFFERENT)
endforeach()
