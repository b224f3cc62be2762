/*
 * Defines the virtual destructor out of line, anchoring the class's vtable.
 */
#include "platform/print_output.h"

PrintOutput::~PrintOutput() = default;
