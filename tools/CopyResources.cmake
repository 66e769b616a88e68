# SPDX-License-Identifier: GPL-3.0-or-later
# Copies the resources folder SRC into DST, leaving out db/ and irdb-seed/ (the
# sources of the database files and of the code data set, which the build
# makes into DST itself).
#   cmake -DSRC=<resources> -DDST=<bin/resources> -P CopyResources.cmake
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f IN LISTS files)
  if(f MATCHES "^(db|irdb-seed)/")
    continue()
  endif()
  get_filename_component(dir ${DST}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${SRC}/${f} ${DST}/${f} ONLY_IF_DIFFERENT)
endforeach()
