# Fails when FILE has grown past LIMIT bytes, or when the memory the program
# needs (__memory_end in the link map MAP, counted from the program segment
# prefix) has grown past MEMORY_LIMIT bytes. Either limit may be empty.
if(LIMIT)
  file(SIZE ${FILE} size)
  if(size GREATER LIMIT)
    message(FATAL_ERROR "${FILE} is ${size} bytes, more than ${LIMIT}")
  endif()
endif()
if(MEMORY_LIMIT)
  file(STRINGS ${MAP} line REGEX "__memory_end = " LIMIT_COUNT 1)
  if(NOT line MATCHES "0x([0-9a-fA-F]+)")
    message(FATAL_ERROR "${MAP} names no __memory_end")
  endif()
  math(EXPR memory "0x${CMAKE_MATCH_1}")
  if(memory GREATER MEMORY_LIMIT)
    message(FATAL_ERROR
            "${FILE} needs ${memory} bytes of memory, more than ${MEMORY_LIMIT}")
  endif()
endif()
