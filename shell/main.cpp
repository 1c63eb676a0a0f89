/*
 * Hands control to app_main and returns its result as exit code.
 */
#include "startup.hpp"

int main() { return kx::app_main(); }
