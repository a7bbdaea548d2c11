# The sound backends. Each folder below a contract's folder (platform/wavein/*, platform/waveout/*,
# platform/mixer/*) describes itself in its CMakeLists.txt: its build option and package, its
# library, and the entry it adds to one of the three lists that the program composes. The program
# links the libraries and reads the lists from a header that the build writes (app/), so that a
# backend left out by its option leaves no trace in the code.

# kalvinta_backend(LIST RANK n LIBRARY lib HEADERS header... MAKE expression
#                  [ROUTE statement] [SINK statement])
# LIST is wavein (the device box), waveout (the outputs of the generator window) or mixer. RANK
# (0 to 99) places the entry in its list, lowest first: the device box lists the sound server's
# sources (10), the cards (20) and the generator (90); the outputs begin with "None" (0). MAKE is
# the C++ expression that makes the entry, declared in HEADERS; in it, `settings` is the
# settings::Settings of a wave-in list and `journal` the mixer::LineJournal* of a mixer list. A backend whose library
# writes messages of its own gives the statement that routes them (ROUTE) and the one that hands
# them to `sink`, a std::function<void(const std::string&)> (SINK).
function(kalvinta_backend list)
  cmake_parse_arguments(B "" "RANK;LIBRARY;MAKE;ROUTE;SINK" "HEADERS" ${ARGN})
  if(NOT list MATCHES "^(wavein|waveout|mixer)$" OR NOT B_RANK MATCHES "^[0-9][0-9]?$"
     OR NOT B_LIBRARY OR NOT B_HEADERS OR NOT B_MAKE)
    message(FATAL_ERROR "kalvinta_backend(${list} ${ARGN}): a list, a rank of 0 to 99, a "
                        "library, its headers and an expression are needed")
  endif()
  # Two digits, so that the entries sort by rank as text.
  string(LENGTH "${B_RANK}" digits)
  if(digits EQUAL 1)
    set(B_RANK "0${B_RANK}")
  endif()
  set_property(GLOBAL APPEND PROPERTY kalvinta_backend_libraries ${B_LIBRARY})
  set_property(GLOBAL APPEND PROPERTY kalvinta_backend_headers ${B_HEADERS})
  set_property(GLOBAL APPEND PROPERTY kalvinta_backend_${list} "${B_RANK} ${B_MAKE}")
  if(B_ROUTE)
    set_property(GLOBAL APPEND PROPERTY kalvinta_backend_route "${B_ROUTE}")
  endif()
  if(B_SINK)
    set_property(GLOBAL APPEND PROPERTY kalvinta_backend_sink "${B_SINK}")
  endif()
endfunction()

# The libraries of the backends that this build holds.
function(kalvinta_backend_libraries out)
  get_property(libraries GLOBAL PROPERTY kalvinta_backend_libraries)
  list(REMOVE_DUPLICATES libraries)
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# The statements that add the entries of one list, in rank order, each to `list`.
function(kalvinta_backend_adds list out)
  get_property(entries GLOBAL PROPERTY kalvinta_backend_${list})
  list(SORT entries)
  set(text "")
  foreach(entry IN LISTS entries)
    string(SUBSTRING "${entry}" 3 -1 make)
    string(APPEND text "  list.Add(${make});\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes the header that app/CompiledBackends.cpp reads: the includes and one function a list.
function(kalvinta_write_backend_list file)
  get_property(headers GLOBAL PROPERTY kalvinta_backend_headers)
  list(REMOVE_DUPLICATES headers)
  list(SORT headers)
  set(includes "")
  foreach(header IN LISTS headers)
    string(APPEND includes "#include \"${header}\"\n")
  endforeach()
  kalvinta_backend_adds(wavein devices)
  kalvinta_backend_adds(waveout outputs)
  kalvinta_backend_adds(mixer mixers)
  get_property(routes GLOBAL PROPERTY kalvinta_backend_route)
  get_property(sinks GLOBAL PROPERTY kalvinta_backend_sink)
  set(route "")
  foreach(statement IN LISTS routes)
    string(APPEND route "  ${statement};\n")
  endforeach()
  set(sink "")
  foreach(statement IN LISTS sinks)
    string(APPEND sink "  ${statement};\n")
  endforeach()
  # Written only when it changes, so that a new configuration rebuilds nothing it need not.
  file(CONFIGURE OUTPUT ${file} @ONLY CONTENT [=[
#pragma once
// Written by the build (cmake/Backends.cmake) from the backends it holds.

#include <functional>
#include <memory>
#include <string>

#include "platform/mixer/LineJournal.h"
#include "platform/mixer/MixerList.h"
#include "platform/wavein/DeviceList.h"
#include "platform/waveout/OutputList.h"
#include "settings/Settings.h"
@includes@
namespace app::backends {

inline void AddDevices(wavein::DeviceList& list,
                       [[maybe_unused]] const settings::Settings& settings) {
@devices@}

inline void AddOutputs(waveout::OutputList& list) {
@outputs@}

inline void AddMixers(mixer::MixerList& list, [[maybe_unused]] mixer::LineJournal* journal) {
@mixers@}

inline void RouteMessages() {
@route@}

inline void SetMessageSink(
    [[maybe_unused]] const std::function<void(const std::string& line)>& sink) {
@sink@}

}  // namespace app::backends
]=])
endfunction()

# The backend folders below the contract of kind (wavein, waveout, mixer), in name order: those
# with a CMakeLists.txt, so that a folder left empty by a checkout adds nothing.
function(kalvinta_backend_folders kind out)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/platform/${kind}/*)
  set(folders "")
  foreach(entry IN LISTS entries)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${entry}/CMakeLists.txt)
      list(APPEND folders ${entry})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()
