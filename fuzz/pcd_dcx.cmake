# Harnesses of the Photo CD and DCX readers.
# Run one: build-fuzz/fuzz/fuzz_pcd fuzz/corpus/pcd
kelvra_add_fuzzer(fuzz_pcd SOURCES fuzz_pcd.cpp LIBS kelvra_pcd)
kelvra_add_fuzzer(fuzz_dcx SOURCES fuzz_dcx.cpp LIBS kelvra_dcx)
