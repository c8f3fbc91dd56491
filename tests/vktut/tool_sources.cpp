// The tool's own sources, compiled into this test program so that the tests call the
// splitter, dump and build directly. Its main() stays out.
#include "../../tools/vktut/cp437.cpp"
#include "../../tools/vktut/help_text.cpp"
#include "../../tools/vktut/record_splitter.cpp"
#include "../../tools/vktut/text_build.cpp"
#include "../../tools/vktut/text_dump.cpp"
#include "../../tools/vktut/text_quote.cpp"
