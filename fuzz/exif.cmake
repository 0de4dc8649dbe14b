kelvra_add_fuzzer(fuzz_exif SOURCES fuzz_exif.cpp LIBS kelvra_jpeg)
