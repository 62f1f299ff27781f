# Run by CTest as a script (cmake -P): configures this source tree with the
# transport's modules only, where the RTP session's start test cannot be
# built (it needs the engine), and checks that they do not disappear without a
# word: the configure warns, and qv_rtp_session_start_test_NOT_BUILT is listed and
# fails, naming what is missing.
#   -DSOURCE=<source tree> -DWORK=<an empty folder of its own>
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -G Ninja -DVL_BENCH=OFF
          "-DVL_MODULES=QVLibClient/osa;QVLibClient/log;QVLibClient/transport/rtp;QVLibClient/transport"
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected "qv_rtp_session_start_test is not built: this configuration makes no qv_engine")
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the configure without the engine failed (${configured}):\n${out}\n${err}")
endif()
string(REPLACE "\n  " " " warnings "${err}")
if(NOT warnings MATCHES "${expected}")
  message(FATAL_ERROR "expected the configure to warn '${expected}', it said:\n${err}")
endif()
execute_process(
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir "${WORK}" -R "^qv_rtp_session_start_test_NOT_BUILT$" --output-on-failure
  RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${WORK}")
if(ran EQUAL 0 OR NOT out MATCHES "1 tests failed out of 1" OR NOT out MATCHES "${expected}")
  message(FATAL_ERROR "expected qv_rtp_session_start_test_NOT_BUILT to fail saying '${expected}'; ctest (${ran}):\n${out}\n${err}")
endif()
