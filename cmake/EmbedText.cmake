# Writes OUT as a C++ source defining `const char* const NAME` with the text of IN.
# Run as: cmake -DIN=... -DOUT=... -DNAME=... -DNAMESPACE=... -P EmbedText.cmake
file(READ "${IN}" text)
file(WRITE "${OUT}" "namespace ${NAMESPACE} {\nextern const char* const ${NAME};\nconst char* const ${NAME} = R\"KXEMBED(${text})KXEMBED\";\n}\n")
