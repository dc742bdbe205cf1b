# Runs zylhost as a user and a script do, and checks what would mislead either: exit codes,
# messages on standard error with the system's reason, output that a script parses, and a
# tour that leaves nothing behind.
#   cmake -DZYLHOST=... [-DEMULATOR=...] -DSCRATCH=... [-DPART=table|other-user|terminal]
#         -P ToolCheck.cmake
# PART table (the default) is the table of invocations; other-user runs the refusals that
# need a second user; terminal runs the tool under a pseudo-terminal. A part that this
# machine cannot run prints "SKIPPED: reason", which the test reports as skipped.
cmake_minimum_required(VERSION 3.20)
if(NOT PART)
  set(PART table)
endif()
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(WRITE "${SCRATCH}/empty-input" "")
# The programs are Windows ones when they run under an emulator (wine).
if(EMULATOR)
  set(windows TRUE)
else()
  set(windows FALSE)
endif()

# Runs the command with the input file; `code`, `output`, `output_hex` and `errors` get
# what it gave. Standard output goes through a file, which keeps NUL bytes that a CMake
# string cannot hold; the carriage returns of a Windows console are taken out.
function(run_command input)
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY "${SCRATCH}" INPUT_FILE "${input}"
    RESULT_VARIABLE result OUTPUT_FILE "${SCRATCH}/stdout" ERROR_VARIABLE err)
  file(READ "${SCRATCH}/stdout" out)
  file(READ "${SCRATCH}/stdout" hex HEX)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "0d0a" "0a" hex "${hex}")
  string(REPLACE "\r" "" err "${err}")
  set(code "${result}" PARENT_SCOPE)
  set(output "${out}" PARENT_SCOPE)
  set(output_hex "${hex}" PARENT_SCOPE)
  set(errors "${err}" PARENT_SCOPE)
endfunction()

function(expect_match text pattern what)
  if(NOT "${text}" MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: the text\n${text}\ndoes not match ${pattern}")
  endif()
endfunction()

# One row of the table: the tool with the arguments after the input file ("-" for none),
# and what it must give. A standard-output pattern "hex:..." is matched against the bytes
# in hexadecimal, for output that holds NUL bytes.
function(tool_case name expected error_pattern output_pattern input)
  if(input STREQUAL "-")
    set(input "${SCRATCH}/empty-input")
  endif()
  run_command("${input}" ${EMULATOR} "${ZYLHOST}" ${ARGN})
  set(what "${name} (zylhost ${ARGN})")
  if(NOT code EQUAL expected)
    message(FATAL_ERROR "${what}: exit ${code}, expected ${expected}\n${output}${errors}")
  endif()
  expect_match("${errors}" "${error_pattern}" "${what}, standard error")
  if(output_pattern MATCHES "^hex:(.*)")
    expect_match("${output_hex}" "${CMAKE_MATCH_1}" "${what}, standard output in hex")
  else()
    expect_match("${output}" "${output_pattern}" "${what}, standard output")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_exists path what)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${what}: ${path} is gone")
  endif()
endfunction()

function(expect_missing path what)
  if(EXISTS "${path}")
    message(FATAL_ERROR "${what}: ${path} exists")
  endif()
endfunction()

set(line "[^\n]+\n")     # one line of text
set(nothing "^$")        # no output at all
set(any "")              # anything

