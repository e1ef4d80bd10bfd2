# Writes a manual page from a program's --help text, so the two cannot drift apart:
#   cmake -DPROGRAM=path -DNAME=name -DSUMMARY=text -DVERSION=x.y.z [-DEXTRA=file] -DOUTPUT=file
#         -P HelpToMan.cmake
# writes OUTPUT and OUTPUT.gz, the form the platform installs.
# "Usage: ..." becomes the synopsis, a line "Heading:" a subsection, a line indented by two
# blanks an item (its name up to the first two blanks, the rest its text), a line indented
# deeper the item's text going on, and other lines paragraph text. EXTRA holds sections written
# in roff that follow (files, exit status, see also).

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${rc}")
endif()

# Roff's escapes first, then the characters CMake's lists would take apart.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REPLACE ";" "@SEMICOLON@" help "${help}")
string(REPLACE "[" "@OPEN@" help "${help}")
string(REPLACE "]" "@CLOSE@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

string(TOUPPER "${NAME}" title)
set(man ".TH ${title} 1 \"\" \"Pellinor ${VERSION}\" \"User Commands\"\n")
string(APPEND man ".SH NAME\n${NAME} \\- ${SUMMARY}\n")
set(body "")
set(synopsis "")
set(in_item FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^[Uu]sage: *(.*)$")
    set(synopsis "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "")
    set(in_item FALSE)
    string(APPEND body ".PP\n")
  elseif(line MATCHES "^([A-Za-z][^:]*):$")
    set(in_item FALSE)
    string(APPEND body ".SS ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  ([^ ].*)$")
    set(item "${CMAKE_MATCH_1}")
    if(item MATCHES "^(([^ ]| [^ ])+)  +(.*)$")
      string(APPEND body ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_3}\n")
    else()
      string(APPEND body ".TP\n.B ${item}\n")
    endif()
    set(in_item TRUE)
  elseif(in_item AND line MATCHES "^   +(.*)$")
    string(APPEND body "${CMAKE_MATCH_1}\n")
  else()
    string(REGEX REPLACE "^ +" "" line "${line}")
    if(line MATCHES "^[.']")
      set(line "\\&${line}")
    endif()
    string(APPEND body "${line}\n")
  endif()
endforeach()
# A paragraph break before a subsection or at the end says nothing.
string(REGEX REPLACE "\\.PP\n(\\.SS|\\.PP)" "\\1" body "${body}")
string(REGEX REPLACE "\\.PP\n(\\.SS|\\.PP)" "\\1" body "${body}")
string(REGEX REPLACE "(\\.PP\n)+$" "" body "${body}")

# The synopsis without the program's name (as the program saw its path).
string(FIND "${synopsis}" " " blank)
set(arguments "")
if(blank GREATER -1)
  math(EXPR blank "${blank} + 1")
  string(SUBSTRING "${synopsis}" ${blank} -1 arguments)
endif()
string(APPEND man ".SH SYNOPSIS\n.B ${NAME}\n${arguments}\n.SH DESCRIPTION\n${body}")
if(EXTRA)
  file(READ "${EXTRA}" extra)
  string(APPEND man "${extra}")
endif()
string(REPLACE "@SEMICOLON@" ";" man "${man}")
string(REPLACE "@OPEN@" "[" man "${man}")
string(REPLACE "@CLOSE@" "]" man "${man}")
file(WRITE "${OUTPUT}" "${man}")
file(ARCHIVE_CREATE OUTPUT "${OUTPUT}.gz" PATHS "${OUTPUT}" FORMAT raw COMPRESSION GZip)
