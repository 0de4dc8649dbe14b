# Writes the manual page of kelvra-cli from its own --help text, so the two
# never disagree. Run as: cmake -DCLI=... -DOUT=... -DVERSION=... -P ManPage.cmake
execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed (${rc})")
endif()

# roff: backslashes first, then hyphens (so options can be copied), then lines
# that roff would take for requests.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")

file(WRITE "${OUT}"
".TH KELVRA\\-CLI 1 \"\" \"Kelvra ${VERSION}\" \"User Commands\"\n"
".SH NAME\n"
"kelvra\\-cli \\- inspect, convert and process pictures without a window\n"
".SH SYNOPSIS\n"
".B kelvra\\-cli\n"
".I COMMAND\n"
"[\\fIARGS\\fR]\n"
".SH DESCRIPTION\n"
"The headless front end of Kelvra: each command takes the same road as the\n"
"program's own window commands.\n"
".PP\n"
".nf\n"
"${help}"
".fi\n"
".SH FILES\n"
"Settings live in \\fI$XDG_CONFIG_HOME/kelvra\\fR and data in \\fI$XDG_DATA_HOME/kelvra\\fR;\n"
"when \\fBKELVRA_HOME\\fR is set, both live there.\n")
