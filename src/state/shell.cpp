/*
 * Gives the abstract interface its one out-of-line member, the virtual destructor.
 */
#include "state/shell.h"

Shell::~Shell() = default;
