# Every extension a C++ file of the tree could have: the layering check reads
# them all, so that a header named .hpp or a fragment named .inl cannot slip by.
set(VELORA_SOURCE_EXTENSIONS h hh hpp hxx inl ipp tpp tcc inc def c cc cpp cxx)

# The glob patterns of every C++ file directly in or below each folder of `dirs`.
function(velora_source_patterns dirs out)
  set(patterns)
  foreach(dir IN LISTS dirs)
    foreach(extension IN LISTS VELORA_SOURCE_EXTENSIONS)
      list(APPEND patterns ${dir}/*.${extension})
    endforeach()
  endforeach()
  set(${out} ${patterns} PARENT_SCOPE)
endfunction()
