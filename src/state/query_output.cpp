#include "state/query_output.h"

QueryOutput::~QueryOutput() = default;
