# Writes OUTPUT, a C++ source whose function NAME returns the bytes of INPUT, so that a file
# the program cannot do without is part of the executable. Run with cmake -P.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR count "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Made by the build from ${INPUT}.\n#include <cstddef>\n#include <span>\n\nnamespace qv {\n\n"
"std::span<const unsigned char> ${NAME}() {\n"
"  static const unsigned char bytes[${count}] = {\n    ${bytes}};\n"
"  return bytes;\n}\n\n}  // namespace qv\n")
# Unchanged contents keep the object file.
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
