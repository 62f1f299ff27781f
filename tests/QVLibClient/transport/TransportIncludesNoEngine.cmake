# Fails when a file of the transport includes an engine header. Received
# packets leave the transport only through the interfaces it declares
# (CIReceiver, CIConnStatus, CINewConnection, CIRTPReceiver), which the
# engine implements; an include of the engine would turn that round again.
# Run as: cmake -DDIR=<QVLibClient/transport> -P TransportIncludesNoEngine.cmake
file(GLOB_RECURSE files "${DIR}/*.h" "${DIR}/*.cpp")
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no transport sources under '${DIR}'")
endif()
set(found "")
foreach(f IN LISTS files)
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]engine/")
  foreach(l IN LISTS lines)
    list(APPEND found "${f}: ${l}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "the transport includes the engine:\n${text}")
endif()
message(STATUS "${count} transport files, none includes the engine")
