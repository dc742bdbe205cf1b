# Makes zylhost's man page from its help, at build time: help2man turns `zylhost --help` and
# `--version` into the page, and each command's own usage (COMMAND --help; a shell command's
# `help COMMAND`) goes into a section of its own, so that the page says what the help says.
#   cmake -DZYLHOST=... -DHELP2MAN=... -DOUTPUT=zylhost.1 -P ManPage.cmake
cmake_minimum_required(VERSION 3.20)

function(run_tool out input)
  if(input)
    file(WRITE "${OUTPUT}.input" "${input}")
    set(feed INPUT_FILE "${OUTPUT}.input")
  endif()
  execute_process(COMMAND "${ZYLHOST}" ${ARGN} ${feed}
    RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE errors)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "zylhost ${ARGN}: exit ${code}\n${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text as roff shows it as it is: "\" and "-" escaped, a line that starts with a
# control character kept as text.
function(as_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The names listed under a heading of the help ("commands:"), up to the blank line.
function(listed out help heading)
  string(REGEX MATCH "\n${heading}:\n(  [^\n]*\n)+" block "${help}")
  string(REGEX MATCHALL "\n  [a-z]+" names "${block}")
  list(TRANSFORM names REPLACE "\n  " "")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

run_tool(help "" --help)
listed(commands "${help}" "commands")
listed(shell_commands "${help}" "shell commands")
if(NOT commands OR NOT shell_commands)
  message(FATAL_ERROR "zylhost --help lists no commands:\n${help}")
endif()

set(include "[COMMANDS]\nEach command's usage, as COMMAND \\-\\-help prints it.\n")
foreach(command IN LISTS commands)
  run_tool(usage "" ${command} --help)
  as_roff(usage "${usage}")
  string(APPEND include ".SS ${command}\n.nf\n${usage}.fi\n")
endforeach()
string(APPEND include "[SHELL COMMANDS]\nThe commands that only the shell takes, as its help prints them.\n")
foreach(command IN LISTS shell_commands)
  run_tool(usage "help ${command}\n" shell)
  as_roff(usage "${usage}")
  string(APPEND include ".SS ${command}\n.nf\n${usage}.fi\n")
endforeach()
string(APPEND include "[SEE ALSO]\nThe guide and the reference of the file service: "
  "/usr/share/doc/libzyl\\-dev/ when installed from the Debian package, docs/ in the sources.\n")
file(WRITE "${OUTPUT}.include" "${include}")

execute_process(COMMAND "${HELP2MAN}" --no-info --no-discard-stderr
  "--name=a host for the ZYL file-service module" "--include=${OUTPUT}.include"
  "--output=${OUTPUT}" "${ZYLHOST}"
  RESULT_VARIABLE code ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "help2man: exit ${code}\n${errors}")
endif()
file(REMOVE "${OUTPUT}.input" "${OUTPUT}.include")
