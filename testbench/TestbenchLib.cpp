// The test bench units are collected into testbench_lib from shell/ and pages/.
