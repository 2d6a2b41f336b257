# Runs brevant-check as a vendor would and checks what it says and returns.
function(run expected_rc)
    execute_process(COMMAND ${CHECK} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    if(NOT rc EQUAL expected_rc)
        message(FATAL_ERROR "brevant-check ${ARGN}: exit ${rc}, not ${expected_rc}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

string(RANDOM LENGTH 12 tag)
set(dir ${CMAKE_CURRENT_BINARY_DIR}/check-${tag})
file(MAKE_DIRECTORY ${dir})

# The shipped scripts: warnings alone give 0.
run(0)
run(0 --edition us)
run(0 --script ${SOURCE}/resources/intl/TEXT/PAGESFR --edition intl)

# One language alone, and the sheet of the United States edition.
run(0 --lang FR)
if(out MATCHES ":/TEXT/PAGES:" OR NOT out MATCHES ":/TEXT/PAGESFR:")
    message(FATAL_ERROR "--lang FR reported other scripts:\n${out}")
endif()
run(0 --edition us --sheet ${dir}/sheet)
foreach(file default-0.png default-5.png contact-sheet.png fields.md)
    if(NOT EXISTS ${dir}/sheet/${file})
        message(FATAL_ERROR "the sheet has no ${file}")
    endif()
endforeach()

# An error gives 1, in both forms.
file(WRITE ${dir}/PAGES ">WIND HOLD 0 0 640 460 0 Test\n>PAGE -ONE 0 0 640 460 0 One\n>EDTI FNAM 10 10 100 20 _\n>END\n")
run(1 --script ${dir}/PAGES)
if(NOT out MATCHES "${dir}/PAGES:3: error: unknown keyword \"EDTI\"")
    message(FATAL_ERROR "unexpected report:\n${out}")
endif()
run(1 --script ${dir}/PAGES --json)
if(NOT out MATCHES "\\{\"file\":\"[^\"]*/PAGES\",\"line\":3,\"severity\":\"error\",\"message\":\"unknown keyword")
    message(FATAL_ERROR "unexpected JSON:\n${out}")
endif()

# A file that cannot be read gives 2; so does a wrong option.
run(2 --script ${dir}/missing)
if(NOT err MATCHES "cannot read")
    message(FATAL_ERROR "no message for a missing file:\n${err}")
endif()
run(2 --edition mars)
run(2 --frobnicate)

# The version, as the man page promises it.
run(0 --version)
if(NOT out MATCHES "^brevant-check [0-9]")
    message(FATAL_ERROR "unexpected version:\n${out}")
endif()

# A vendor's changed script hears nothing of the edition's own English script unless asked.
file(READ ${SOURCE}/resources/intl/TEXT/PAGES shipped)
file(WRITE ${dir}/changed/PAGES "${shipped}>CMNT changed by the vendor\n")
run(0 --script ${dir}/changed/PAGES)
if(out MATCHES ":/TEXT/")
    message(FATAL_ERROR "findings in the edition's scripts:\n${out}")
endif()
run(0 --script ${dir}/changed/PAGES --all-files)
if(NOT out MATCHES ":/TEXT/PAGESEN:")
    message(FATAL_ERROR "--all-files left the edition's scripts out:\n${out}")
endif()
file(REMOVE_RECURSE ${dir})
