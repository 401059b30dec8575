# Paints the skin into a scratch folder and fails unless every image in resources/ comes
# out byte for byte the same (the committed skin is the painter's output, nothing else).
#   cmake -DPAINTER=<TessivarSkinArt> -DRESOURCES=<resources dir> -DOUT=<scratch dir> -P CheckRepaint.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${PAINTER}" "${OUT}" RESULT_VARIABLE painted OUTPUT_QUIET)
if(NOT painted EQUAL 0)
    message(FATAL_ERROR "the skin painter failed (${painted})")
endif()

file(GLOB committed "${RESOURCES}/*.png")
set(differing "")
foreach(image IN LISTS committed)
    get_filename_component(name "${image}" NAME)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${image}" "${OUT}/${name}" RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
        list(APPEND differing "${name}")
    endif()
endforeach()

if(differing)
    message(FATAL_ERROR "not what the painter paints (run scripts/regenerate-skin.sh): ${differing}")
endif()
list(LENGTH committed count)
message(STATUS "all ${count} skin images repaint byte for byte")
