# Makes a manual page for one system from its source in doc/:
#   cmake -DSOURCE=doc/kunnat.1 -DOUTPUT=FILE [-DEXAMPLES_DIR=DIR] [-DWINDOWS=1] [-DTEXT=1]
#         -P manual_page.cmake
# The page names the directory of the sample data, EXAMPLES_DIR; WINDOWS=1 gives the wording of
# the Windows ZIP (the sample data beside kunnat.exe). As it stands in doc/, a page is the one
# for Debian's package (/usr). Without TEXT the page is gzipped as
# Debian wants it (no name or time stamp); TEXT=1 renders it as plain UTF-8 text with CR LF line
# ends and plain hyphens, unhyphenated, for readers without man.
foreach(required SOURCE OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "manual_page.cmake needs -D${required}=...")
  endif()
endforeach()

# The page's own settings, its lines ".ds examples" and ".ds system", are replaced. The path is
# roff text: never hyphenated, a hyphen in it is a hyphen-minus, a backslash is printed.
string(REPLACE "\\" "\\e" examples "${EXAMPLES_DIR}")
string(REPLACE "-" "\\-" examples "${examples}")
if(WINDOWS)
  set(system windows)
else()
  set(system posix)
endif()
file(READ "${SOURCE}" roff)
foreach(setting "examples \\%${examples}" "system ${system}")
  string(REGEX MATCH "^[a-z]+" name "${setting}")
  string(REGEX MATCH "\n\\.ds ${name} [^\n]*" line "${roff}")
  if(NOT line)
    message(FATAL_ERROR "${SOURCE} has no line \".ds ${name}\"")
  endif()
  string(REPLACE "${line}" "\n.ds ${setting}" roff "${roff}")
endforeach()
if(TEXT)
  set(page "${OUTPUT}.man")
else()
  set(page "${OUTPUT}.tmp")
endif()
file(WRITE "${page}" "${roff}")

if(TEXT)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
            groff -man -Tutf8 -rHY=0 -P-c -P-b -P-o -P-u "${page}"
    OUTPUT_VARIABLE text
    RESULT_VARIABLE status)
  file(REMOVE "${page}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${SOURCE}")
  endif()
  # groff's hyphen (U+2010) and minus sign (U+2212) as the ASCII hyphen-minus that a reader types.
  string(REPLACE "‐" "-" text "${text}")
  string(REPLACE "−" "-" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUTPUT}" "${text}")
else()
  execute_process(COMMAND gzip -9n -c "${page}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
  file(REMOVE "${page}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${SOURCE}")
  endif()
endif()
