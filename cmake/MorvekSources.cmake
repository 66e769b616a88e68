# SPDX-License-Identifier: GPL-3.0-or-later
# Source collection by folder convention:
#  - logic (library `core`): every .cpp under the logic folders, except
#    `screens/` folders and `platform/qt/`;
#  - ui (library `ui`): `ui/`, `app/` (without main.cpp), `platform/qt/`
#    and every `screens/` folder.

set(MORVEK_LOGIC_FOLDERS
  platform model store irengine net emitters remote finding account socket family hub tv)

function(morvek_collect_logic_sources out)
  set(result)
  foreach(folder IN LISTS MORVEK_LOGIC_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(f IN LISTS found)
      if(f MATCHES "/screens/" OR f MATCHES "/platform/qt/")
        continue()
      endif()
      list(APPEND result ${f})
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(morvek_collect_ui_sources out)
  file(GLOB_RECURSE result CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/ui/*.cpp ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/platform/qt/*.cpp)
  foreach(folder IN LISTS MORVEK_LOGIC_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/screens/*.cpp)
    list(APPEND result ${found})
  endforeach()
  list(FILTER result EXCLUDE REGEX "/app/main\\.cpp$")
  # The UI test kit is linked into the screen tests only (tests/CMakeLists.txt).
  list(FILTER result EXCLUDE REGEX "/ui/kit/testing/")
  set(${out} ${result} PARENT_SCOPE)
endfunction()