if(PART STREQUAL "table")
  # A directory whose one file has a name with a newline in it: what a line-based reader
  # takes for two entries. Windows names hold no control characters; there the name has a
  # blank and a letter beyond ASCII, which the text and the JSON must carry as they are.
  file(MAKE_DIRECTORY "${SCRATCH}/names")
  if(windows)
    set(odd_name "é b")
    set(odd_shown "'é b'")
    set(odd_json "é b")
    set(odd_hex "c3a92062")
  else()
    set(odd_name "a\nb")
    set(odd_shown "\\$'a\\\\nb'") # $'a\nb': one entry, one line, as a shell reads it back
    set(odd_json "a\\\\nb")
    set(odd_hex "610a62")
  endif()
  file(WRITE "${SCRATCH}/names/${odd_name}" "")
  file(MAKE_DIRECTORY "${SCRATCH}/keep" "${SCRATCH}/temp/zyl")
  file(WRITE "${SCRATCH}/keep/sentinel" "stays")
  file(WRITE "${SCRATCH}/a-file" "")
  file(WRITE "${SCRATCH}/shell-fails" "rm missing-file\ndirs\n")
  file(WRITE "${SCRATCH}/shell-works" "dirs\n# a comment\n\nhelp rm\n")
  foreach(tree vtree qtree)
    file(MAKE_DIRECTORY "${SCRATCH}/${tree}/inner")
    file(WRITE "${SCRATCH}/${tree}/inner/f" "")
  endforeach()
  set(temp --temp-root "${SCRATCH}/temp")
  set(version "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+")
  set(reason "[^\n:]*[a-z][^\n]*\n$") # a system's reason: words, ending the one line

  #         name                        exit  standard error                     standard output                input  arguments
  # Wrong usage: exit 2 with one line on standard error.
  tool_case("no command"                  2  "^zylhost: ${line}$"                 "${nothing}"                   -)
  tool_case("unknown command"             2  "^zylhost: ${line}$"                 "${nothing}"                   -  frobnicate)
  tool_case("unknown global option"       2  "^zylhost: ${line}$"                 "${nothing}"                   -  --no-such-option dirs)
  tool_case("unknown command option"      2  "^zylhost: ls: unknown option -x"    "${nothing}"                   -  ls -x names)
  tool_case("ls with two directories"     2  "^zylhost: ls: extra operand 'keep' ${line}$" "${nothing}"          -  ls names keep)
  tool_case("cp with one path"            2  "^zylhost: cp: missing destination file operand after 'only-one' ${line}$" "${nothing}" - cp only-one)
  tool_case("mkdir without a path"        2  "^zylhost: mkdir: missing operand ${line}$" "${nothing}"             -  mkdir)
  tool_case("rm without a path"           2  "^zylhost: rm: missing operand ${line}$" "${nothing}"                -  rm)
  tool_case("--version with an operand"   2  "^zylhost: --version [^\n]*extra operand 'extra'${line}$" "${nothing}" - --version extra)
  tool_case("dirs with an operand"        2  "^zylhost: dirs: extra operand 'x' \\(see zylhost dirs --help\\)\n$" "${nothing}" - dirs x)
  tool_case("demo with an operand"        2  "^zylhost: demo: extra operand 'x'${line}$" "${nothing}"             -  demo x)
  tool_case("rmtree with two paths"       2  "^zylhost: rmtree: extra operand 'b'${line}$" "${nothing}"           -  rmtree a b)
  tool_case("help of no command"          2  "^zylhost: help: no command 'frobnicate'${line}$" "${nothing}"       -  help frobnicate)
  tool_case("--module without a value"    2  "^zylhost: ${line}$"                 "${nothing}"                   -  --module)
  tool_case("-0 with --json"              2  "^zylhost: ${line}$"                 "${nothing}"                   -  ls -0 --json names)
  tool_case("-N with -0"                  2  "^zylhost: ${line}$"                 "${nothing}"                   -  ls -N -0 names)
  # A path that is not there: exit 1, "zylhost: COMMAND: PATH: reason".
  tool_case("ls of a missing directory"   1  "^zylhost: ls: 'missing-dir': ${reason}" "${nothing}"                 -  ls missing-dir)
  tool_case("ls of a file"                1  "^zylhost: ls: 'a-file': ${reason}"    "${nothing}"                   -  ls a-file)
  tool_case("rm of a missing file"        1  "^zylhost: rm: 'missing-file': ${reason}" "${nothing}"                -  rm missing-file)
  tool_case("rmtree of a missing tree"    1  "^zylhost: rmtree: 'missing-dir': ${reason}" "${nothing}"             -  rmtree missing-dir)
  tool_case("cp of a missing file"        1  "^zylhost: cp: 'missing-file': ${reason}" "${nothing}"                -  cp missing-file copy)
  tool_case("cp into a missing directory" 1  "^zylhost: cp: 'no-dir/copy': ${reason}" "${nothing}"                 -  cp a-file no-dir/copy)
  tool_case("mkdir under a file"          1  "^zylhost: mkdir: 'a-file/sub': ${reason}" "${nothing}"               -  mkdir a-file/sub)
  # The module: exit 3 when it cannot be loaded; --version names the tool's and the module's.
  tool_case("a module that is not there" 3  "^zylhost: '[^\n]*no-such-module[^\n]*': cannot load the module: ${reason}" "${nothing}"                   -  --module "${SCRATCH}/no-such-module" dirs)
  if(windows)
    # The system's own text for the error, with its code.
    run_command("${SCRATCH}/empty-input" ${EMULATOR} "${ZYLHOST}" --module "${SCRATCH}/no-such-module" dirs)
    expect_match("${errors}" "': cannot load the module: [^\n]*[a-z][^\n]* \\(LoadLibraryW error 126\\)\n$"
      "a module that is not there, on Windows")
  endif()
  tool_case("--version"                   0  "${nothing}"                         "^zylhost ${version}\nmodule [^\n]+ ${version}\n$" -  --version)
  tool_case("--version without a module"  3  "^zylhost: [^\n]*no-such-module"     "^zylhost ${version}\n$"      -  --module "${SCRATCH}/no-such-module" --version)
  # "--" ends the options: a name that starts with "-" is a name.
  tool_case("mkdir -- -dash"              0  "${nothing}"                         "${nothing}"                   -  mkdir -- -dash)
  tool_case("ls -- -dash"                 0  "${nothing}"                         "^\\./\n\\.\\./\n$"           -  ls --dirs -- -dash)
  tool_case("rmtree -v -- -dash"          0  "${nothing}"                         "^removed '-dash'\n$"           -  rmtree -v -- -dash)
  tool_case("global --"                   0  "${nothing}"                         "executable"                   -  -- dirs)
  # -0 and --json on a directory that holds the odd name; "." and ".." left out.
  tool_case("ls -0"                       0  "${nothing}"                         "hex:^${odd_hex}00$"           -  ls -0 names)
  tool_case("ls --json"                   0  "${nothing}"
    "^\\{\"directory\": \"names\", \"entries\": \\[\\{\"name\": \"${odd_json}\", \"type\": \"file\"\\}\\]\\}\n$" -  ls --json names)
  if(NOT windows)
    # A POSIX name is bytes, not always UTF-8: JSON carries such a byte as its stand-in unit,
    # escaped, and -0 as the byte itself. Windows names are text and hold no such bytes.
    string(ASCII 255 byte_ff)
    file(MAKE_DIRECTORY "${SCRATCH}/bytes")
    file(WRITE "${SCRATCH}/bytes/${byte_ff}x" "")
    tool_case("ls --json, a byte that is no UTF-8" 0 "${nothing}" "\"name\": \\{\"bytes\": \"/3g=\"\\}"  -  ls --json bytes)
    tool_case("ls -0, a byte that is no UTF-8" 0 "${nothing}"    "hex:^ff7800$"                  -  ls -0 bytes)
  endif()
  tool_case("ls in a pipe"                0  "${nothing}"                         "^\\./\n\\.\\./\n${odd_shown}\n$" - ls names)
  tool_case("dirs --json"                 0  "${nothing}"
    "^\\{\"executable\": \"[^\"]+\", \"current\": \"[^\"]+\", \"temp\": \"[^\"]*temp/\"\\}\n$" -  ${temp} dirs --json)
  tool_case("dirs -0"                     0  "${nothing}"                         "hex:^([^0]|0[^0])+00([^0]|0[^0])+00([^0]|0[^0])+00$" - dirs -0)
  tool_case("find --json"                 0  "${nothing}"
    "^\\{\"name\": \"sentinel\", \"found\": \"[^\"]*keep[/\\\\]+sentinel\", \"tried\": \\[\\{\"stage\": \"shader\", \"exists\": true, [^]]+\\]\\}\n$"
    -  find --json --explain --in shader --shader-path keep sentinel)
  tool_case("find -0"                     0  "${nothing}"                         "hex:^[0-9a-f]+00$"            -  find -0 --in shader --shader-path keep sentinel)
  tool_case("sweep --json"                0  "${nothing}"
    "^\\{\"root\": \"[^\"]*zyl\", \"removed\": \\[\\], \"stayed\": \\[\\]\\}\n$" -  ${temp} sweep --json)
  # -q leaves the data and the errors; -v tells each entry; both are quiet together.
  tool_case("sweep tells what it did"     0  "${nothing}"                         "^removed 0 of 0 directories in ${line}$" - ${temp} sweep)
  tool_case("-q sweep"                    0  "${nothing}"                         "${nothing}"                   -  -q ${temp} sweep)
  tool_case("sweep -q"                    0  "${nothing}"                         "${nothing}"                   -  ${temp} sweep -q)
  if(NOT windows)
    # A sweep root that is a link is refused: exit 1, its path and why, nothing deleted
    # where it leads.
    file(MAKE_DIRECTORY "${SCRATCH}/linked")
    file(CREATE_LINK "${SCRATCH}/keep" "${SCRATCH}/linked/zyl" SYMBOLIC)
    tool_case("sweep of a refused root"   1  "^Temporary storage does not use [^\n]*\nzylhost: sweep: '[^\n]*linked/zyl': refused: a symbolic link\n$" "${nothing}" - --temp-root "${SCRATCH}/linked" sweep)
    expect_exists("${SCRATCH}/keep/sentinel" "the sweep of a refused root")
    # -v names each directory gone, counted in the sweep root as it was listed.
    file(MAKE_DIRECTORY "${SCRATCH}/temp/zyl/old")
    file(WRITE "${SCRATCH}/temp/zyl/old/f" "")
    execute_process(COMMAND touch -d "2000-01-01 00:00" "${SCRATCH}/temp/zyl/old")
    tool_case("sweep -v"                  0  "${nothing}"                         "^removed [^\n]*temp/zyl/old\nremoved 1 of 1 directories in ${line}$" - -v ${temp} sweep)
    # A name planted as the user's own directory in a shared root does not fail the sweep:
    # the private root that stands in is swept, and the handler's message says which.
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(MAKE_DIRECTORY "${SCRATCH}/shared" "${SCRATCH}/home")
    file(WRITE "${SCRATCH}/shared/zyl-${uid}" "planted")
    execute_process(COMMAND chmod 1777 "${SCRATCH}/shared")
    set(home "$ENV{HOME}")
    set(ENV{HOME} "${SCRATCH}/home")
    tool_case("sweep with a planted private root" 0
      "^Temporary storage does not use [^\n]*shared/zyl-${uid}: it is not a directory; it uses [^\n]*home/\\.cache/zyl-tmp/ instead\n$"
      "^removed 0 of 0 directories in '[^\n]*home/\\.cache/zyl-tmp/zyl'\n$" - --temp-root "${SCRATCH}/shared" sweep)
    set(ENV{HOME} "${home}")
  endif()
  tool_case("-q ls keeps the data"        0  "${nothing}"                         "^\\./\n"                      -  -q ls names)
  tool_case("-q rm keeps the error"       1  "^zylhost: rm: 'missing-file': ${reason}" "${nothing}"                -  -q rm missing-file)
  tool_case("-v mkdir"                    0  "${nothing}"                         "^made 'made/here'\n$"           -  -v mkdir made/here)
  tool_case("mkdir again"                 0  "${nothing}"                         "${nothing}"                   -  mkdir made/here)
  tool_case("-v rmtree"                   0  "${nothing}"                         "^removed 'vtree/inner/f'\nremoved 'vtree/inner'\nremoved 'vtree'\n$" - -v rmtree vtree)
  tool_case("-q -v rmtree"                0  "${nothing}"                         "${nothing}"                   -  -q -v rmtree qtree)
  tool_case("-v cp"                       0  "${nothing}"                         "^copied 'keep/sentinel' to 'copy' \\(5 B\\)\n$" - -v cp keep/sentinel copy)
  # The shell: every failing line counts, -e stops at the first, a NUL byte is refused.
  tool_case("shell, a line fails"         1  "^zylhost: rm: 'missing-file': ${reason}" "executable"                "${SCRATCH}/shell-fails" shell)
  tool_case("shell -e"                    1  "^zylhost: rm: 'missing-file': ${reason}" "${nothing}"                "${SCRATCH}/shell-fails" shell -e)
  tool_case("shell, every line works"     0  "${nothing}"                         "executable[^\n]*\n.*usage: [^\n]*rm \\[-f\\] \\[--\\] PATH" "${SCRATCH}/shell-works" shell)
  tool_case("shell, a line with a NUL"    1  "^zylhost: shell: line 1 holds a NUL byte; refused\n$" "executable"
    "${CMAKE_CURRENT_LIST_DIR}/nul-line.input" shell)
  expect_exists("${SCRATCH}/keep/sentinel" "the line cut at its NUL byte")
  # --temp-root names a directory that stands; nothing is made on the way to it.
  tool_case("--temp-root on a missing path" 2 "^zylhost: --temp-root: '[^\n]*none/zyl': ${reason}" "${nothing}"  -  --temp-root "${SCRATCH}/none/zyl" dirs)
  expect_missing("${SCRATCH}/none" "--temp-root on a missing path")
  tool_case("--temp-root on a file"       2  "^zylhost: --temp-root: '[^\n]*a-file': ${reason}" "${nothing}"       -  --temp-root "${SCRATCH}/a-file" dirs)

  # The habits of coreutils, each through the module's operations: the form, its exit code
  # and what it leaves on disk.
  file(MAKE_DIRECTORY "${SCRATCH}/habits/sorted" "${SCRATCH}/habits/into" "${SCRATCH}/habits/tree/a")
  foreach(name b a C _)
    file(WRITE "${SCRATCH}/habits/sorted/${name}" "")
  endforeach()
  foreach(name r1 r2 r3 r4 c1 c2)
    file(WRITE "${SCRATCH}/habits/${name}" "${name}")
  endforeach()
  set(h habits)
  tool_case("ls with no operand lists ." 0  "${nothing}"                         "(^|\n)a-file\n"             -  ls)
  tool_case("ls sorts in the C locale"    0  "${nothing}"                         "^\\./\n\\.\\./\nC\n_\na\nb\n$" -  ls ${h}/sorted)
  tool_case("ls -U keeps the listing order" 0 "${nothing}"                        "^${line}${line}${line}${line}${line}${line}$" - ls -U ${h}/sorted)
  tool_case("rm of several files"         0  "${nothing}"                         "${nothing}"                   -  rm ${h}/r1 ${h}/r2)
  expect_missing("${SCRATCH}/habits/r1" "rm of several files")
  expect_missing("${SCRATCH}/habits/r2" "rm of several files")
  tool_case("rm goes on past a failure"   1  "^zylhost: rm: '${h}/none': ${reason}" "${nothing}"               -  rm ${h}/r3 ${h}/none ${h}/r4)
  expect_missing("${SCRATCH}/habits/r3" "rm goes on past a failure")
  expect_missing("${SCRATCH}/habits/r4" "rm goes on past a failure")
  tool_case("rm -f of a missing file"     0  "${nothing}"                         "${nothing}"                   -  rm -f ${h}/none)
  tool_case("rm -f with no operand"       0  "${nothing}"                         "${nothing}"                   -  rm -f)
  tool_case("rm -f of a directory"        1  "^zylhost: rm: '${h}/into': ${reason}" "${nothing}"               -  rm -f ${h}/into)
  expect_exists("${SCRATCH}/habits/into" "rm -f of a directory")
  tool_case("mkdir of several paths"      0  "${nothing}"                         "${nothing}"                   -  mkdir -p ${h}/m1 ${h}/m2/sub)
  expect_exists("${SCRATCH}/habits/m1" "mkdir of several paths")
  expect_exists("${SCRATCH}/habits/m2/sub" "mkdir of several paths")
  tool_case("cp FILE DIR copies into DIR" 0  "${nothing}"                         "${nothing}"                   -  cp ${h}/c1 ${h}/into)
  expect_exists("${SCRATCH}/habits/into/c1" "cp FILE DIR")
  tool_case("cp FILE... DIR"              0  "${nothing}"                         "${nothing}"                   -  cp ${h}/c1 ${h}/c2 ${h}/into/)
  expect_exists("${SCRATCH}/habits/into/c2" "cp FILE... DIR")
  tool_case("cp FILE... FILE"             1  "^zylhost: cp: '${h}/c2': not a directory${line}$" "${nothing}"  -  cp ${h}/c1 ${h}/sorted/a ${h}/c2)
  file(READ "${SCRATCH}/habits/c2" kept)
  if(NOT kept STREQUAL "c2")
    message(FATAL_ERROR "cp FILE... FILE wrote the file: ${kept}")
  endif()
  tool_case("cp of a directory"           1  "^zylhost: cp: '${h}/tree': not copied: a directory${line}$" "${nothing}" - cp ${h}/tree ${h}/copied-tree)
  expect_missing("${SCRATCH}/habits/copied-tree" "cp of a directory")
  if(NOT windows)
    # A source that is no regular file: the copy refuses it, and the error names the source.
    execute_process(COMMAND mkfifo "${SCRATCH}/habits/fifo")
    tool_case("cp from a FIFO"            1  "^zylhost: cp: '${h}/fifo': not copied: a FIFO, and cp copies regular files\n$" "${nothing}" - cp ${h}/fifo ${h}/from-fifo)
    tool_case("cp from /dev/zero"         1  "^zylhost: cp: '/dev/zero': not copied: a character device, and cp copies regular files\n$" "${nothing}" - cp /dev/zero ${h}/from-zero)
    expect_missing("${SCRATCH}/habits/from-zero" "cp from /dev/zero")
  endif()
  tool_case("rmtree of tree/."            1  "^zylhost: rmtree: '${h}/tree/\\.': the last component \"\\.\" is refused${line}$" "${nothing}" - rmtree ${h}/tree/.)
  tool_case("rmtree of tree/.."           1  "^zylhost: rmtree: '${h}/tree/a/\\.\\.': the last component \"\\.\\.\" is refused${line}$" "${nothing}" - rmtree ${h}/tree/a/..)
  expect_exists("${SCRATCH}/habits/tree/a" "rmtree of tree/. and tree/..")
  tool_case("help"                        0  "${nothing}"                         "^Usage: zylhost .*\ncommands:\n" -  help)
  tool_case("help ls"                     0  "${nothing}"                         "^usage: zylhost \\[GLOBAL OPTIONS\\] ls " -  help ls)
  tool_case("help with two operands"      2  "^zylhost: help: extra operand 'rm'${line}$" "${nothing}"            -  help ls rm)

  # A listing that the system fails while it reads the directory: strace makes every
  # getdents64 fail with EIO, as a failing disk does, and the error carries its text.
  find_program(STRACE strace)
  if(NOT windows AND STRACE)
    # LeakSanitizer cannot run under a tracer: the sanitized build leaves it out here.
    run_command("${SCRATCH}/empty-input" ${CMAKE_COMMAND} -E env
      "ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:detect_leaks=0"
      "${STRACE}" -f -o /dev/null -e trace=getdents64
      -e inject=getdents64:error=EIO "${ZYLHOST}" ls names)
    if(NOT code EQUAL 1 OR NOT output STREQUAL "")
      message(FATAL_ERROR "a listing that fails with EIO: exit ${code}\n${output}${errors}")
    endif()
    expect_match("${errors}" "^zylhost: ls: 'names': Input/output error\n$" "a listing that fails with EIO")
  endif()

  # Help for the tool and for every command, with the global options and the exit codes.
  tool_case("--help"                      0  "${nothing}"                         "exit codes:\n  0 [^\n]*\n  1 [^\n]*\n  2 [^\n]*\n  3 " - --help)
  set(help "${output}")
  expect_match("${help}" "beside\n *zylhost, or in \\.\\./lib" "--help says where the module is found")
  foreach(command demo dirs find ls mkdir rmtree rm cp sweep shell)
    expect_match("${help}" "\n  ${command} " "--help lists ${command}")
    tool_case("${command} --help"         0  "${nothing}"                         "^usage: zylhost \\[GLOBAL OPTIONS\\] ${command}.*--module PATH.*exit codes: 0" - ${command} --help)
    tool_case("${command} -h"             0  "${nothing}"                         "^usage: zylhost"              -  ${command} -h)
  endforeach()
  foreach(command open write seek read size close tempdir tempfile register unregister clear help)
    expect_match("${help}" "\n  ${command} " "--help lists the shell's ${command}")
  endforeach()

  # The tour leaves nothing behind in the temporary directory it works in.
  file(REMOVE_RECURSE "${SCRATCH}/temp")
  file(MAKE_DIRECTORY "${SCRATCH}/temp")
  # Each step is its number and verdict with the call, then "->" what came back and "why"
  # a host cares, each under the call; -v adds the candidates of each search and the full
  # paths, -q leaves the verdict alone.
  set(verdict "demo: every step gave what it should \\([0-9]+ steps\\)\n")
  function(expect_tour text what detail)
    string(REPLACE ";" "," lines "${text}") # a ";" would split the list
    string(REPLACE "\n" ";" lines "${lines}")
    set(steps 0)
    foreach(one IN LISTS lines)
      if(one MATCHES "^ ?[0-9]+ ok   [^ ]")
        math(EXPR steps "${steps} + 1")
      elseif(NOT one MATCHES "^        (->  |why |${detail}) [^ ]" AND
             NOT one MATCHES "^(zylhost demo: |DEMO is |demo: every step|$)")
        message(FATAL_ERROR "${what}: a line out of the layout:\n${one}\nin\n${text}")
      endif()
    endforeach()
    if(steps LESS 20)
      message(FATAL_ERROR "${what}: ${steps} steps\n${text}")
    endif()
  endfunction()
  tool_case("demo"                        0  "${any}"                             "DEMO/shaders.*${verdict}$" - ${temp} demo)
  expect_tour("${output}" "demo" "->  ")
  if(output MATCHES "\n        try ")
    message(FATAL_ERROR "demo without -v lists candidates:\n${output}")
  endif()
  tool_case("demo -v"                     0  "${any}"                             "\n        try  shader  missing [^\n]*sky\\.png\n.*${verdict}$" - ${temp} demo -v)
  expect_tour("${output}" "demo -v" "try |gone")
  if(output MATCHES "DEMO/")
    message(FATAL_ERROR "demo -v does not give the full paths:\n${output}")
  endif()
  tool_case("demo -q"                     0  "${nothing}"                         "^${verdict}$"                 -  ${temp} demo -q)
  file(GLOB left LIST_DIRECTORIES true "${SCRATCH}/temp/*")
  if(left)
    message(FATAL_ERROR "demo left ${left}")
  endif()

