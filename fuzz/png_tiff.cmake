# Harnesses of the PNG and TIFF readers. Run one:
#   build-fuzz/fuzz/fuzz_png fuzz/corpus/png
#   build-fuzz/fuzz/fuzz_tiff fuzz/corpus/tiff
kelvra_add_fuzzer(fuzz_png SOURCES fuzz_png.cpp LIBS kelvra_png)
kelvra_add_fuzzer(fuzz_tiff SOURCES fuzz_tiff.cpp LIBS kelvra_tiff)
