# Run by CTest as a script (cmake -P): configures this source tree with the
# OS layer alone, with the fuzzers and the benchmarks, where most support
# libraries, fuzzers and benchmarks cannot be built, and checks that none of
# them disappears without a word: the configure warns; a support library's
# test and a benchmark stand as failing *_NOT_BUILT tests; a fuzzer's and a
# benchmark's program is a stand-in that fails saying why (the fuzz run
# reports it). Configured again with the log as well, the stand-ins of what
# can now be built are gone, so the build makes the real programs.
#   -DSOURCE=<source tree> -DWORK=<an empty folder of its own>
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -G Ninja -DVL_FUZZ=ON -DVL_BENCH=ON
          -DVL_MODULES=QVLibClient/osa
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the configure of the OS layer alone failed (${configured}):\n${out}\n${err}")
endif()
string(REGEX REPLACE "\n +" " " warnings "${err}")

# <name>|<what the configure and the stand-in say is missing>
set(tests
  "vl_support_gameserver_test|vl_support_gameserver"
  "vl_support_gameserver_input_test|vl_support_gameserver_input, qv_engine"
  "udpproxy_test|vl_support_udpproxy"
  "bench_osa|qv_log")
set(programs
  "fuzzers/fuzz_osa_ini|qv_log"
  "fuzzers/fuzz_rtp_session_packets|qv_transport, qvrtp"
  "bench/bench_osa|qv_log"
  "bench/bench_session|vl_support_gameserver_video, PkgConfig::VL_LIBAVCODEC")

foreach(entry IN LISTS tests programs)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 path)
  list(GET entry 1 missing)
  get_filename_component(name ${path} NAME)
  set(expected "${name} is not built: this configuration makes no ${missing}")
  string(FIND "${warnings}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected the configure to warn '${expected}', it said:\n${err}")
  endif()
endforeach()

foreach(entry IN LISTS tests)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 missing)
  execute_process(
    COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${WORK}" -R "^${name}_NOT_BUILT$" --output-on-failure
    RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(expected "${name} is not built: this configuration makes no ${missing}")
  string(FIND "${out}" "${expected}" at)
  if(ran EQUAL 0 OR NOT out MATCHES "1 tests failed out of 1" OR at EQUAL -1)
    message(FATAL_ERROR "expected ${name}_NOT_BUILT to fail saying '${expected}'; ctest (${ran}):\n${out}\n${err}")
  endif()
endforeach()

# Run as the fuzz run runs a fuzzer (its arguments are ignored).
foreach(entry IN LISTS programs)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 path)
  list(GET entry 1 missing)
  get_filename_component(name ${path} NAME)
  execute_process(COMMAND "${WORK}/${path}" -max_total_time=1 "${WORK}/corpus"
    RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(expected "${name} is not built: this configuration makes no ${missing}")
  string(FIND "${err}" "${expected}" at)
  if(ran EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "expected ${WORK}/${path} to fail saying '${expected}'; it gave ${ran}:\n${out}\n${err}")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" "-DVL_MODULES=QVLibClient/osa;QVLibClient/log"
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the configure with the log failed (${configured}):\n${out}\n${err}")
endif()
foreach(path fuzzers/fuzz_osa_ini bench/bench_osa)
  if(EXISTS "${WORK}/${path}")
    message(FATAL_ERROR "${path} can be built now, but its stand-in is still there")
  endif()
endforeach()
if(NOT EXISTS "${WORK}/fuzzers/fuzz_coder_method_string")
  message(FATAL_ERROR "fuzz_coder_method_string still cannot be built, but its stand-in is gone")
endif()
file(REMOVE_RECURSE "${WORK}")
