# A .COM image must fit in its segment with room for the stack.
file(SIZE ${COM} size)
if(size GREATER 61440)
  message(FATAL_ERROR "${COM} is ${size} bytes; a .COM must stay below 60 KiB")
endif()
