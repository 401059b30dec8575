# Fails unless LIBRARY asks of the system it is loaded on no more than every supported
# Linux system has: its NEEDED entries within ALLOWED (a ;-list of sonames), and its
# symbol versions no newer than GLIBC_<GLIBC_FLOOR>, with none of the C++ runtime's
# (GLIBCXX_*, CXXABI_*), which would tie it to one libstdc++. Reads OBJDUMP -p.
#
#   cmake -DOBJDUMP=objdump -DLIBRARY=lib.so -DALLOWED="libc.so.6;..." -DGLIBC_FLOOR=2.35 \
#         -P CheckLibraryNeeds.cmake
execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${LIBRARY}")
endif()

string(REGEX MATCHALL "NEEDED +[^\n]+" needed_lines "${listing}")
set(needed "")
foreach(line IN LISTS needed_lines)
    string(REGEX REPLACE "NEEDED +" "" name "${line}")
    list(APPEND needed "${name}")
endforeach()

# The "Version References" section: one "required from SONAME:" line, then one line per
# version ("0x0d696914 0x00 05 GLIBC_2.14").
string(REGEX MATCH "Version References:\n.*" references "${listing}")
string(REGEX MATCHALL "0x[0-9a-f]+ 0x[0-9a-f]+ [0-9]+ [A-Za-z0-9_.]+" version_lines "${references}")
set(versions "")
foreach(line IN LISTS version_lines)
    string(REGEX REPLACE ".* " "" version "${line}")
    list(APPEND versions "${version}")
endforeach()
list(REMOVE_DUPLICATES versions)

set(extra_needed ${needed})
if(extra_needed)
    list(REMOVE_ITEM extra_needed ${ALLOWED})
endif()

set(too_new "")
set(highest_glibc "")
foreach(version IN LISTS versions)
    if(version MATCHES "^GLIBC_([0-9.]+)$")
        set(number "${CMAKE_MATCH_1}")
        if(number VERSION_GREATER GLIBC_FLOOR)
            list(APPEND too_new "${version}")
        endif()
        if(highest_glibc STREQUAL "" OR number VERSION_GREATER highest_glibc)
            set(highest_glibc "${number}")
        endif()
    elseif(version MATCHES "^(GLIBCXX|CXXABI)_")
        list(APPEND too_new "${version}")
    endif()
endforeach()

list(JOIN needed ", " needed_text)
if(extra_needed OR too_new)
    list(JOIN extra_needed ", " extra_text)
    list(JOIN too_new ", " too_new_text)
    message(FATAL_ERROR "${LIBRARY} asks the system for more than it may:\n"
        "  libraries beyond the allowed set: ${extra_text}\n"
        "  symbol versions beyond GLIBC_${GLIBC_FLOOR} or of the C++ runtime: ${too_new_text}\n"
        "  (all NEEDED: ${needed_text})")
endif()
message(STATUS "${LIBRARY} needs ${needed_text}; its newest symbol version is GLIBC_${highest_glibc}")
