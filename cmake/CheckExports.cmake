# Fails unless LIBRARY's dynamic symbol table defines exactly the names in EXPECTED
# (a ;-list): what the host can find by name, and nothing it could bind to by mistake.
#
#   cmake -DNM=nm -DLIBRARY=lib.so -DEXPECTED="a;b" -P CheckExports.cmake
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE ".* " "" name "${line}")
    string(REGEX REPLACE "@.*" "" name "${name}")
    list(APPEND exported "${name}")
endforeach()
list(SORT exported)
list(REMOVE_DUPLICATES exported)
set(expected ${EXPECTED})
list(SORT expected)

if(NOT exported STREQUAL expected)
    set(extra ${exported})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    if(exported)
        list(REMOVE_ITEM missing ${exported})
    endif()
    list(LENGTH extra extraCount)
    list(SUBLIST extra 0 10 extraSample)
    message(FATAL_ERROR "${LIBRARY} exports ${extraCount} names beyond its entry points "
        "(${extraSample}) and lacks: ${missing}")
endif()
message(STATUS "${LIBRARY} exports exactly: ${exported}")
