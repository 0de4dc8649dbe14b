# The GIF, PSD and icon readers. Run one: build-fuzz/fuzz/fuzz_gif fuzz/corpus/gif
kelvra_add_fuzzer(fuzz_gif SOURCES fuzz_gif.cpp LIBS kelvra_codecs)
kelvra_add_fuzzer(fuzz_psd SOURCES fuzz_psd.cpp LIBS kelvra_codecs)
kelvra_add_fuzzer(fuzz_icon SOURCES fuzz_icon.cpp LIBS kelvra_codecs)
