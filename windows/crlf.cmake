# Copies a text file with CR LF line ends and @VERSION@ filled in:
# cmake -DIN=... -DOUT=... -DVERSION=... -P crlf.cmake
# The project's policies (CMP0053 among them): with the old ones a script
# expands @VERSION@ in its own text below, and the replace finds nothing.
cmake_minimum_required(VERSION 3.24)
file(READ ${IN} text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
