# Runs `zylhost find` as a user does, in a scratch directory of relative search paths:
#   cmake -DZYLHOST=... [-DEMULATOR=...] -DSCRATCH=... -P FindCommandCheck.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/s1" "${SCRATCH}/s2")
file(WRITE "${SCRATCH}/s2/x.fx" "")
file(WRITE "${SCRATCH}/shell-input" "find x.fx --in shader --shader-path s2\nfind x.fx --in shader\n")

# Runs the tool with the arguments after the expected exit code; its output, without the
# carriage returns of a Windows console, goes to `output`.
function(zylhost expected)
  execute_process(COMMAND ${EMULATOR} "${ZYLHOST}" ${ARGN}
    WORKING_DIRECTORY "${SCRATCH}" INPUT_FILE "${SCRATCH}/shell-input"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  if(NOT code EQUAL expected)
    message(FATAL_ERROR "zylhost ${ARGN}: exit ${code}, expected ${expected}\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_match text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: the output\n${text}\ndoes not match ${pattern}")
  endif()
endfunction()

zylhost(0 find x.fx --in shader --shader-path s1 --shader-path s2 --explain)
expect_match("${output}"
  "^shader +missing +s1/x\\.fx\nshader +found +s2/x\\.fx\n[^\n]*s2[/\\]x\\.fx\n$"
  "--explain")

zylhost(1 find y.fx --in shader,current --shader-path s2)
expect_match("${output}" "^$" "not found")

zylhost(2 find x.fx --in nowhere)
zylhost(2 find)

# Paths given to one search are gone for the next one in the same shell.
zylhost(1 shell)
expect_match("${output}" "^[^\n]*s2[/\\]x\\.fx\n$" "shell")
