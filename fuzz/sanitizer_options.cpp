// The sanitizer settings every fuzz target starts with, so that a run started by hand behaves as
// one started by scripts/fuzz.sh. AddressSanitizer keeps the stack of every allocation, found
// by following frame pointers, which Qt's own code does not keep: past its first frame inside Qt
// a stack is noise, new for almost every allocation, and the store of stacks grows by about a
// kilobyte a run until a long run passes libFuzzer's memory limit (measured: 2 GB within the
// hour with the CSV target). Two frames, the allocation and its caller, stay exact and bounded.
// To see a finding's full allocation stacks, run its input alone with
// ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=2";
}