elseif(PART STREQUAL "other-user")
  # A listing that the system refuses, and a tree that cannot go: as an ordinary user. The
  # tests run as root on the build machines, who may read anything, so the tool runs as
  # nobody there; under any other user it runs as that user.
  if(windows)
    message("SKIPPED: wine runs every program as one user, with access to every file")
    return()
  endif()
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(as_user "")
  if(uid STREQUAL "0")
    find_program(SETPRIV setpriv)
    execute_process(COMMAND id -u nobody RESULT_VARIABLE no_nobody OUTPUT_QUIET ERROR_QUIET)
    if(NOT SETPRIV OR no_nobody)
      message("SKIPPED: running as root without setpriv or a user nobody to run as")
      return()
    endif()
    set(as_user "${SETPRIV}" --reuid=nobody --regid=nogroup --clear-groups)
    run_command("${SCRATCH}/empty-input" ${as_user} "${ZYLHOST}" --version)
    if(NOT code EQUAL 0)
      message("SKIPPED: nobody cannot run the tool where it is built (${errors})")
      return()
    endif()
  endif()
  # private: this user may not read it. tree: this user's, but what is in inner belongs to
  # root (or lies in a directory that this user may not write), so inner/f cannot go.
  file(MAKE_DIRECTORY "${SCRATCH}/private" "${SCRATCH}/tree/inner")
  file(WRITE "${SCRATCH}/private/sentinel" "stays")
  file(WRITE "${SCRATCH}/tree/inner/f" "stays")
  file(WRITE "${SCRATCH}/tree/g" "goes")
  if(uid STREQUAL "0")
    file(CHMOD "${SCRATCH}/private" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND chown nobody "${SCRATCH}/tree" "${SCRATCH}/tree/g")
  else()
    file(CHMOD "${SCRATCH}/private" PERMISSIONS OWNER_WRITE)
    file(CHMOD "${SCRATCH}/tree/inner" PERMISSIONS OWNER_READ OWNER_EXECUTE)
  endif()
  run_command("${SCRATCH}/empty-input" ${as_user} "${ZYLHOST}" ls private)
  if(NOT code EQUAL 1 OR NOT output STREQUAL "")
    message(FATAL_ERROR "a refused listing: exit ${code}, output\n${output}")
  endif()
  expect_match("${errors}" "^zylhost: ls: 'private': [^\n]+\n$" "a refused listing")
  run_command("${SCRATCH}/empty-input" ${as_user} "${ZYLHOST}" rmtree tree)
  if(NOT code EQUAL 1)
    message(FATAL_ERROR "a tree that cannot go: exit ${code}\n${errors}")
  endif()
  expect_match("${errors}" "^zylhost: rmtree: 'tree/inner/f': [^\n]+\n$" "a tree that cannot go")
  expect_exists("${SCRATCH}/tree/inner/f" "a tree that cannot go")
  expect_missing("${SCRATCH}/tree/g" "a tree that cannot go")
  file(CHMOD "${SCRATCH}/private" "${SCRATCH}/tree/inner"
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

elseif(PART STREQUAL "terminal")
  # Under a pseudo-terminal the tool draws its progress, and a name with a newline stays one
  # line; in a pipe no progress is drawn. The interval is shortened so that a small tree takes several.
  find_program(SCRIPT script)
  if(NOT SCRIPT)
    message("SKIPPED: no script (util-linux) to give the tool a pseudo-terminal")
    return()
  endif()
  string(ASCII 27 escape)
  foreach(tree big piped)
    file(MAKE_DIRECTORY "${SCRATCH}/${tree}")
    foreach(i RANGE 1 3000)
      file(WRITE "${SCRATCH}/${tree}/f${i}" "")
    endforeach()
  endforeach()
  set(ENV{ZYLHOST_PROGRESS_INTERVAL_MS} 1)
  string(JOIN " " tool ${EMULATOR} "${ZYLHOST}")
  run_command("${SCRATCH}/empty-input" "${SCRIPT}" -qec "${tool} rmtree big" /dev/null)
  # wine's console writes cursor sequences around each character; they are not the tool's.
  string(REGEX REPLACE "${escape}\\[[?0-9;]*[a-zA-Z]" "" shown "${output}")
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "rmtree under a terminal: exit ${code}\n${shown}")
  endif()
  # It also draws a run of blanks as one cursor move: the blanks may be gone here.
  expect_match("${shown}" "rmtree: ?[0-9]+ ?of ?3001 ?entries ?removed, ?[0-9]+/s"
    "progress on a terminal")
  expect_missing("${SCRATCH}/big" "rmtree under a terminal")

  run_command("${SCRATCH}/empty-input" ${EMULATOR} "${ZYLHOST}" rmtree piped)
  if(NOT code EQUAL 0 OR NOT errors STREQUAL "" OR NOT output STREQUAL "")
    message(FATAL_ERROR "rmtree in a pipe: exit ${code}, output\n${output}${errors}")
  endif()

  if(NOT windows)
    file(MAKE_DIRECTORY "${SCRATCH}/names")
    file(WRITE "${SCRATCH}/names/a\nb" "")
    run_command("${SCRATCH}/empty-input" "${SCRIPT}" -qec "${tool} ls --files names" /dev/null)
    string(REPLACE "\r" "" shown "${output}")
    expect_match("${shown}" "^\\$'a\\\\nb'\n$" "a name with a newline on a terminal")
  endif()
else()
  message(FATAL_ERROR "unknown PART ${PART}")
endif()
