/*
 * Installs a commit hook on the query output for one scope and removes it at the scope's end.
 */
#include "state/query_output.h"

#include "data/batched_writes.h"

QueryOutput::~QueryOutput() = default;

LinesAfterCommit::LinesAfterCommit(QueryOutput& output, BatchedWrites& writes) : m_output(output)
{
    m_output.commitBeforeShowing([&writes] { writes.commitNow(); });
}

LinesAfterCommit::~LinesAfterCommit()
{
    m_output.commitBeforeShowing({});
}
