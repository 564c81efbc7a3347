# Fails when an import of the application's QML cannot be resolved. The QML compiler says
# nothing then: it compiles the bindings and functions that use the missing module's types to
# byte code instead of C++, and the program works, more slowly. This happens where a QML module
# of the toolkit is not installed (a build root with only the build dependencies), so such a
# build stops here, naming the import, instead of making a different program.
#
# cmake -DQMLLINT=<qmllint> -DQT_QML_DIR=<the toolkit's QML folder> -DMODULES=<build folder
#       holding our modules' qmldir files> -DFILES=<file listing the QML files> -DWORK=<folder>
#       -DSTAMP=<file touched on success> -P check_qml_imports.cmake
#
# Our own modules are found as the toolkit's are: through a folder of links laid out by URI
# (Velmora/Theme -> the module's build folder, where its qmldir and type description lie).
# qmllint's other checks are off; of its import warnings only the failed imports count (the
# others, about C++ base types our modules' type descriptions name, are the same everywhere).
# qmllint does not report every failed import: a module missing in one file may be named only
# for the first file that imports it, or not at all once another module that depends on it was
# imported, and a missing module that an imported one imports or depends on (its qmldir says
# which) goes unnoticed. The toolkit's modules the files need are therefore also looked for,
# each by its qmldir.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/qml_modules.cmake")
set(tree "${WORK}/imports")
set(own_modules)
file(REMOVE_RECURSE "${tree}")
file(GLOB_RECURSE qmldirs "${MODULES}/*/qmldir")
foreach(qmldir IN LISTS qmldirs)
  file(STRINGS "${qmldir}" module REGEX "^module ")
  if(NOT module)
    continue()
  endif()
  string(REGEX REPLACE "^module +" "" uri "${module}")
  list(APPEND own_modules "${uri}")
  string(REPLACE "." "/" path "${uri}")
  get_filename_component(dir "${qmldir}" DIRECTORY)
  get_filename_component(parent "${tree}/${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${dir}" "${tree}/${path}" SYMBOLIC)
endforeach()

file(STRINGS "${FILES}" qml_files)
set(off)
foreach(category alias compiler controls-sanity deferred-property-id deprecated inheritance-cycle
        multiline-strings multiple-attached-objects plugin property required signal type
        unqualified unused-imports with)
  list(APPEND off --${category} disable)
endforeach()
execute_process(
  COMMAND "${QMLLINT}" --bare -I "${QT_QML_DIR}" -I "${tree}" ${off}
          --import info ${qml_files}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(REGEX MATCHALL "Failed to import [^ .]+(\\.[^ .]+)*" failed "${output}")

velmora_qml_file_imports(imports ${qml_files})
if(own_modules)
  list(REMOVE_ITEM imports ${own_modules})
endif()
velmora_qml_needed_modules(needed "${QT_QML_DIR}" ${imports})
foreach(uri IN LISTS needed)
  string(REPLACE "." "/" path "${uri}")
  if(NOT EXISTS "${QT_QML_DIR}/${path}/qmldir" AND NOT "Failed to import ${uri}" IN_LIST failed)
    if(uri IN_LIST imports)
      list(APPEND failed "Missing ${uri}, which the QML imports")
    else()
      list(APPEND failed "Missing ${uri}, which an imported module needs")
    endif()
  endif()
endforeach()

if(NOT status EQUAL 0 OR failed)
  list(REMOVE_DUPLICATES failed)
  list(JOIN failed "\n  " failed)
  # Where: the lines naming a file and the import that failed in it.
  string(REGEX MATCHALL "[^\n]*: Warnings occurred while importing module[^\n]*" where "${output}")
  list(JOIN where "\n" where)
  if(NOT status EQUAL 0 AND NOT failed)
    set(where "${output}")
  endif()
  message(FATAL_ERROR "The QML compiler cannot resolve these imports (install the toolkit's "
                      "QML modules named: Debian packages qml6-module-*):\n  ${failed}\n${where}")
endif()
file(TOUCH "${STAMP}")
