# Include direction of the source folders: a folder may include from itself and
# from the layers below it, never from a layer above or beside it. Only the
# platform layer makes operating-system calls; its Linux and Windows bodies
# (platform/posix, platform/win32) are private to it.
#
# Usable from a configure step (include() it) and from a script (cmake -P).

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
endif()

set(QRVN_LAYERS_base "base")
set(QRVN_LAYERS_platform "base;platform")
set(QRVN_LAYERS_core "base;platform;core")
set(QRVN_LAYERS_engine "base;platform;core;engine")
set(QRVN_LAYERS_ui "base;platform;core;ui")
set(QRVN_LAYERS_pages "base;platform;core;engine;ui;pages")
set(QRVN_LAYERS_app "base;platform;core;engine;ui;pages;app")
set(QRVN_LAYERS_notifier "base;platform;notifier")
set(QRVN_LAYERS_crash_reporter "base;platform;core;ui;crash_reporter")

# System headers that are operating-system calls, kept inside platform.
set(QRVN_OS_HEADER_REGEX "^(unistd|fcntl|poll|signal|pthread|dirent|pwd|grp|dlfcn|spawn|termios|windows|winsock2|ws2tcpip|shellapi|io|direct|process)\\.h$|^(sys|arpa|netinet|net)/")

# qrvn_include_violations(<src root> <out list>): one line per include that
# points the wrong way, "<file>: <include>".
function(qrvn_include_violations root out)
  set(found "")
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/*.h ${root}/*.cpp ${root}/*.h.in)
  foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" folder "${file}")
    if(NOT DEFINED QRVN_LAYERS_${folder})
      continue()
    endif()
    set(allowed ${QRVN_LAYERS_${folder}})
    file(STRINGS ${root}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(target "${CMAKE_MATCH_1}")
        string(REGEX MATCH "^[^/]+" target_folder "${target}")
        if(target MATCHES "/" AND DEFINED QRVN_LAYERS_${target_folder})
          if(NOT target_folder IN_LIST allowed)
            list(APPEND found "${file}: \"${target}\" (${folder} may include only ${allowed})")
          elseif(target MATCHES "^platform/(posix|win32)/" AND NOT folder STREQUAL "platform")
            list(APPEND found "${file}: \"${target}\" (the platform bodies are private to platform)")
          endif()
        endif()
      elseif(NOT folder STREQUAL "platform" AND line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(written "${CMAKE_MATCH_1}")
        string(TOLOWER "${written}" header)
        if(header MATCHES "${QRVN_OS_HEADER_REGEX}")
          list(APPEND found "${file}: <${written}> (${folder} holds no operating-system calls, only platform does)")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Fails the configure step (or the script) on any violation.
function(qrvn_assert_include_direction root)
  qrvn_include_violations(${root} found)
  if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "Includes that point up or across the layers:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED QRVN_SOURCE_ROOT)
    message(FATAL_ERROR "usage: cmake -DQRVN_SOURCE_ROOT=<src folder> -P IncludeDirection.cmake")
  endif()
  qrvn_assert_include_direction(${QRVN_SOURCE_ROOT})
endif()
