# SPDX-License-Identifier: GPL-3.0-or-later
# Source collection by folder convention:
#  - logic (library `core`): every .cpp under the logic folders, except
#    `screens/` folders and `platform/qt/`; the top of `app/` is logic too,
#    except the executable's main.cpp and the Qt-bound application files;
#  - ui (library `ui`): `ui/`, `platform/qt/`, every `screens/` folder and
#    the Qt-bound application files of `app/`.

set(MORVEK_LOGIC_FOLDERS
  platform model store irengine net emitters remote finding account socket family hub tv app)

# Files at the top of `app/` that belong to the executable or to the UI.
set(MORVEK_APP_NOT_LOGIC_REGEX "/app/(main|AppDelegate)\\.cpp$")

function(morvek_collect_logic_sources out)
  set(result)
  foreach(folder IN LISTS MORVEK_LOGIC_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(f IN LISTS found)
      if(f MATCHES "/screens/" OR f MATCHES "/platform/qt/" OR f MATCHES "${MORVEK_APP_NOT_LOGIC_REGEX}")
        continue()
      endif()
      list(APPEND result ${f})
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(morvek_collect_ui_sources out)
  file(GLOB_RECURSE result CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/ui/*.cpp ${CMAKE_SOURCE_DIR}/platform/qt/*.cpp)
  file(GLOB app_ui CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
  list(FILTER app_ui INCLUDE REGEX "${MORVEK_APP_NOT_LOGIC_REGEX}")
  list(APPEND result ${app_ui})
  foreach(folder IN LISTS MORVEK_LOGIC_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/screens/*.cpp)
    list(APPEND result ${found})
  endforeach()
  list(FILTER result EXCLUDE REGEX "/app/main\\.cpp$")
  # The UI test kit is linked into the screen tests only (tests/CMakeLists.txt).
  list(FILTER result EXCLUDE REGEX "/ui/kit/testing/")
  set(${out} ${result} PARENT_SCOPE)
endfunction()
