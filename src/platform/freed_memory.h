#pragma once

// Gives the memory a command has freed back to the system once a good deal of it lies free. The
// C library's allocator keeps what is freed for the next allocation, and a command over a
// million records frees tens of megabytes that would otherwise stay with the program until it
// ends. Cheap when little is free, so it can follow every command.
void giveBackFreedMemory();
