kelvra_add_fuzzer(fuzz_lab SOURCES fuzz_lab.cpp LIBS kelvra_lab)
