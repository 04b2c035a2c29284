# Plants small source trees and configures a project over each with the
# include-direction check: a tree with an include that points the wrong way
# must fail the configure step and name the include; a sound one must pass.
# cmake -DQRVN_MODULE=<IncludeDirection.cmake> -DWORK=<scratch folder> -P this

file(REMOVE_RECURSE ${WORK})

function(plant name)
  set(root ${WORK}/${name})
  file(WRITE ${root}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(planted NONE)\n"
    "include(${QRVN_MODULE})\nqrvn_assert_include_direction(\${CMAKE_CURRENT_SOURCE_DIR}/src)\n")
  file(WRITE ${root}/src/base/text.h "#pragma once\n#include <string>\n")
  file(WRITE ${root}/src/platform/posix/fd_io.cpp "#include <unistd.h>\n#include \"base/text.h\"\n")
  file(WRITE ${root}/src/core/store.cpp "#include \"platform/fd_io.h\"\n#include \"base/text.h\"\n")
  file(WRITE ${root}/src/app/main.cpp "#include \"ui/theme.h\"\n#include \"quorvane/build_settings.h\"\n")
  set(root ${root} PARENT_SCOPE)
endfunction()

function(configure root expect_fail)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${root}/build
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  list(LENGTH ARGN wanted)
  if(expect_fail AND rc EQUAL 0)
    message(FATAL_ERROR "configure of ${root} passed, but it holds a bad include")
  elseif(NOT expect_fail AND NOT rc EQUAL 0)
    message(FATAL_ERROR "configure of a sound tree failed:\n${text}")
  endif()
  foreach(needle IN LISTS ARGN)
    string(FIND "${text}" "${needle}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "configure output lacks '${needle}':\n${text}")
    endif()
  endforeach()
endfunction()

plant(sound)
configure(${root} FALSE)

# Each planted fault on its own: the check names the file and the include.
set(cases
  "base_up|base/dates.cpp|#include \"platform/environment.h\"|base/dates.cpp: \"platform/environment.h\""
  "core_up|core/store.h|#include \"engine/driver.h\"|core/store.h: \"engine/driver.h\""
  "ui_across|ui/theme.cpp|#include \"engine/driver.h\"|ui/theme.cpp: \"engine/driver.h\""
  "notifier_core|notifier/main.cpp|#include \"core/api_client.h\"|notifier/main.cpp: \"core/api_client.h\""
  "posix_body|core/key.cpp|#include \"platform/posix/fd_io.h\"|private to platform"
  "base_os_call|base/digest.cpp|#include <sys/stat.h>|base holds no operating-system calls"
  "base_windows|base/text.cpp|#include <Windows.h>|base holds no operating-system calls"
  "core_os_call|core/store.cpp|#include <unistd.h>|core/store.cpp: <unistd.h> (core holds no operating-system calls"
  "engine_os_call|engine/unzip.cpp|#include <sys/stat.h>|engine holds no operating-system calls"
  "app_dl|app/main.cpp|#include <dlfcn.h>|app holds no operating-system calls")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 line)
  list(GET fields 3 needle)
  plant(${name})
  file(WRITE ${root}/src/${file} "${line}\n")
  configure(${root} TRUE "${needle}")
endforeach()
file(REMOVE_RECURSE ${WORK})
