# Runs zylhost as a user does and checks what would mislead one: exit codes, messages for
# wrong usage, paths that do not exist, and a tour that leaves nothing behind.
#   cmake -DZYLHOST=... [-DEMULATOR=...] -DSCRATCH=... -P ToolCheck.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

# Runs the tool with the arguments after the expected exit code; `output` and `errors` get
# what it printed, without the carriage returns of a Windows console.
function(zylhost expected)
  execute_process(COMMAND ${EMULATOR} "${ZYLHOST}" ${ARGN}
    WORKING_DIRECTORY "${SCRATCH}" INPUT_FILE "${SCRATCH}/input"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  if(NOT code EQUAL expected)
    message(FATAL_ERROR "zylhost ${ARGN}: exit ${code}, expected ${expected}\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
  set(errors "${err}" PARENT_SCOPE)
endfunction()

function(expect_match text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: the output\n${text}\ndoes not match ${pattern}")
  endif()
endfunction()

file(WRITE "${SCRATCH}/input" "")

# Help for the tool and for every command, and for the shell's own commands.
zylhost(0 --help)
set(help "${output}")
foreach(command demo dirs find ls mkdir rmtree rm cp sweep shell)
  expect_match("${help}" "\n  ${command} " "--help lists ${command}")
  zylhost(0 ${command} --help)
  expect_match("${output}" "usage: zylhost" "${command} --help")
endforeach()
foreach(command open write seek read size close tempdir tempfile register unregister clear)
  expect_match("${help}" "\n  ${command} " "--help lists the shell's ${command}")
endforeach()

# Wrong usage: exit 2 with one line on standard error.
foreach(wrong "" "frobnicate" "--no-such-option;dirs" "ls" "cp;only-one" "mkdir" "rm" "--module")
  zylhost(2 ${wrong})
  expect_match("${errors}" "^zylhost: [^\n]+\n$" "zylhost ${wrong}")
endforeach()

# Paths that do not exist: not done, exit 1, and a message.
zylhost(1 ls missing-directory)
zylhost(1 rm missing-file)
zylhost(1 rmtree missing-directory)
zylhost(1 cp missing-file copy)
expect_match("${output}${errors}" "cannot copy" "cp of a missing file says why")
zylhost(1 --module "${SCRATCH}/no-such-module" dirs)

# The tour leaves nothing behind in the temporary directory it works in.
file(MAKE_DIRECTORY "${SCRATCH}/temp")
zylhost(0 --temp-root "${SCRATCH}/temp" demo)
expect_match("${output}" "demo: every step gave what it should\n$" "demo")
file(GLOB left LIST_DIRECTORIES true "${SCRATCH}/temp/*")
if(left)
  message(FATAL_ERROR "demo left ${left}")
endif()
