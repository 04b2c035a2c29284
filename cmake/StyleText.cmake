# The pages and the shell hold no colour and no style sheet text: their look
# comes from the styles package (src/ui/styles) and the palette (src/ui/palette.h).
# A finding is "<file>:<line>: <what>" for a hex colour, an rgb()/rgba() text,
# a style sheet given as a literal, or a literal holding a sheet declaration.
#
# Usable from a configure step (include() it) and from a script (cmake -P).

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
endif()

set(QRVN_SHEET_PROPERTY_REGEX
    "(color|background|border|font-size|font-weight|font-family|padding|margin|letter-spacing|text-align|min-width|max-height|min-height|max-width|spacing)")

# qrvn_style_text_findings(<src root> <out list> [EXCEPT <file>...]): the
# findings in <root>/pages and <root>/app, files named relative to <root>.
function(qrvn_style_text_findings root out)
  cmake_parse_arguments(arg "" "" "EXCEPT" ${ARGN})
  set(found "")
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/pages/*.h ${root}/pages/*.cpp ${root}/app/*.h ${root}/app/*.cpp)
  list(SORT files)
  foreach(file IN LISTS files)
    if(file IN_LIST arg_EXCEPT)
      continue()
    endif()
    file(READ ${root}/${file} text)
    # One list item a line: list separators and brackets in the code are masked first.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<lbracket>" text "${text}")
    string(REPLACE "]" "<rbracket>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    set(open_call FALSE)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      set(what "")
      if(line MATCHES "#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]*([^0-9A-Za-z_]|$)")
        set(what "hex colour")
      elseif(line MATCHES "rgba?\\(")
        set(what "rgb colour")
      elseif(line MATCHES "setStyleSheet\\([ ]*(QStringLiteral\\(|QString\\(|QLatin1String\\(|QString::fromUtf8\\()?[ ]*(u8)?R?\"")
        set(what "style sheet literal")
      elseif(open_call AND line MATCHES "^[ ]*(QStringLiteral\\(|QString\\(|QLatin1String\\(|QString::fromUtf8\\()?[ ]*R?\"")
        set(what "style sheet literal")
      elseif(line MATCHES "\"([^\"]*[^a-z\"-])?${QRVN_SHEET_PROPERTY_REGEX}(-[a-z]+)*[ ]*:")
        set(what "sheet declaration in a literal")
      endif()
      if(what)
        string(STRIP "${line}" shown)
        string(REPLACE "<semicolon>" "\\;" shown "${shown}")
        string(REPLACE "<lbracket>" "[" shown "${shown}")
        string(REPLACE "<rbracket>" "]" shown "${shown}")
        list(APPEND found "${file}:${number}: ${what}: ${shown}")
      endif()
      if(line MATCHES "setStyleSheet\\([ ]*$")
        set(open_call TRUE)
      else()
        set(open_call FALSE)
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Fails (the configure step or the script) on any finding.
function(qrvn_assert_no_style_text root)
  qrvn_style_text_findings(${root} found)
  if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "Colours and style sheet text belong to src/ui/styles and src/ui/palette.h:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED QRVN_SOURCE_ROOT)
    message(FATAL_ERROR "usage: cmake -DQRVN_SOURCE_ROOT=<src folder> -P StyleText.cmake")
  endif()
  qrvn_assert_no_style_text(${QRVN_SOURCE_ROOT})
endif()
