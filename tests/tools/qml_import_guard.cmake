# Runs the QML import guard against a copy of the toolkit's QML folder (links, made under WORK)
# that lacks one module, for every module the application's QML imports and every module those
# need: the guard must stop the build and name the module. With nothing left out, or with a
# module left out that nothing needs, it must pass.
#
# cmake -DQMLLINT=<qmllint> -DQT_QML_DIR=<the toolkit's QML folder> -DMODULES=<build folder of
#       our modules> -DFILES=<file listing the application's QML files> -DGUARD=<the guard>
#       -DWORK=<folder> -P qml_import_guard.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../tools/qml_modules.cmake")

# Our own modules are in the build, not in the toolkit's folder.
set(own_modules)
file(GLOB_RECURSE qmldirs "${MODULES}/*/qmldir")
foreach(qmldir IN LISTS qmldirs)
  file(STRINGS "${qmldir}" module REGEX "^module ")
  if(module MATCHES "^module +([^ ]+)")
    list(APPEND own_modules "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Every QML file the build checks, as the build checks them: given all of them, qmllint leaves
# out failed imports it reports for one file alone.
file(STRINGS "${FILES}" qml_files)
velmora_qml_file_imports(imports ${qml_files})
if(own_modules)
  list(REMOVE_ITEM imports ${own_modules})
endif()
velmora_qml_needed_modules(needed "${QT_QML_DIR}" ${imports})
if(NOT imports OR NOT needed)
  message(FATAL_ERROR "No toolkit module found in the application's imports")
endif()

# A module nothing needs: the first of the toolkit's that is not needed.
file(GLOB_RECURSE toolkit_qmldirs RELATIVE "${QT_QML_DIR}" "${QT_QML_DIR}/*/qmldir")
list(SORT toolkit_qmldirs)
set(unneeded)
foreach(qmldir IN LISTS toolkit_qmldirs)
  get_filename_component(path "${qmldir}" DIRECTORY)
  string(REPLACE "/" "." uri "${path}")
  if(NOT uri IN_LIST needed)
    set(unneeded "${uri}")
    break()
  endif()
endforeach()

# The copy: links to the toolkit's entries, but the files of the left-out module's folder (its
# subfolders are other modules and stay), as when its package is not installed.
function(copy_toolkit dest rel left_out)
  file(MAKE_DIRECTORY "${dest}/${rel}")
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${QT_QML_DIR}/${rel}" "${QT_QML_DIR}/${rel}/*")
  foreach(entry IN LISTS entries)
    if(rel)
      set(path "${rel}/${entry}")
    else()
      set(path "${entry}")
    endif()
    string(FIND "${left_out}/" "${path}/" at)
    if(IS_DIRECTORY "${QT_QML_DIR}/${path}" AND at EQUAL 0)
      copy_toolkit("${dest}" "${path}" "${left_out}")
    elseif(NOT rel STREQUAL left_out OR IS_DIRECTORY "${QT_QML_DIR}/${path}")
      file(CREATE_LINK "${QT_QML_DIR}/${path}" "${dest}/${path}" SYMBOLIC)
    endif()
  endforeach()
endfunction()

set(cases "-" ${needed})
if(unneeded)
  list(APPEND cases "${unneeded}")
endif()
set(wrong)
foreach(uri IN LISTS cases)
  string(REPLACE "." "/" path "${uri}")
  set(qml "${WORK}/qml")
  file(REMOVE_RECURSE "${qml}")
  copy_toolkit("${qml}" "" "${path}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DQMLLINT=${QMLLINT} -DQT_QML_DIR=${qml} -DMODULES=${MODULES}
            -DFILES=${FILES} -DWORK=${WORK}/guard -DSTAMP=${WORK}/stamp -P "${GUARD}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  string(REGEX MATCH "(Failed to import|Missing) ${uri}[,\n]" named "${output}")
  if(uri STREQUAL "-")
    set(label "nothing left out")
  elseif(uri STREQUAL unneeded)
    set(label "${uri} left out (nothing needs it)")
  else()
    set(label "${uri} left out")
  endif()
  if(status EQUAL 0)
    set(result "passes")
  elseif(named)
    set(result "stops the build, naming ${uri}")
  else()
    set(result "stops the build without naming ${uri}")
  endif()
  message("${label}: the guard ${result}")
  if(uri STREQUAL "-" OR uri STREQUAL unneeded)
    set(expected "passes")
  else()
    set(expected "stops the build, naming ${uri}")
  endif()
  if(NOT result STREQUAL expected)
    list(APPEND wrong "${label}: the guard ${result}, where it should be: ${expected}\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}/qml")
if(wrong)
  list(JOIN wrong "\n" wrong)
  message(FATAL_ERROR "${wrong}")
endif()
