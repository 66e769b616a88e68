# SPDX-License-Identifier: GPL-3.0-or-later
# What keeps the build's CPU time down without changing what is built:
#  - the level of debug information (most of a unit's time at -O2 is spent
#    writing full debug information for the records' templates);
#  - precompiled headers of the standard library, the JSON library and the
#    test framework, shared among the targets of one kind;
#  - unity builds of the test programs and the libraries;
#  - less optimisation for the tests' own code than for the product's;
#  - ccache when present, told that precompiled headers are in use;
#  - lld as the linker when present.

set(MORVEK_DEBUG_INFO "lines" CACHE STRING
  "Debug information of the optimised builds: full (-g), lines (-g1: line tables, enough for backtraces) or none")
set_property(CACHE MORVEK_DEBUG_INFO PROPERTY STRINGS full lines none)
option(MORVEK_PCH "Precompile the heavy headers most units include" ON)
option(MORVEK_UNITY_TESTS "Build the test programs as unity builds" ON)
set(MORVEK_UNITY_BATCH 16 CACHE STRING "Test sources per unity unit")
option(MORVEK_UNITY_LIBS "Build the logic and screen libraries as unity builds" ON)
set(MORVEK_UNITY_LIBS_BATCH 12 CACHE STRING "Library sources per unity unit")

# ---------------------------------------------------------------- debug information
if(MORVEK_DEBUG_INFO STREQUAL "full")
  set(morvek_g "-g")
elseif(MORVEK_DEBUG_INFO STREQUAL "lines")
  set(morvek_g "-g1")
elseif(MORVEK_DEBUG_INFO STREQUAL "none")
  set(morvek_g "")
else()
  message(FATAL_ERROR "MORVEK_DEBUG_INFO must be full, lines or none, not '${MORVEK_DEBUG_INFO}'")
endif()
# Only the optimised build with debug information is touched: a Debug build
# keeps its -g, a Release build has none.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O2 ${morvek_g} -DNDEBUG")
endforeach()

# ---------------------------------------------------------------- the tests' optimisation
# The test programs' own sources are compiled at this level in the optimised
# builds; the product's code they test keeps -O2 in its libraries, as do the
# tests' support libraries (fixtures, simulated peers), which the benchmarks
# also use. A test unit is mostly the test framework's templates, which -O2
# spends most of its time on.
set(MORVEK_TEST_OPT "-O0" CACHE STRING "Optimisation of the tests' own code in the optimised builds")
set(MORVEK_TEST_OPT_FLAGS $<$<CONFIG:RelWithDebInfo,Release>:${MORVEK_TEST_OPT}>)

# ---------------------------------------------------------------- ccache
find_program(MORVEK_CCACHE ccache)
if(MORVEK_CCACHE)
  # With precompiled headers ccache caches only when told to trust them.
  set(morvek_launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" ${MORVEK_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${morvek_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${morvek_launcher})
endif()

# ---------------------------------------------------------------- precompiled headers
# System headers only: a project header in a precompiled header would hide a
# missing include.
set(MORVEK_PCH_COMMON
  <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <set>
  <string> <string_view> <utility> <vector> <nlohmann/json.hpp>)
set(MORVEK_PCH_TESTS ${MORVEK_PCH_COMMON} <gtest/gtest.h> <gmock/gmock.h>)

# morvek_precompile(<target> <list>): the target precompiles the headers.
function(morvek_precompile target)
  if(MORVEK_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# morvek_precompile_like(<target> <donor>): the target reuses the donor's
# precompiled header (both must be compiled with the same flags).
function(morvek_precompile_like target donor)
  if(MORVEK_PCH)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()

# morvek_unity(<target>): the test program is compiled in batches of sources.
function(morvek_unity target)
  if(MORVEK_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MORVEK_UNITY_BATCH})
    # A fixture in an anonymous namespace is sound in a test source; GCC
    # warns once the source is included into a unity unit.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# morvek_unity_library(<target>): the library is compiled in batches of
# sources. Most of a unit's compile time is reading the same system headers
# (the standard library, Qt, asio, JSON); a batch reads them once. The sources
# are taken in order, MORVEK_UNITY_LIBS_BATCH to a unit, except those of
# cmake/UnityAlone.txt, whose file-local names (in anonymous namespaces) are
# also another source's: a source listed with a group number shares a unit
# with the other sources of that number only; one listed without is compiled
# on its own.
function(morvek_unity_library target)
  if(NOT MORVEK_UNITY_LIBS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  # The list, read once: each path and its unit (a group's, or "own").
  file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/UnityAlone.txt lines REGEX "^[^#]")
  set(listed_paths)
  set(listed_units)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([^ \t]+)[ \t]*([0-9]*)")
      list(APPEND listed_paths "${CMAKE_MATCH_1}")
      set(group "${CMAKE_MATCH_2}")
      if(group STREQUAL "")
        list(APPEND listed_units own)
      else()
        list(APPEND listed_units "apart${group}")
      endif()
    endif()
  endforeach()
  get_target_property(sources ${target} SOURCES)
  set(taken 0)
  foreach(source IN LISTS sources)
    # A source with flags of its own is never part of a unit.
    get_source_file_property(own_definitions ${source} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(own_options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(NOT source MATCHES "\\.cpp$" OR own_definitions OR own_options)
      continue()
    endif()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    set(unit "")
    foreach(path listed_unit IN ZIP_LISTS listed_paths listed_units)
      string(FIND "${relative}" "${path}" at)
      if(at EQUAL 0)
        set(unit ${listed_unit})
        break()
      endif()
    endforeach()
    if(unit STREQUAL "")
      math(EXPR batch "${taken} / ${MORVEK_UNITY_LIBS_BATCH}")
      math(EXPR taken "${taken} + 1")
      set(unit "batch${batch}")
    endif()
    # Without a group a source is compiled on its own.
    if(NOT unit STREQUAL "own")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${unit})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/UnityAlone.txt)
endfunction()

# ---------------------------------------------------------------- linker
# The test programs each link the large static libraries of the logic and the
# screens; lld links them in a fraction of the time of the default linker.
option(MORVEK_LLD "Link with lld when the compiler can use it" ON)
if(MORVEK_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld MORVEK_HAVE_LLD)
  if(MORVEK_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
