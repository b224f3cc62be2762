/*
 * Gives Shell's destructor its one out-of-line definition, with default behaviour.
 */
#include "app/state/shell.h"

Shell::~Shell() = default;
